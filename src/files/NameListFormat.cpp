/*
 * Turns a name list file's bytes into names and back. readNameList decodes the text and walks it
 * once, splitting at CR LF, CR or LF. It checks each line's length before taking it, then sorts
 * each line into kept names, repeats or overflow. writeNameList puts an empty line after each
 * name, and the reader skips that line as empty.
 */
#include "NameListFormat.h"

#include "TextEncoding.h"

#include <QSet>
#include <QStringView>

NameListReading readNameList(QByteArrayView bytes, int limit, int maxNameLength)
{
    NameListReading reading;
    if (!holdsText(bytes)) {
        reading.refusal = QStringLiteral("It is not a text file.");
        return reading;
    }
    const QString text = decodeFileText(bytes);
    QSet<QString> seen;
    // Repeats are checked before the limit, so a repeat counts as a duplicate even once the list
    // is full. A name that is left out never enters `seen`, so each of its repeats adds to
    // leftOut. With limit 2 and lines A, B, C, A, C: names A, B; duplicates A; leftOut 2.
    const auto take = [&](QStringView line) {
        if (line.isEmpty())
            return;
        const QString name = line.toString();
        if (seen.contains(name)) {
            reading.duplicates.append(name);
        } else if (reading.names.size() >= limit) {
            ++reading.leftOut;
        } else {
            seen.insert(name);
            reading.names.append(name);
        }
    };

    // A line far longer than any name is no name list; refusing it before anything is kept spares the dialog, the
    // pools and the draw from a name that would take minutes to show.
    const auto refuseLongLine = [&](QStringView line, qsizetype number) {
        if (line.size() <= maxNameLength)
            return false;
        // Clearing what was already read makes the refusal the only result, since a refused file
        // gives nothing.
        reading = {};
        reading.refusal = QStringLiteral("Line %1 is %2 characters long; a name can be at most %3 characters.")
                              .arg(number)
                              .arg(line.size())
                              .arg(maxNameLength);
        return true;
    };

    const QStringView all(text);
    qsizetype start = 0;
    qsizetype number = 1;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        const QStringView line = all.sliced(start, i - start);
        if (refuseLongLine(line, number))
            return reading;
        take(line);
        if (c == QLatin1Char('\r') && i + 1 < all.size() && all[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
        ++number;
    }
    if (!refuseLongLine(all.sliced(start), number))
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
        text += QLatin1String("\r\n\r\n");
    }
    return encodeFileText(text);
}
