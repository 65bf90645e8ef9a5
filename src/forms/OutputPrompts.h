#pragma once

#include <QString>

class QProgressDialog;
class QWidget;

// The questions, errors and progress shared by the main window's commands that print or save documents.

// "Please Confirm" with OK and Cancel; true on OK.
bool confirmed(QWidget* owner, const QString& text);
// "Error" with OK.
void tellError(QWidget* owner, const QString& text);
// A long run shows its progress after half a second and can be stopped there; the dialog stays up until the caller
// closes it, so a Cancel pressed at the very end is still seen.
void prepareProgress(QProgressDialog& progress, const QString& title);
