/*
 * Builds the whole results text in one string, reserving its full size first, then encodes it
 * through TextEncoding.
 */
#include "ResultsFormat.h"

#include "TextEncoding.h"

QByteArray writeResults(const QList<ResultPair>& results)
{
    QString text = QStringLiteral("Tinselpick Results\r\n"
                                  "================\r\n"
                                  "Giver > Recipient\r\n"
                                  "================\r\n"
                                  "\r\n");
    qsizetype length = text.size();
    for (const ResultPair& pair : results)
        length += pair.giver.size() + pair.recipient.size() + 5;
    text.reserve(length);
    // Names go out as they are: not trimmed, not quoted, even when one holds " > " itself.
    for (const ResultPair& pair : results) {
        text += pair.giver;
        text += QLatin1String(" > ");
        text += pair.recipient;
        text += QLatin1String("\r\n");
    }
    return encodeFileText(text);
}
