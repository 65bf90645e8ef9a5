// The font subsetter against any font file: reading the tables and cutting a subset never reads outside them, and a
// subset of a font that reads is itself a font that reads, with the glyphs it was asked for.

#include "output/TrueTypeSubset.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

quint32 read32(const QByteArray& data, qsizetype at)
{
    return (quint32(quint8(data[at])) << 24) | (quint32(quint8(data[at + 1])) << 16) |
           (quint32(quint8(data[at + 2])) << 8) | quint8(data[at + 3]);
}

// The table `tag` of the font file `data` as its directory gives it; empty when the directory does not name it or
// points outside the file.
QByteArray table(const QByteArray& data, const char* tag)
{
    if (data.size() < 12)
        return {};
    const int count = (quint8(data[4]) << 8) | quint8(data[5]);
    for (int i = 0; i < count && 12 + 16 * qsizetype(i + 1) <= data.size(); ++i) {
        const qsizetype entry = 12 + 16 * qsizetype(i);
        if (data.mid(entry, 4) != QByteArray(tag, 4))
            continue;
        const quint32 offset = read32(data, entry + 8);
        const quint32 length = read32(data, entry + 12);
        if (offset > quint32(data.size()) || length > quint32(data.size()) - offset)
            return {};
        return data.mid(offset, length);
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(size));
    const auto font = TrueTypeFont::fromTables([&data](const char* tag) { return table(data, tag); });
    if (!font)
        return 0;
    // Glyphs asked for: some from the font, some beyond it.
    QList<quint16> glyphs;
    for (qsizetype i = 0; i + 1 < std::min<qsizetype>(data.size(), 24); i += 2)
        glyphs.append(quint16(((quint8(data[i]) << 8) | quint8(data[i + 1])) % (font->glyphCount() + 2)));
    QList<quint16> renumbered;
    const QByteArray subset = font->subset(glyphs, &renumbered);
    const auto again = TrueTypeFont::fromTables([&subset](const char* tag) { return table(subset, tag); });
    if (!again)
        std::abort();
    for (quint16 glyph : glyphs) {
        if (glyph >= font->glyphCount())
            continue;
        if (glyph >= renumbered.size() || renumbered.at(glyph) >= again->glyphCount() ||
            again->advance(renumbered.at(glyph)) != font->advance(glyph))
            std::abort();
    }
    return 0;
}
