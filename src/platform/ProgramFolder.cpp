/*
 * Finds the companion files' folder by trying the executable's folder, then the installed data
 * folder, and falls back to the executable's folder.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef TINSELPICK_DATA_FROM_BIN
// This path is relative to the executable's folder, and a build may define its own.
#define TINSELPICK_DATA_FROM_BIN "../share/tinselpick"
#endif

namespace
{

// Every build and every installation carries it, so it tells where the companions are.
const QString MarkerFile = QStringLiteral("samplenames.txt");

} // namespace

QString programFolder()
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(QDir(executableFolder).filePath(MarkerFile)))
        return executableFolder;
    // For an executable in /usr/bin, this cleans to /usr/share/tinselpick.
    const QString installed =
        QDir::cleanPath(QDir(executableFolder).filePath(QStringLiteral(TINSELPICK_DATA_FROM_BIN)));
    if (QFileInfo(installed).isDir())
        return installed;
    return executableFolder;
}

QString companionFile(const QString& fileName)
{
    return QDir(programFolder()).filePath(fileName);
}
