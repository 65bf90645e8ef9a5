#pragma once

#include <QString>

class QWidget;

// The system's own way of opening a link with the program registered for its kind, as a shell-style result (see
// ShellResult in Module1.h): on Windows the shell's "open" verb and its real result, elsewhere the desktop's default
// program as xdg-utils names it.
namespace SystemShell
{

int open(QWidget* owner, const QString& target);

} // namespace SystemShell
