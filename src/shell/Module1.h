#pragma once

#include <QString>

class QWidget;

// Results of opening a link, in the shell's convention: above 32 is success, 32 or less is an error code.
namespace ShellResult
{
// The target is not something that can be opened.
constexpr int FileNotFound = 2;
// A program is registered for the link's kind but could not be started.
constexpr int AssociationIncomplete = 27;
// The desktop has no program for the link's kind: the one failure the user is told about.
constexpr int NoAssociation = 31;
constexpr int Success = 42;
} // namespace ShellResult

namespace Module1
{

// Asks the desktop to open `target` (a web address or a "mailto:" link) on behalf of `form` and returns the
// shell-style result unchanged. Examines nothing and shows nothing.
int ShellOpen(QWidget* form, const QString& target);

// ShellOpen followed by what every caller does with its result: when, and only when, the desktop has no program
// for the link's kind, "Oops!" says which program could not be started. Returns the result.
int openWebPage(QWidget* form, const QString& address);
int openMailMessage(QWidget* form, const QString& mailLink);

inline const QString HelpFileName = QStringLiteral("qp.hlp");

// The help file in `programFolder`, with exactly one separator before its name, also at the root folder.
QString helpFilePath(const QString& programFolder);

// Where the running program finds its help file: beside the executable, or, once installed, in the program's
// data folder (share/tinselpick beside the executable's bin folder). The first path when neither exists.
QString helpFileOfProgram(const QString& programFolder);

} // namespace Module1
