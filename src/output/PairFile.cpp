/*
 * Reads and writes lines of the form "Giver > Recipient". linesOf decodes the bytes, drops a
 * leading byte-order mark and turns every kind of line end into LF. hasResultsHeader compares the
 * first lines exactly with the results header. pairsOf then splits each later line at its first
 * separator and skips lines without one.
 */
#include "PairFile.h"

#include "TextEncoding.h"

namespace
{

const QString Separator = QStringLiteral(" > ");
const QStringList ResultsHeader = {QStringLiteral("Tinselpick Results"), QStringLiteral("================"),
                                   QStringLiteral("Giver > Recipient"), QStringLiteral("================")};

QStringList linesOf(const QByteArray& bytes)
{
    QString text = decodeFileText(bytes);
    // A leading mark character left in the text would make the first header line differ from the
    // expected one.
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    // CR LF is replaced first; replacing lone CRs first would turn each CR LF into two line ends
    // and a blank line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

bool hasResultsHeader(const QStringList& lines)
{
    if (lines.size() < ResultsHeader.size())
        return false;
    for (int i = 0; i < ResultsHeader.size(); ++i) {
        // The comparison is exact: trailing blanks or a different case make the file not a results
        // file.
        if (lines.at(i) != ResultsHeader.at(i))
            return false;
    }
    return true;
}

QList<ResultPair> pairsOf(const QStringList& lines, int first)
{
    QList<ResultPair> pairs;
    for (int i = first; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const int at = int(line.indexOf(Separator));
        if (at < 0)
            continue;
        // Splitting at the first separator makes "A > B > C" give the giver "A" and the recipient
        // "B > C"; " > B" gives an empty giver.
        pairs.append({line.left(at), line.mid(at + Separator.size())});
    }
    return pairs;
}

} // namespace

PairFile pairsFromResultsText(const QByteArray& bytes)
{
    const QStringList lines = linesOf(bytes);
    if (!hasResultsHeader(lines))
        return {false, {}, QStringLiteral("It is not a results file written by Tinselpick.")};
    return {true, pairsOf(lines, int(ResultsHeader.size())), {}};
}

PairFile pairsFromListText(const QByteArray& bytes)
{
    const QStringList lines = linesOf(bytes);
    // An exclusion list never fails to read; text with no separators simply yields no pairs.
    return {true, pairsOf(lines, hasResultsHeader(lines) ? int(ResultsHeader.size()) : 0), {}};
}

QByteArray pairListText(const QList<ResultPair>& pairs)
{
    QString text;
    for (const ResultPair& pair : pairs)
        text += pair.giver + Separator + pair.recipient + QStringLiteral("\r\n");
    return encodeFileText(text);
}
