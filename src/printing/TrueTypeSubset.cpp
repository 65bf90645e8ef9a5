#include "TrueTypeSubset.h"

#include <QMap>

#include <algorithm>
#include <array>

namespace
{

quint16 u16(const QByteArray& data, qsizetype at)
{
    return quint16((quint8(data[at]) << 8) | quint8(data[at + 1]));
}

qint16 s16(const QByteArray& data, qsizetype at)
{
    return qint16(u16(data, at));
}

quint32 u32(const QByteArray& data, qsizetype at)
{
    return (quint32(u16(data, at)) << 16) | u16(data, at + 2);
}

void put16(QByteArray& data, qsizetype at, quint16 value)
{
    data[at] = char(value >> 8);
    data[at + 1] = char(value);
}

void append16(QByteArray& data, quint16 value)
{
    data.append(char(value >> 8));
    data.append(char(value));
}

void append32(QByteArray& data, quint32 value)
{
    append16(data, quint16(value >> 16));
    append16(data, quint16(value));
}

quint32 checksum(const QByteArray& table)
{
    quint32 sum = 0;
    const qsizetype whole = table.size() / 4 * 4;
    for (qsizetype i = 0; i < whole; i += 4)
        sum += u32(table, i);
    if (whole < table.size()) {
        QByteArray last = table.mid(whole);
        last.resize(4, '\0');
        sum += u32(last, 0);
    }
    return sum;
}

// Flags of a component in a composite glyph.
constexpr quint16 ArgsAreWords = 0x0001;
constexpr quint16 HasScale = 0x0008;
constexpr quint16 MoreComponents = 0x0020;
constexpr quint16 HasXYScale = 0x0040;
constexpr quint16 HasTwoByTwo = 0x0080;

constexpr quint16 HasInstructions = 0x0100;

// Calls `component` with the offset of each component's flags in the composite glyph `data`, and returns the offset
// where the components end; -1 when they run past the glyph's end. A simple glyph has no components and ends at 0.
template <typename Visit> qsizetype forEachComponent(const QByteArray& data, const Visit& component)
{
    if (data.size() < 10 || s16(data, 0) >= 0)
        return 0;
    qsizetype at = 10;
    for (;;) {
        if (at + 4 > data.size())
            return -1;
        const quint16 flags = u16(data, at);
        component(at);
        at += 4 + ((flags & ArgsAreWords) ? 4 : 2);
        if (flags & HasScale)
            at += 2;
        else if (flags & HasXYScale)
            at += 4;
        else if (flags & HasTwoByTwo)
            at += 8;
        if (!(flags & MoreComponents))
            return at <= data.size() ? at : -1;
    }
}

// The glyph without its hinting instructions, or empty when it does not add up. The instructions are programs for
// rasterising at small pixel sizes; a PDF's reader that runs them draws the type differently from every other
// reader, and they are a good part of the font's size.
QByteArray withoutInstructions(const QByteArray& data)
{
    if (data.size() < 10)
        return {};
    const qint16 contours = s16(data, 0);
    if (contours >= 0) {
        const qsizetype lengthAt = 10 + 2 * qsizetype(contours);
        if (lengthAt + 2 > data.size())
            return {};
        const qsizetype instructionsEnd = lengthAt + 2 + u16(data, lengthAt);
        if (instructionsEnd > data.size())
            return {};
        QByteArray glyph = data.left(lengthAt);
        append16(glyph, 0);
        glyph += data.mid(instructionsEnd);
        return glyph;
    }
    QByteArray glyph = data;
    const qsizetype end =
        forEachComponent(glyph, [&glyph](qsizetype at) { put16(glyph, at, u16(glyph, at) & ~HasInstructions); });
    if (end < 0)
        return {};
    glyph.truncate(end);
    return glyph;
}

} // namespace

QByteArray fontFileTable(const QByteArray& font, const char* tag)
{
    if (font.size() < 12)
        return {};
    const int count = u16(font, 4);
    for (int i = 0; i < count && 12 + 16 * qsizetype(i + 1) <= font.size(); ++i) {
        const qsizetype entry = 12 + 16 * qsizetype(i);
        if (font.mid(entry, 4) != QByteArray(tag, 4))
            continue;
        const quint32 offset = u32(font, entry + 8);
        const quint32 length = u32(font, entry + 12);
        if (offset > quint32(font.size()) || length > quint32(font.size()) - offset)
            return {};
        return font.mid(offset, length);
    }
    return {};
}

std::optional<TrueTypeFont> TrueTypeFont::fromTables(const std::function<QByteArray(const char* tag)>& table)
{
    TrueTypeFont font;
    font.m_head = table("head");
    font.m_hhea = table("hhea");
    font.m_maxp = table("maxp");
    font.m_hmtx = table("hmtx");
    font.m_loca = table("loca");
    font.m_glyf = table("glyf");
    if (font.m_head.size() < 54 || font.m_hhea.size() < 36 || font.m_maxp.size() < 6 || font.m_glyf.isEmpty())
        return std::nullopt;
    font.m_unitsPerEm = u16(font.m_head, 18);
    font.m_xMin = s16(font.m_head, 36);
    font.m_yMin = s16(font.m_head, 38);
    font.m_xMax = s16(font.m_head, 40);
    font.m_yMax = s16(font.m_head, 42);
    font.m_longOffsets = s16(font.m_head, 50) == 1;
    font.m_ascent = s16(font.m_hhea, 4);
    font.m_descent = s16(font.m_hhea, 6);
    font.m_metricsCount = u16(font.m_hhea, 34);
    font.m_glyphCount = u16(font.m_maxp, 4);
    const QByteArray os2 = table("OS/2");
    font.m_capHeight = os2.size() >= 90 && u16(os2, 0) >= 2 ? s16(os2, 88) : font.m_ascent;
    const qsizetype offsetSize = font.m_longOffsets ? 4 : 2;
    if (font.m_unitsPerEm < 16 || font.m_glyphCount < 1 || font.m_metricsCount < 1 ||
        font.m_metricsCount > font.m_glyphCount ||
        font.m_hmtx.size() < 4 * font.m_metricsCount + 2 * (font.m_glyphCount - font.m_metricsCount) ||
        font.m_loca.size() < offsetSize * (font.m_glyphCount + 1))
        return std::nullopt;
    return font;
}

int TrueTypeFont::advance(quint16 glyph) const
{
    if (glyph >= m_glyphCount)
        return 0;
    return u16(m_hmtx, 4 * std::min<qsizetype>(glyph, m_metricsCount - 1));
}

QByteArray TrueTypeFont::glyphData(quint16 glyph) const
{
    if (glyph >= m_glyphCount)
        return {};
    const quint32 start = m_longOffsets ? u32(m_loca, 4 * glyph) : 2 * quint32(u16(m_loca, 2 * glyph));
    const quint32 end = m_longOffsets ? u32(m_loca, 4 * (glyph + 1)) : 2 * quint32(u16(m_loca, 2 * (glyph + 1)));
    if (end <= start || end > quint32(m_glyf.size()))
        return {};
    return m_glyf.mid(start, end - start);
}

QByteArray TrueTypeFont::subset(const QList<quint16>& glyphs, QList<quint16>* newNumbers) const
{
    // The glyphs kept: those asked for, glyph 0, and every glyph a kept composite glyph is built from.
    QMap<quint16, QByteArray> kept;
    QList<quint16> waiting = glyphs;
    waiting.append(0);
    while (!waiting.isEmpty()) {
        const quint16 glyph = waiting.takeLast();
        if (glyph >= m_glyphCount || kept.contains(glyph))
            continue;
        QByteArray data = withoutInstructions(glyphData(glyph));
        forEachComponent(data, [&](qsizetype at) { waiting.append(u16(data, at + 2)); });
        kept.insert(glyph, data);
    }
    QList<quint16> renumbered(kept.isEmpty() ? 0 : kept.lastKey() + 1, 0);
    quint16 next = 0;
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        renumbered[it.key()] = next++;

    QByteArray glyf;
    QByteArray loca;
    QByteArray hmtx;
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        QByteArray data = it.value();
        // A component that names a glyph the font does not have is pointed at glyph 0, as a renderer would take it.
        forEachComponent(data, [&](qsizetype at) {
            const quint16 old = u16(data, at + 2);
            put16(data, at + 2, old < renumbered.size() ? renumbered.at(old) : 0);
        });
        append32(loca, quint32(glyf.size()));
        glyf += data;
        glyf.resize((glyf.size() + 3) / 4 * 4, '\0');
        const qsizetype metric = 4 * std::min<qsizetype>(it.key(), m_metricsCount - 1);
        append16(hmtx, u16(m_hmtx, metric));
        // The left side bearing: from the long metrics, or from the list of bearings after them.
        append16(hmtx, it.key() < m_metricsCount
                           ? u16(m_hmtx, metric + 2)
                           : u16(m_hmtx, 4 * qsizetype(m_metricsCount) + 2 * (it.key() - m_metricsCount)));
    }
    append32(loca, quint32(glyf.size()));
    // A font whose glyphs are all blank still has an outline table, if an empty one.
    if (glyf.isEmpty())
        glyf.resize(4, '\0');

    QByteArray head = m_head;
    put16(head, 50, 1);
    head[8] = head[9] = head[10] = head[11] = '\0';
    QByteArray hhea = m_hhea;
    put16(hhea, 34, quint16(kept.size()));
    QByteArray maxp = m_maxp;
    put16(maxp, 4, quint16(kept.size()));

    // Tables in the order of their tags, as the table directory must list them.
    // Without instructions in the glyphs, the programs and values they used go too.
    std::array<std::pair<const char*, const QByteArray*>, 6> tables{
        {{"glyf", &glyf}, {"head", &head}, {"hhea", &hhea}, {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}}};
    quint16 count = 0;
    for (const auto& table : tables)
        count += table.second->isEmpty() ? 0 : 1;
    quint16 power = 1;
    quint16 log = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    QByteArray font;
    append32(font, 0x00010000);
    append16(font, count);
    append16(font, quint16(power * 16));
    append16(font, log);
    append16(font, quint16(count * 16 - power * 16));
    quint32 offset = 12 + 16 * quint32(count);
    qsizetype headAt = 0;
    QByteArray body;
    for (const auto& [tag, data] : tables) {
        if (data->isEmpty())
            continue;
        font.append(tag, 4);
        append32(font, checksum(*data));
        append32(font, offset + quint32(body.size()));
        append32(font, quint32(data->size()));
        if (data == &head)
            headAt = offset + body.size();
        body += *data;
        body.resize((body.size() + 3) / 4 * 4, '\0');
    }
    font += body;
    // The whole font sums to a fixed number through the head table's adjustment.
    const quint32 adjustment = 0xB1B0AFBA - checksum(font);
    put16(font, headAt + 8, quint16(adjustment >> 16));
    put16(font, headAt + 10, quint16(adjustment));
    if (newNumbers)
        *newNumbers = renumbered;
    return font;
}
