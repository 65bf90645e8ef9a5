// The font subsetter against any font file: reading the tables and cutting a subset never reads outside them, and a
// subset of a font that reads is itself a font that reads, with the glyphs it was asked for.

#include "printing/TrueTypeSubset.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(size));
    const auto font = TrueTypeFont::fromTables([&data](const char* tag) { return fontFileTable(data, tag); });
    if (!font)
        return 0;
    // Glyphs asked for: some from the font, some beyond it.
    QList<quint16> glyphs;
    for (qsizetype i = 0; i + 1 < std::min<qsizetype>(data.size(), 24); i += 2)
        glyphs.append(quint16(((quint8(data[i]) << 8) | quint8(data[i + 1])) % (font->glyphCount() + 2)));
    QList<quint16> renumbered;
    const QByteArray subset = font->subset(glyphs, &renumbered);
    const auto again = TrueTypeFont::fromTables([&subset](const char* tag) { return fontFileTable(subset, tag); });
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
