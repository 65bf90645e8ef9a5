/*
 * Reads a list of names, one per line, and writes one back. readNameList decodes the bytes and
 * splits them at CR LF, a lone CR or a lone LF. It drops blank lines, records each repeat and
 * counts the names beyond the limit. writeNameList encodes the names as the program's other text
 * files.
 */
#include "NameListFormat.h"

#include "TextEncoding.h"

#include <QSet>
#include <QStringView>

NameListReading readNameList(QByteArrayView bytes, int limit)
{
    NameListReading reading;
    const QString text = decodeFileText(bytes);
    QSet<QString> seen;
    const auto take = [&](QStringView line) {
        if (line.isEmpty())
            return;
        const QString name = line.toString();
        // Repeats are checked before the limit, so a repeat past the limit is listed as a
        // duplicate rather than counted as left out, and every further repeat is listed again.
        if (seen.contains(name)) {
            reading.duplicates.append(name);
        } else if (reading.names.size() >= limit) {
            ++reading.leftOut;
        } else {
            seen.insert(name);
            reading.names.append(name);
        }
    };

    const QStringView all(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        take(all.sliced(start, i - start));
        // CR LF ends a single line, so no empty line is taken between the two.
        if (c == QLatin1Char('\r') && i + 1 < all.size() && all[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // A last line with no line end is still taken; after a final line end the slice is empty and
    // ignored.
    take(all.sliced(start));
    return reading;
}

QByteArray writeNameList(const QStringList& names)
{
    QString text;
    qsizetype length = 0;
    for (const QString& name : names)
        length += name.size() + 4;
    text.reserve(length);
    for (const QString& name : names) {
        text += name;
        // The blank line after each name is skipped on reading, so the same names come back. Lines
        // are not trimmed: " Ann" and "Ann" stay different names.
        text += QLatin1String("\r\n\r\n");
    }
    return encodeFileText(text);
}
