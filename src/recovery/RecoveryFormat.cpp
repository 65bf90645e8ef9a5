/*
 * Turns a recovery state into the line-based text laid out below and reads such text back.
 * recoveryText writes the lines in order, escaping each name through appendName, and ends with a
 * CRC-32 of everything before it. readRecoveryText checks the size, the magic line, the layout
 * version and that CRC before a Cursor walks the body in the same order. recoveryStateSense then
 * judges whether the exchange read could have come from the session. Any line out of place ends
 * the reading with the damaged refusal, never a partial state.
 */
#include "RecoveryFormat.h"

#include "files/PairFile.h"
#include "session/Session.h"

#include <QSet>

#include <array>
#include <cstring>

// The layout, one item a line, every line ended by LF:
//
//     Tinselpick recovery <layout: 1, or 2 when there are participants' details>
//     givers <count>           then that many names
//     recipients <count>       then that many names
//     results <count>          then that many "giver TAB recipient" lines
//     selected <giver> <recipient> <result>
//     saved <0 or 1>
//     exclusions <byte count>  then that many bytes of exclusion list, then LF
//     details <count>          then, for each name with details, three lines: the name, its e-mail address and
//                              its wishes (layout 2 only)
//     check <CRC-32 of everything before this line, 8 hex digits>
//
// A name is its UTF-8 text with a backslash written "\\" and every character that could break the layout or not
// survive UTF-8 (controls, DEL, an unpaired surrogate) written "\uXXXX", so each name is one line and comes back
// exactly as it was.

namespace
{

// Followed on the same line by the layout number, so the first line reads like "Tinselpick
// recovery 2".
const QByteArray Magic = QByteArrayLiteral("Tinselpick recovery ");
const QByteArray CheckKey = QByteArrayLiteral("check ");
// "check " + 8 hex digits + LF.
constexpr qsizetype CheckLineSize = 15;

// CRC-32 (the one of zip and PNG), eight bytes a step: the check must not cost the write its time budget.
class Crc32
{
public:
    // Row 0 is the bytewise table for the reflected polynomial 0xEDB88320. Row t, entry i, is the
    // CRC effect of byte i followed by t zero bytes. This lets eight bytes be folded in with eight
    // lookups and no per-byte shifting.
    Crc32()
    {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            m_table[0][i] = c;
        }
        for (std::uint32_t i = 0; i < 256; ++i) {
            for (int t = 1; t < 8; ++t)
                m_table[t][i] = (m_table[t - 1][i] >> 8) ^ m_table[0][m_table[t - 1][i] & 0xff];
        }
    }

    // The standard initial value and final inversion make this the usual CRC-32, so "123456789"
    // gives cbf43926.
    std::uint32_t operator()(QByteArrayView bytes) const
    {
        std::uint32_t crc = 0xFFFFFFFFu;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        qsizetype left = bytes.size();
        // The first four bytes are XORed into the running CRC as a little-endian word and looked
        // up in rows 7 to 4. The next four, which the CRC has not reached yet, go through rows 3
        // to 0.
        while (left >= 8) {
            const std::uint32_t lo = crc ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                            std::uint32_t(p[3]) << 24);
            crc = m_table[7][lo & 0xff] ^ m_table[6][(lo >> 8) & 0xff] ^ m_table[5][(lo >> 16) & 0xff] ^
                  m_table[4][lo >> 24] ^ m_table[3][p[4]] ^ m_table[2][p[5]] ^ m_table[1][p[6]] ^ m_table[0][p[7]];
            p += 8;
            left -= 8;
        }
        // The last zero to seven bytes go one at a time through row 0.
        while (left-- > 0)
            crc = m_table[0][(crc ^ *p++) & 0xff] ^ (crc >> 8);
        return crc ^ 0xFFFFFFFFu;
    }

private:
    std::array<std::array<std::uint32_t, 256>, 8> m_table{};
};

// The tables are built once, on the first call, and shared by every later check.
std::uint32_t crc32(QByteArrayView bytes)
{
    static const Crc32 crc;
    return crc(bytes);
}

// Also escapes U+FEFF and every surrogate. appendName then lets a correctly paired surrogate
// through unescaped.
bool needsEscape(char16_t c)
{
    return c < 0x20 || c == 0x7f || c == u'\\' || c == 0xfeff || QChar::isSurrogate(c);
}

void appendName(QByteArray& out, const QString& name)
{
    const char16_t* chars = reinterpret_cast<const char16_t*>(name.constData());
    const qsizetype size = name.size();
    qsizetype i = 0;
    // Most names need no escape, so the scan finds the first character that does and converts the
    // rest only from there.
    while (i < size && !needsEscape(chars[i]))
        ++i;
    if (i == size) {
        out += name.toUtf8();
        return;
    }
    QString escaped = name.left(i);
    for (; i < size; ++i) {
        const char16_t c = chars[i];
        if (!needsEscape(c)) {
            escaped += QChar(c);
        } else if (c == u'\\') {
            escaped += QStringLiteral("\\\\");
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(chars[i + 1])) {
            escaped += QChar(c);
            escaped += QChar(chars[++i]);
        } else {
            escaped += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        }
    }
    out += escaped.toUtf8();
}

int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

std::optional<QString> nameOf(QByteArrayView line)
{
    if (!line.contains('\\'))
        return QString::fromUtf8(line);
    const QString text = QString::fromUtf8(line);
    QString name;
    name.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('\\')) {
            name += text.at(i);
            continue;
        }
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\\')) {
            name += QLatin1Char('\\');
            ++i;
            continue;
        }
        // With the backslash at i, the four digits sit at i+2 to i+5, so i+5 must still be inside
        // the text.
        if (i + 5 >= text.size() || text.at(i + 1) != QLatin1Char('u'))
            return std::nullopt;
        int value = 0;
        for (int k = 2; k < 6; ++k) {
            const int digit = hexDigit(text.at(i + k).unicode());
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + digit;
        }
        name += QChar(char16_t(value));
        i += 5;
    }
    return name;
}

// Reads the body line by line; any departure from the layout makes the whole file damaged.
class Cursor
{
public:
    explicit Cursor(QByteArrayView bytes) : m_bytes(bytes) {}

    // Only a line ended by LF counts. Bytes after the last LF are never returned, so a cut-off
    // file cannot end in a half line.
    std::optional<QByteArrayView> line()
    {
        const qsizetype end = m_bytes.indexOf('\n', m_at);
        if (end < 0)
            return std::nullopt;
        const QByteArrayView line = m_bytes.sliced(m_at, end - m_at);
        m_at = end + 1;
        return line;
    }

    // "<key> <n>" with n in [minimum, maximum].
    std::optional<int> number(QByteArrayView key, int minimum, int maximum)
    {
        const auto text = line();
        if (!text || !text->startsWith(key) || text->size() <= key.size() || text->at(key.size()) != ' ')
            return std::nullopt;
        return numberIn(text->sliced(key.size() + 1), minimum, maximum);
    }

    std::optional<QByteArrayView> bytes(qsizetype count)
    {
        // The count comes from number() with a minimum of 0, so it is never negative, and it may
        // not reach past the body's end.
        if (count > m_bytes.size() - m_at)
            return std::nullopt;
        const QByteArrayView taken = m_bytes.sliced(m_at, count);
        m_at += count;
        return taken;
    }

    bool atEnd() const { return m_at == m_bytes.size(); }

    static std::optional<int> numberIn(QByteArrayView text, int minimum, int maximum)
    {
        // Plain decimal only: no sign other than a leading minus, no blanks, no leading zeros to hide damage.
        if (text.isEmpty() || text.size() > 11)
            return std::nullopt;
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        // Eleven characters hold "-2147483648". Writing the value back and comparing refuses any
        // other spelling. For example, "007" reads as 7, but QByteArray::number gives "7", so it
        // is refused.
        if (!ok || value < minimum || value > maximum || QByteArray::number(value) != text)
            return std::nullopt;
        return int(value);
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

// A "<key> <count>" line followed by that many escaped names. The count is capped at
// Session::MaxNames, so a damaged count cannot make the reserve below huge.
std::optional<QStringList> namesOf(Cursor& cursor, QByteArrayView key)
{
    const auto count = cursor.number(key, 0, Session::MaxNames);
    if (!count)
        return std::nullopt;
    QStringList names;
    names.reserve(*count);
    for (int i = 0; i < *count; ++i) {
        const auto line = cursor.line();
        if (!line)
            return std::nullopt;
        auto name = nameOf(*line);
        if (!name)
            return std::nullopt;
        names.append(std::move(*name));
    }
    return names;
}

// The exclusions as the exclusions dialog saves them (pairs and households), so that their text follows that format
// wherever it goes.
QByteArray exclusionsText(const Exclusions& exclusions)
{
    // Empty exclusions are written as zero bytes, so the file holds "exclusions 0" followed by a
    // lone LF.
    return exclusions.isEmpty() ? QByteArray() : exclusionListText(exclusions);
}

std::optional<Exclusions> exclusionsOf(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return Exclusions();
    return exclusionsFromListText(bytes.toByteArray());
}

// Far more names with details than the pools hold: details stay with names that left the exchange.
constexpr int MaxDetailEntries = 1 << 20;

std::optional<ParticipantDetails> detailsOf(Cursor& cursor)
{
    // The cap is 1 << 20 = 1048576 entries.
    const auto count = cursor.number("details", 0, MaxDetailEntries);
    if (!count)
        return std::nullopt;
    ParticipantDetails details;
    for (int i = 0; i < *count; ++i) {
        std::optional<QString> fields[3];
        for (auto& field : fields) {
            const auto line = cursor.line();
            if (!line)
                return std::nullopt;
            field = nameOf(*line);
            if (!field)
                return std::nullopt;
        }
        // Three lines per entry: the name, then the e-mail address and the wishes that make up the
        // detail.
        const ParticipantDetails::Detail detail{*fields[1], *fields[2]};
        // An entry without details, or a name twice, is nothing this program writes.
        if (detail.isEmpty() || !details.of(*fields[0]).isEmpty())
            return std::nullopt;
        details.set(*fields[0], detail);
    }
    return details;
}

RecoveryReading damaged()
{
    return {std::nullopt, QStringLiteral("The file is damaged."), RecoveryReading::Refusal::Damaged};
}

// One set serves both the pool and the results' column. So a name in the giver pool that also
// appears as a result's giver counts as twice, as does a name repeated within either list alone.
bool anyNameTwice(const QStringList& pool, const QList<ResultPair>& results, QString ResultPair::*column)
{
    QSet<QString> seen;
    seen.reserve(pool.size() + results.size());
    for (const QString& name : pool) {
        if (seen.contains(name))
            return true;
        seen.insert(name);
    }
    for (const ResultPair& pair : results) {
        if (seen.contains(pair.*column))
            return true;
        seen.insert(pair.*column);
    }
    return false;
}

} // namespace

// The estimate counts UTF-16 units plus an LF per name, and 256 bytes for the fixed lines. The
// extra eighth leaves room for escapes and multi-byte UTF-8 before the buffer must grow.
QByteArray recoveryText(const RecoveryState& state)
{
    QByteArray out;
    qsizetype estimate = 256;
    for (const QString& name : state.givers)
        estimate += name.size() + 1;
    for (const QString& name : state.recipients)
        estimate += name.size() + 1;
    for (const ResultPair& pair : state.results)
        estimate += pair.giver.size() + pair.recipient.size() + 2;
    out.reserve(estimate + estimate / 8);

    // Layout 1 leaves out the details section entirely, so a reader of the first layout still
    // reads an exchange without details.
    const int layout = state.details.isEmpty() ? 1 : 2;
    out += Magic + QByteArray::number(layout) + '\n';
    const auto appendNames = [&out](const char* key, const QStringList& names) {
        out += key;
        out += ' ' + QByteArray::number(names.size()) + '\n';
        for (const QString& name : names) {
            appendName(out, name);
            out += '\n';
        }
    };
    appendNames("givers", state.givers);
    appendNames("recipients", state.recipients);
    out += "results " + QByteArray::number(state.results.size()) + '\n';
    for (const ResultPair& pair : state.results) {
        appendName(out, pair.giver);
        out += '\t';
        appendName(out, pair.recipient);
        out += '\n';
    }
    out += "selected " + QByteArray::number(state.selectedGiver) + ' ' + QByteArray::number(state.selectedRecipient) +
           ' ' + QByteArray::number(state.selectedResult) + '\n';
    out += state.resultsSaved ? "saved 1\n" : "saved 0\n";
    const QByteArray exclusions = exclusionsText(state.exclusions);
    out += "exclusions " + QByteArray::number(exclusions.size()) + '\n';
    out += exclusions;
    out += '\n';
    if (layout >= 2) {
        const QStringList names = state.details.names();
        out += "details " + QByteArray::number(names.size()) + '\n';
        for (const QString& name : names) {
            const ParticipantDetails::Detail detail = state.details.of(name);
            for (const QString* field : {&name, &detail.email, &detail.wishes}) {
                appendName(out, *field);
                out += '\n';
            }
        }
    }
    // The CRC covers every byte written so far, the first line included. It is written as
    // lowercase hex padded to eight digits, so 0x1a2b becomes "00001a2b". That is the exact
    // spelling the reader insists on.
    out += CheckKey + QByteArray::number(crc32(out), 16).rightJustified(8, '0') + '\n';
    return out;
}

RecoveryReading readRecoveryText(QByteArrayView bytes)
{
    // The size cap is checked before anything is scanned.
    if (bytes.size() > MaxRecoveryFileSize)
        return {std::nullopt, QStringLiteral("The file is too large to be a recovery file."),
                RecoveryReading::Refusal::Damaged};
    if (!bytes.startsWith(Magic))
        return {std::nullopt, QStringLiteral("It is not a recovery file of Tinselpick."),
                RecoveryReading::Refusal::Damaged};
    // The version is read before the CRC is checked. That way a file of a later layout is reported
    // as newer, not as damaged.
    const qsizetype firstEnd = bytes.indexOf('\n');
    const auto version =
        firstEnd < 0 ? std::nullopt : Cursor::numberIn(bytes.sliced(Magic.size(), firstEnd - Magic.size()), 1, 1 << 30);
    if (!version)
        return damaged();
    if (*version > RecoveryFormatVersion)
        return {std::nullopt, QStringLiteral("It was written by a later version of Tinselpick."),
                RecoveryReading::Refusal::Newer};

    // The check line is the last 15 bytes: "check ", eight digits and an LF. The body is
    // everything before it.
    if (bytes.size() < CheckLineSize || !bytes.sliced(bytes.size() - CheckLineSize).startsWith(CheckKey) ||
        !bytes.endsWith('\n'))
        return damaged();
    const QByteArrayView body = bytes.first(bytes.size() - CheckLineSize);
    const QByteArrayView check = bytes.sliced(bytes.size() - CheckLineSize + CheckKey.size(), 8);
    bool ok = false;
    const uint stored = check.toByteArray().toUInt(&ok, 16);
    // Uppercase digits, or fewer than eight, are refused even when they denote the right value,
    // because they are not what recoveryText writes.
    if (!ok || QByteArray::number(stored, 16).rightJustified(8, '0') != check || stored != crc32(body))
        return damaged();

    Cursor cursor(body);
    // Skips the first line, which was already read above and is part of the body only for the CRC.
    cursor.line();
    RecoveryState state;
    auto givers = namesOf(cursor, "givers");
    if (!givers)
        return damaged();
    auto recipients = namesOf(cursor, "recipients");
    if (!recipients)
        return damaged();
    state.givers = std::move(*givers);
    state.recipients = std::move(*recipients);

    const auto results = cursor.number("results", 0, Session::MaxNames);
    if (!results)
        return damaged();
    state.results.reserve(*results);
    for (int i = 0; i < *results; ++i) {
        const auto line = cursor.line();
        if (!line)
            return damaged();
        const qsizetype tab = line->indexOf('\t');
        if (tab < 0)
            return damaged();
        auto giver = nameOf(line->first(tab));
        auto recipient = nameOf(line->sliced(tab + 1));
        if (!giver || !recipient)
            return damaged();
        state.results.append({std::move(*giver), std::move(*recipient)});
    }

    const auto selected = cursor.line();
    if (!selected || !selected->startsWith("selected "))
        return damaged();
    // Nine is the length of "selected ". Exactly three space-separated numbers must follow, and a
    // doubled space gives an empty field that numberIn refuses.
    const QList<QByteArray> rows = selected->sliced(9).toByteArray().split(' ');
    if (rows.size() != 3)
        return damaged();
    // Each index may be -1 for no selection, or a row of its list. With an empty pool the only
    // allowed value is -1.
    const auto giver = Cursor::numberIn(rows.at(0), -1, int(state.givers.size()) - 1);
    const auto recipient = Cursor::numberIn(rows.at(1), -1, int(state.recipients.size()) - 1);
    const auto result = Cursor::numberIn(rows.at(2), -1, int(state.results.size()) - 1);
    if (!giver || !recipient || !result)
        return damaged();
    state.selectedGiver = *giver;
    state.selectedRecipient = *recipient;
    state.selectedResult = *result;

    const auto saved = cursor.number("saved", 0, 1);
    if (!saved)
        return damaged();
    state.resultsSaved = *saved == 1;

    const auto exclusionSize = cursor.number("exclusions", 0, int(MaxPairFileSize));
    if (!exclusionSize)
        return damaged();
    const auto exclusionBytes = cursor.bytes(*exclusionSize);
    // The exclusion bytes are followed by an LF of their own. The next line must therefore be
    // empty, which confirms the byte count ended exactly there.
    const auto exclusionEnd = cursor.line();
    if (!exclusionBytes || !exclusionEnd || !exclusionEnd->isEmpty())
        return damaged();
    auto exclusions = exclusionsOf(*exclusionBytes);
    if (!exclusions)
        return damaged();
    state.exclusions = std::move(*exclusions);
    // A layout-1 file has no details line, and state.details stays as default-constructed.
    if (*version >= 2) {
        auto details = detailsOf(cursor);
        if (!details)
            return damaged();
        state.details = std::move(*details);
    }
    // Anything left after the last section, even one extra line, means the file was not written by
    // this layout.
    if (!cursor.atEnd())
        return damaged();
    if (QString nonsense = recoveryStateSense(state); !nonsense.isEmpty())
        return {std::nullopt, std::move(nonsense), RecoveryReading::Refusal::Senseless};
    return {std::move(state), {}};
}

QString recoveryStateSense(const RecoveryState& state)
{
    // With a repeated name, the session's rules no longer hold the lists together, so such a state
    // is accepted without the checks below.
    if (anyNameTwice(state.givers, state.results, &ResultPair::giver) ||
        anyNameTwice(state.recipients, state.results, &ResultPair::recipient))
        return {};
    if (state.givers.size() != state.recipients.size()) {
        return QStringLiteral("Its giver pool holds %1 names and its recipient pool %2, but the two pools always "
                              "hold as many.")
            .arg(state.givers.size())
            .arg(state.recipients.size());
    }
    // Every pair is collected first. The second pass can then find the reverse pair, such as (Ann,
    // Ben) with (Ben, Ann), whichever order they appear in.
    QSet<QPair<QString, QString>> drawn;
    drawn.reserve(state.results.size());
    for (const ResultPair& pair : state.results) {
        if (pair.giver == pair.recipient)
            return QStringLiteral("Its results have somebody drawing themself.");
        drawn.insert({pair.giver, pair.recipient});
    }
    for (const ResultPair& pair : state.results) {
        if (drawn.contains({pair.recipient, pair.giver}))
            return QStringLiteral("Its results have two people drawing each other.");
    }
    return {};
}
