/*
 * Reads and writes two kinds of line text: the pair lines of a results file, and an exclusion list
 * of pairs and households. Both readers decode through TextEncoding, fold every line end to LF and
 * split the text into lines. pairsFromResultsText demands the four-line heading and splits pairs
 * at the first " > ". exclusionsFromListText skips that heading when it is there and parses each
 * line with entryOf. exclusionLine writes a line plain when entryOf reads it back as the same
 * entry, and quotes every name otherwise, so writer and reader share one grammar.
 */
#include "PairFile.h"

#include "TextEncoding.h"

#include <optional>

namespace
{

const QString Separator = QStringLiteral(" > ");
const QString HouseholdSeparator = QStringLiteral(" + ");
const QChar Quote = QLatin1Char('"');
const QStringList ResultsHeader = {QStringLiteral("Tinselpick Results"), QStringLiteral("================"),
                                   QStringLiteral("Giver > Recipient"), QStringLiteral("================")};

QStringList linesOf(const QByteArray& bytes)
{
    // The file's byte-order mark is gone with the decoding; a U+FEFF still at the start opens a name, and stays.
    QString text = decodeFileText(bytes);
    // CR LF must become LF before lone CRs are replaced, or each CR LF would give an extra empty
    // line. A final line end leaves an empty last line, which both readers pass over.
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
    // `first` is the line after the heading; the blank line writeResults puts there has no " > "
    // and is skipped.
    for (int i = first; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const int at = int(line.indexOf(Separator));
        if (at < 0)
            continue;
        // Splitting at the first " > " puts the rest of a name holding one into the recipient: "A
        // > B > C" gives A and "B > C".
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

namespace
{

QString quoted(QString name)
{
    name.replace(Quote, QStringLiteral("\"\""));
    return Quote + name + Quote;
}

// The quoted name opening at `pos`, when the line holds one there that ends where `after` then points: at the line's
// end or at one of the separators.
std::optional<QString> quotedName(const QString& line, qsizetype pos, qsizetype& after)
{
    if (pos >= line.size() || line.at(pos) != Quote)
        return std::nullopt;
    QString text;
    // A doubled quote inside stands for one quote, and the first single quote closes the name. For
    // "A""B" > C the name is A"B, and `after` points at " > C".
    for (qsizetype i = pos + 1; i < line.size(); ++i) {
        if (line.at(i) != Quote) {
            text += line.at(i);
        } else if (i + 1 < line.size() && line.at(i + 1) == Quote) {
            text += Quote;
            ++i;
        } else {
            after = i + 1;
            const QStringView rest = QStringView(line).mid(after);
            if (rest.isEmpty() || rest.startsWith(Separator) || rest.startsWith(HouseholdSeparator))
                return text;
            // A closing quote followed by other text means the line is not quoted this way, and
            // the caller reads it as plain text instead.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// A name running to the end of the line: quoted, or else plain text.
QString lastName(const QString& line, qsizetype pos)
{
    qsizetype after = 0;
    if (const std::optional<QString> name = quotedName(line, pos, after); name && after == line.size())
        return *name;
    return line.mid(pos);
}

std::optional<Exclusions::Entry> entryOf(const QString& line)
{
    qsizetype pos = 0;
    QString first;
    if (const std::optional<QString> name = quotedName(line, 0, pos)) {
        first = *name;
    } else {
        // Plain text: a pair is split at its first " > ", as lists always were; a name that opens with a quote
        // without being quoted (from an older list) is read as it stands.
        const qsizetype at = line.indexOf(Separator);
        // With no " > ", the first " + " makes a household; a line with neither is no entry.
        pos = at >= 0 ? at : line.indexOf(HouseholdSeparator);
        if (pos < 0)
            return std::nullopt;
        first = line.left(pos);
    }
    if (QStringView(line).mid(pos).startsWith(Separator))
        return Exclusions::Entry{{first, lastName(line, pos + Separator.size())}, false};
    // A quoted name standing alone on the line is neither pair nor household.
    if (pos >= line.size())
        return std::nullopt;
    QStringList members{first};
    while (pos < line.size()) {
        // Each turn starts at a " + ", because both ways a member ends leave pos at one or at the
        // line's end. Stepping over its three characters reaches the next member: "Ann + Bob +
        // Cid" gives Ann, Bob and Cid.
        pos += HouseholdSeparator.size();
        qsizetype after = 0;
        if (const std::optional<QString> name = quotedName(line, pos, after);
            name && (after == line.size() || QStringView(line).mid(after).startsWith(HouseholdSeparator))) {
            members.append(*name);
            pos = after;
            continue;
        }
        qsizetype end = line.indexOf(HouseholdSeparator, pos);
        if (end < 0)
            end = line.size();
        members.append(line.mid(pos, end - pos));
        pos = end;
    }
    return Exclusions::Entry{members, true};
}

} // namespace

QString exclusionLine(const Exclusions::Entry& entry)
{
    const QString& separator = entry.household ? HouseholdSeparator : Separator;
    const QString plain = entry.names.join(separator);
    // The plain text is kept only if reading it back gives the same entry. The pair {"Bob > Jr",
    // "Ann"} reads back as Bob and "Jr > Ann", so it is written quoted instead.
    if (entryOf(plain) == entry)
        return plain;
    QStringList names;
    for (const QString& name : entry.names)
        names.append(quoted(name));
    return names.join(separator);
}

QByteArray exclusionListText(const Exclusions& exclusions)
{
    QString text;
    for (const Exclusions::Entry& entry : exclusions.entries())
        text += exclusionLine(entry) + QStringLiteral("\r\n");
    return encodeFileText(text);
}

Exclusions exclusionsFromListText(const QByteArray& bytes)
{
    const QStringList lines = linesOf(bytes);
    Exclusions exclusions;
    for (qsizetype i = hasResultsHeader(lines) ? ResultsHeader.size() : 0; i < lines.size(); ++i) {
        const std::optional<Exclusions::Entry> entry = entryOf(lines.at(i));
        if (!entry)
            continue;
        // entryOf gives a pair exactly two names, so names.at(1) is there.
        if (entry->household)
            exclusions.addHousehold(entry->names);
        else
            exclusions.addPair(entry->names.at(0), entry->names.at(1));
    }
    return exclusions;
}
