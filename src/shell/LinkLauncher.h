#pragma once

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

// The freedesktop.org way: `xdg-mime` names the default program of a scheme, Qt's desktop services start it. A
// desktop without xdg-utils has, as far as we can tell, no program for any link.
class XdgLinkLauncher : public LinkLauncher
{
public:
    explicit XdgLinkLauncher(QString xdgMime = QStringLiteral("xdg-mime"));

    QString defaultProgram(const QString& scheme) override;
    bool launch(const QUrl& url) override;

private:
    QString m_xdgMime;
};
