#pragma once

#include <QProcess>
#include <QString>

// The words of a PDF as pdftotext reads them, runs of blanks and line breaks made one blank; a marker that matches
// no expected text when pdftotext is missing or refuses the file.
inline QString pdfText(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start("pdftotext", {path, "-"});
    if (!pdftotext.waitForFinished() || pdftotext.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
}
