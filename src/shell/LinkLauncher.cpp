/*
 * Turns a link text into a shell-style result: checks its URL form, asks the desktop's
 * default-application records for a program for its scheme, and only then hands the link to
 * desktop services.
 */
#include "LinkLauncher.h"

#include "Module1.h"

#include <QDesktopServices>
#include <QUrl>

int LinkLauncher::open(const QString& target)
{
    const QUrl url(target, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return ShellResult::FileNotFound;
    // Scheme names are lowercased before the lookup, so "HTTPS" and "https" find the same program.
    if (defaultProgram(url.scheme().toLower()).isEmpty())
        return ShellResult::NoAssociation;
    return launch(url) ? ShellResult::Success : ShellResult::AssociationIncomplete;
}

XdgLinkLauncher::XdgLinkLauncher(XdgMimeApps::Folders folders) : m_mimeApps(std::move(folders)) {}

QString XdgLinkLauncher::defaultProgram(const QString& scheme)
{
    return m_mimeApps.defaultApplication(QStringLiteral("x-scheme-handler/") + scheme);
}

bool XdgLinkLauncher::launch(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
