#pragma once

#include <QString>
#include <QStringList>

// Which application the desktop opens a MIME type with ("x-scheme-handler/mailto" for mail links), read straight
// from the freedesktop.org files that record it: the mimeapps.list files of the user and the system, then the
// defaults and caches the system keeps, then any installed application that declares the type. This is what
// `xdg-mime query default` reads on a desktop of its own, without starting a program: the answer takes a few small
// file reads, so the window never waits on it.
class XdgMimeApps
{
public:
    struct Folders {
        QString configHome;     // $XDG_CONFIG_HOME
        QStringList configDirs; // $XDG_CONFIG_DIRS
        QString dataHome;       // $XDG_DATA_HOME
        QStringList dataDirs;   // $XDG_DATA_DIRS
        QStringList desktops;   // $XDG_CURRENT_DESKTOP, whose own lists come before the common ones
    };
    // The folders of the running session, with the standard's defaults for what the environment leaves unset.
    static Folders fromEnvironment();

    explicit XdgMimeApps(Folders folders);

    // The desktop file name ("thunderbird.desktop") of the default application for `mimeType`; empty when no
    // installed application takes it.
    QString defaultApplication(const QString& mimeType) const;

private:
    QStringList dataFolders() const;
    QString listedInstalled(const QString& file, const QString& section, const QString& mimeType) const;
    QString declaringApplication(const QString& mimeType) const;
    bool isInstalled(const QString& desktopId) const;
    QString desktopFilePath(const QString& desktopId) const;

    Folders m_folders;
};
