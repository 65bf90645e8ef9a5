/*
 * Finds the desktop file of the default application for a MIME type by reading the freedesktop.org
 * files directly. fromEnvironment gathers the folders. defaultApplication walks the mimeapps.list
 * files, then defaults.list and mimeinfo.cache, then scans the desktop files themselves. Every
 * candidate id must pass isInstalled, which locates its file through desktopFilePath and checks
 * Hidden, then TryExec or Exec. entryValue is the one key-file reader they all share, and it
 * reopens and rescans the file on every call.
 */
#include "XdgMimeApps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace
{

QStringList pathList(const QString& value, const QString& fallback)
{
    // An empty value, whether unset or set empty, uses the fallback. "a::b/" gives ["a", "b"]:
    // empty parts are dropped and cleanPath removes the trailing slash.
    QStringList folders = (value.isEmpty() ? fallback : value).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (QString& folder : folders)
        folder = QDir::cleanPath(folder);
    return folders;
}

// The value of `key` in `section` of a desktop-entry style file; a null text when it is not there.
QString entryValue(const QString& file, const QString& section, const QString& key)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine()).trimmed();
        // Any bracketed line switches section, so a second copy of the wanted header enters it
        // again. The first matching key in any copy wins.
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line == header;
            continue;
        }
        if (!inSection)
            continue;
        // Keys must match exactly, so localised keys such as "Name[de]" never match "Name". A line
        // starting with '=' has no key and is skipped.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

// The program a desktop file's command line starts (quoted or not); empty without one.
QString commandProgram(const QString& exec)
{
    const QString command = exec.trimmed();
    // "\"/opt/my app/run\" %u" gives "/opt/my app/run", and an unclosed quote gives empty.
    // Unquoted, "firefox %u" gives "firefox".
    if (command.startsWith(QLatin1Char('"'))) {
        const qsizetype close = command.indexOf(QLatin1Char('"'), 1);
        return close > 0 ? command.mid(1, close - 1) : QString();
    }
    return command.section(QLatin1Char(' '), 0, 0);
}

bool programExists(const QString& program)
{
    if (program.isEmpty())
        return true; // started by other means (D-Bus activation), which we cannot check
    // A name with a slash is checked as that very file; a bare name is searched for on PATH.
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

XdgMimeApps::Folders XdgMimeApps::fromEnvironment()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString home = QDir::homePath();
    Folders folders;
    // value() uses the default only when the variable is unset. A variable set to empty stays
    // empty, which is why defaultApplication skips an empty configHome or dataHome.
    folders.configHome = environment.value(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    folders.configDirs = pathList(environment.value(QStringLiteral("XDG_CONFIG_DIRS")), QStringLiteral("/etc/xdg"));
    folders.dataHome = environment.value(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    folders.dataDirs =
        pathList(environment.value(QStringLiteral("XDG_DATA_DIRS")), QStringLiteral("/usr/local/share:/usr/share"));
    // Order is kept, and case is lowered only at lookup: "ubuntu:GNOME" tries ubuntu-mimeapps.list
    // before gnome-mimeapps.list.
    folders.desktops =
        environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return folders;
}

XdgMimeApps::XdgMimeApps(Folders folders) : m_folders(std::move(folders)) {}

QString XdgMimeApps::defaultApplication(const QString& mimeType) const
{
    const QString defaults = QStringLiteral("Default Applications");
    // Folder order: the user's config, the system config folders, the user's applications folder,
    // then each system applications folder.
    QStringList listFolders;
    if (!m_folders.configHome.isEmpty())
        listFolders.append(m_folders.configHome);
    listFolders += m_folders.configDirs;
    if (!m_folders.dataHome.isEmpty())
        listFolders.append(m_folders.dataHome + QStringLiteral("/applications"));
    for (const QString& data : m_folders.dataDirs)
        listFolders.append(data + QStringLiteral("/applications"));

    // The user's choice first, then the system's; in each folder a desktop's own list before the common one.
    for (const QString& folder : listFolders) {
        for (const QString& desktop : m_folders.desktops) {
            const QString own = folder + QLatin1Char('/') + desktop.toLower() + QStringLiteral("-mimeapps.list");
            // A listed id counts only when installed. Otherwise the search goes on to later lists
            // and folders.
            if (QString found = listedInstalled(own, defaults, mimeType); !found.isEmpty())
                return found;
        }
        if (QString found = listedInstalled(folder + QStringLiteral("/mimeapps.list"), defaults, mimeType);
            !found.isEmpty())
            return found;
    }

    // The system's defaults.list and mimeinfo.cache are read per data folder, the user's first;
    // the cache keeps its entries under "MIME Cache".
    for (const QString& data : dataFolders()) {
        const QString applications = data + QStringLiteral("/applications/");
        if (QString found = listedInstalled(applications + QStringLiteral("defaults.list"), defaults, mimeType);
            !found.isEmpty())
            return found;
        if (QString found = listedInstalled(applications + QStringLiteral("mimeinfo.cache"),
                                            QStringLiteral("MIME Cache"), mimeType);
            !found.isEmpty())
            return found;
    }
    return declaringApplication(mimeType);
}

// The user's data folder first, then the system's, as every lookup of desktop files goes.
QStringList XdgMimeApps::dataFolders() const
{
    QStringList folders;
    if (!m_folders.dataHome.isEmpty())
        folders.append(m_folders.dataHome);
    // An empty dataHome is left out, so no lookup starts at "/applications".
    return folders + m_folders.dataDirs;
}

QString XdgMimeApps::listedInstalled(const QString& file, const QString& section, const QString& mimeType) const
{
    const QString listed = entryValue(file, section, mimeType);
    // "a.desktop;b.desktop;" tries a, then b; the trailing ';' gives no empty id.
    for (const QString& id : listed.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (isInstalled(id.trimmed()))
            return id.trimmed();
    }
    return {};
}

QString XdgMimeApps::declaringApplication(const QString& mimeType) const
{
    // Caches can be stale or missing: the desktop files themselves are the last word.
    for (const QString& data : dataFolders()) {
        const QString applications = data + QStringLiteral("/applications");
        // Subfolders are scanned too, and the first matching file the iterator reaches wins.
        QDirIterator files(applications, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QStringList types = entryValue(path, QStringLiteral("Desktop Entry"), QStringLiteral("MimeType"))
                                          .split(QLatin1Char(';'), Qt::SkipEmptyParts);
            if (!types.contains(mimeType))
                continue;
            // applications/kde/foo.desktop becomes "kde-foo.desktop", the form that
            // desktopFilePath turns back into a path.
            const QString id = QDir(applications).relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('-'));
            // isInstalled looks the id up again across all data folders, so a file with the same
            // id in an earlier folder decides.
            if (isInstalled(id))
                return id;
        }
    }
    return {};
}

QString XdgMimeApps::desktopFilePath(const QString& desktopId) const
{
    for (const QString& data : dataFolders()) {
        const QString applications = data + QStringLiteral("/applications/");
        // "kde-foo.desktop" may stand for applications/kde/foo.desktop.
        QString relative = desktopId;
        // Dashes are replaced left to right and stay replaced: "a-b-c.desktop" tries
        // "a-b-c.desktop", "a/b-c.desktop", then "a/b/c.desktop", but never "a-b/c.desktop".
        for (qsizetype dash = -1;;) {
            if (QFileInfo(applications + relative).isFile())
                return applications + relative;
            dash = relative.indexOf(QLatin1Char('-'), dash + 1);
            if (dash < 0)
                break;
            relative[dash] = QLatin1Char('/');
        }
    }
    return {};
}

bool XdgMimeApps::isInstalled(const QString& desktopId) const
{
    // A list entry must be a bare desktop file name; an entry holding a path or another extension
    // is not taken.
    if (!desktopId.endsWith(QStringLiteral(".desktop")) || desktopId.contains(QLatin1Char('/')))
        return false;
    const QString path = desktopFilePath(desktopId);
    if (path.isEmpty())
        return false;
    // The first file found for an id hides the others, even when it says it is no longer there.
    const QString entry = QStringLiteral("Desktop Entry");
    // Only the exact text "true" hides an entry.
    if (entryValue(path, entry, QStringLiteral("Hidden")) == QLatin1String("true"))
        return false;
    // TryExec, when present, decides alone; otherwise the program of Exec is checked, and an entry
    // without Exec passes.
    const QString tryExec = entryValue(path, entry, QStringLiteral("TryExec"));
    if (!tryExec.isEmpty())
        return programExists(tryExec);
    return programExists(commandProgram(entryValue(path, entry, QStringLiteral("Exec"))));
}
