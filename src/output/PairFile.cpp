#include "PairFile.h"

#include <QFile>
#include <QStringDecoder>

namespace
{

const QString Separator = QStringLiteral(" > ");
const QStringList ResultsHeader = {QStringLiteral("Tinselpick Results"), QStringLiteral("================"),
                                   QStringLiteral("Giver > Recipient"), QStringLiteral("================")};

// Text as the program writes it (UTF-8), or, when it is not valid UTF-8, as an 8-bit Windows file would hold it.
QString decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

QStringList linesOf(const QByteArray& bytes)
{
    QString text = decode(bytes);
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

bool hasResultsHeader(const QStringList& lines)
{
    if (lines.size() < ResultsHeader.size())
        return false;
    for (int i = 0; i < ResultsHeader.size(); ++i) {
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
    return {true, pairsOf(lines, hasResultsHeader(lines) ? int(ResultsHeader.size()) : 0), {}};
}

QByteArray pairListText(const QList<ResultPair>& pairs)
{
    QByteArray bytes;
    for (const ResultPair& pair : pairs)
        bytes += (pair.giver + Separator + pair.recipient).toUtf8() + "\r\n";
    return bytes;
}

bool readPairFileBytes(const QString& path, QByteArray& bytes, QString& error)
{
    // Far more than any list of names; a larger file is not one.
    constexpr qint64 Limit = 64 * 1024 * 1024;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    if (file.size() > Limit) {
        error = QStringLiteral("The file is too large to be a list of pairs.");
        return false;
    }
    bytes = file.read(Limit + 1);
    if (bytes.size() > Limit || file.error() != QFileDevice::NoError) {
        error =
            bytes.size() > Limit ? QStringLiteral("The file is too large to be a list of pairs.") : file.errorString();
        return false;
    }
    return true;
}
