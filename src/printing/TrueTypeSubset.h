#pragma once

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

// The table `tag` of the font file `font` as its table directory gives it; empty when the directory does not name
// it or points outside the file.
QByteArray fontFileTable(const QByteArray& font, const char* tag);

// The parts of a TrueType font (one with 'glyf' outlines) that a PDF needs, and the smallest font program that
// draws a given set of its glyphs. Everything read from the tables is checked against their sizes: a damaged or
// unusual font gives no font at all, never a read past the end.
class TrueTypeFont
{
public:
    // The font made of the tables `table` gives by their four-letter tags (empty when the font has no such table),
    // or none when a table a PDF needs is missing or does not add up.
    static std::optional<TrueTypeFont> fromTables(const std::function<QByteArray(const char* tag)>& table);

    int glyphCount() const { return m_glyphCount; }
    int unitsPerEm() const { return m_unitsPerEm; }
    // In font units, y upwards: the descent is below the baseline, so negative.
    int ascent() const { return m_ascent; }
    int descent() const { return m_descent; }
    int capHeight() const { return m_capHeight; }
    int xMin() const { return m_xMin; }
    int yMin() const { return m_yMin; }
    int xMax() const { return m_xMax; }
    int yMax() const { return m_yMax; }
    // The advance of a glyph in font units; 0 for a glyph the font does not have.
    int advance(quint16 glyph) const;

    // A complete TrueType font program holding `glyphs` (and the glyphs they are built from, and glyph 0, which
    // a font must have), numbered anew from 0 in increasing order of their old numbers, without hinting. `newNumbers`,
    // when given, receives for every old number up to the largest used its new one (0 for those left out).
    QByteArray subset(const QList<quint16>& glyphs, QList<quint16>* newNumbers = nullptr) const;

private:
    TrueTypeFont() = default;
    // The bytes of a glyph's outline, empty for a blank glyph (a space) or one the font does not have.
    QByteArray glyphData(quint16 glyph) const;

    QByteArray m_head;
    QByteArray m_hhea;
    QByteArray m_maxp;
    QByteArray m_hmtx;
    QByteArray m_loca;
    QByteArray m_glyf;
    int m_glyphCount = 0;
    int m_metricsCount = 0;
    bool m_longOffsets = false;
    int m_unitsPerEm = 0;
    int m_ascent = 0;
    int m_descent = 0;
    int m_capHeight = 0;
    int m_xMin = 0;
    int m_yMin = 0;
    int m_xMax = 0;
    int m_yMax = 0;
};
