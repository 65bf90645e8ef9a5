#pragma once

#include "XdgMimeApps.h"

#include <QString>

class QUrl;

// How the desktop opens links: which program it would use for a kind of link, and handing a link to it.
class LinkLauncher
{
public:
    virtual ~LinkLauncher() = default;

    // The desktop's default program for links of URL scheme `scheme` ("https", "mailto"); empty when there is none
    // or the desktop cannot say.
    virtual QString defaultProgram(const QString& scheme) = 0;
    // Hands `url` to the desktop's default program; false when that could not be started.
    virtual bool launch(const QUrl& url) = 0;

    // Opens `target` with the default program for its kind, as a shell-style result (see ShellResult).
    int open(const QString& target);
};

// The freedesktop.org way: the desktop's records of default applications name the program for a scheme, Qt's
// desktop services start it. Both return at once: the records are read from a few small files, and the program is
// started without waiting for it, so a click on a link never holds the window.
class XdgLinkLauncher : public LinkLauncher
{
public:
    explicit XdgLinkLauncher(XdgMimeApps::Folders folders = XdgMimeApps::fromEnvironment());

    QString defaultProgram(const QString& scheme) override;
    bool launch(const QUrl& url) override;

private:
    XdgMimeApps m_mimeApps;
};
