/*
 * Opens web and mail links through the current desktop and finds the program's help file. Both
 * open functions go through openAndReport, which returns ShellOpen's shell-style result unchanged
 * and speaks up only for NoAssociation. The help lookups prefer a file beside the executable and
 * fall back to the installed data folder.
 */
#include "Module1.h"

#include "platform/Desktop.h"

#include <QDir>
#include <QFileInfo>

namespace Module1
{

int ShellOpen(QWidget* form, const QString& target)
{
    return Desktop::current().openLink(form, target);
}

namespace
{

int openAndReport(QWidget* form, const QString& target, const QString& failure)
{
    const int result = ShellOpen(form, target);
    // Only "no program for this kind of link" is worth a word: other failures have nothing the user could do.
    if (result == ShellResult::NoAssociation)
        Desktop::current().message(
            form, {QStringLiteral("Oops!"), failure, Desktop::Icon::Exclamation, Desktop::Buttons::Ok});
    return result;
}

} // namespace

int openWebPage(QWidget* form, const QString& address)
{
    return openAndReport(form, address, QStringLiteral("Could not start your web browser."));
}

int openMailMessage(QWidget* form, const QString& mailLink)
{
    return openAndReport(form, mailLink, QStringLiteral("Could not start your email program."));
}

QString helpFilePath(const QString& programFolder)
{
    // Separators are made forward before the check, so "C:\Prog\" becomes "C:/Prog/" and gains no
    // second slash; "/" stays "/" and gives "/qp.hlp".
    QString path = QDir::fromNativeSeparators(programFolder);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + HelpFileName;
}

QString helpFileOfProgram(const QString& programFolder)
{
    const QString beside = helpFilePath(programFolder);
    if (QFileInfo::exists(beside))
        return beside;
    // cleanPath resolves the "..": "/usr/bin" gives "/usr/share/tinselpick", then "/qp.hlp" is
    // appended.
    const QString installed =
        QDir::cleanPath(programFolder + QStringLiteral("/../share/tinselpick/")) + QLatin1Char('/') + HelpFileName;
    // Falling back to the path beside the executable means callers always get a path, even when no
    // file exists there.
    return QFileInfo::exists(installed) ? installed : beside;
}

} // namespace Module1
