#include "Module2.h"

#include "platform/Desktop.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

QStringList nameFilters(const QString& filter)
{
    QString terminated = filter;
    if (!terminated.endsWith(QLatin1Char('|')))
        terminated += QLatin1Char('|');
    const QStringList parts = terminated.split(QLatin1Char('|'));
    // A display text that already shows its patterns in brackets, as "Text Files (*.txt)" does.
    static const QRegularExpression shownPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));

    QStringList filters;
    // The text after the last "|" is empty; a display text without patterns after it is dropped.
    for (qsizetype i = 0; i + 1 < parts.size() - 1; i += 2) {
        QString display = parts.at(i);
        display.remove(shownPatterns);
        QStringList patterns;
        for (const QString& pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // "*.*" means every file to the people who wrote these filters, also files without an extension.
            const QString trimmed = pattern.trimmed();
            patterns.append(trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
        }
        if (patterns.isEmpty())
            patterns.append(QStringLiteral("*"));
        filters.append(display.trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return filters;
}

QString dialogFolder(const QString& location, bool forSaving)
{
    QString folder;
    if (!location.isEmpty()) {
        QFileInfo info(location);
        folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
        while (!QFileInfo(folder).isDir()) {
            const QString parent = QFileInfo(folder).absolutePath();
            if (parent == folder)
                break;
            folder = parent;
        }
    }
    const auto usable = [forSaving](const QString& candidate) {
        const QFileInfo info(candidate);
        return !candidate.isEmpty() && info.isDir() && (!forSaving || info.isWritable());
    };
    if (usable(folder))
        return folder;
    // A folder that does not exist would leave the dialog wherever it was last, which is no better.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return usable(documents) ? documents : QDir::homePath();
}

QString ShowOpenDialog(QWidget* owner, const QString& filter, const QString& title, const QString& location)
{
    return Desktop::current().openFileName(owner, {title, nameFilters(filter), dialogFolder(location, false)});
}

QString ShowSaveDialog(QWidget* owner, const QString& filter, const QString& title, const QString& location,
                       const QString& defaultSuffix)
{
    return Desktop::current().saveFileName(owner,
                                           {title, nameFilters(filter), dialogFolder(location, true), defaultSuffix});
}
