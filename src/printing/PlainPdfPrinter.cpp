#include "PlainPdfPrinter.h"

#include "PaintPrinter.h"
#include "TrueTypeSubset.h"
#include "files/TextFiles.h"

#include <QGuiApplication>
#include <QHash>
#include <QPrinter>
#include <QRawFont>

#include <charconv>
#include <map>
#include <vector>

// The application's font as a PDF uses it: its TrueType program, and which glyph stands for each character.
class PdfFont
{
public:
    // The application's font, or null when it has no TrueType outlines to embed. Looked up once per font.
    static PdfFont* application();

    // The glyph `c` is drawn with, or 0 when this font cannot draw it on its own: a character missing from the
    // font, or one that a text layout would join to its neighbours, combine with them, or write right to left.
    quint16 glyph(char16_t c) const { return m_glyphs[c]; }

    PdfFont(TrueTypeFont&& program, std::vector<quint16>&& glyphs, const QByteArray& name, float defaultSize)
        : program(std::move(program)), name(name), defaultSize(defaultSize), m_glyphs(std::move(glyphs))
    {
    }

    const TrueTypeFont program;
    const QByteArray name;
    const float defaultSize;

private:
    // The glyph of every character of the Basic Multilingual Plane, found all at once when the font is first used:
    // nothing of Qt's font machinery is held on to.
    const std::vector<quint16> m_glyphs;
};

namespace
{

// Object numbers of the parts every document has; pages follow them.
enum Object {
    Catalog = 1,
    Pages,
    Info,
    Resources,
    Font,
    CidFont,
    ToUnicode,
    Descriptor,
    CidToGid,
    FontFile,
    FirstPage
};

constexpr float TwipsPerPoint = 20;

// Letters that a text layout sets one glyph per character, left to right, whatever stands beside them.
bool standsAlone(char16_t c)
{
    const QChar ch(c);
    if (c < 0x20 || ch.isSurrogate())
        return false;
    switch (ch.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
        break;
    default:
        return false;
    }
    switch (ch.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirON:
    case QChar::DirWS:
        break;
    default:
        return false;
    }
    switch (ch.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return false;
    default:
        return true;
    }
}

void appendNumber(QByteArray& out, double value)
{
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (error != std::errc()) {
        out += '0';
        return;
    }
    // Trailing zeros say nothing; "-0" and "0" are the same place.
    while (end > buffer && end[-1] == '0')
        --end;
    if (end > buffer && end[-1] == '.')
        --end;
    if (end == buffer || (end - buffer == 2 && buffer[0] == '-' && buffer[1] == '0'))
        out += '0';
    else
        out.append(buffer, end - buffer);
    out += ' ';
}

void appendHex16(QByteArray& out, quint16 value)
{
    static const char digits[] = "0123456789ABCDEF";
    out += digits[value >> 12];
    out += digits[(value >> 8) & 15];
    out += digits[(value >> 4) & 15];
    out += digits[value & 15];
}

// A text string in UTF-16 with its byte order mark, as the document's title is written.
QByteArray textString(const QString& text)
{
    QByteArray out = "<FEFF";
    for (QChar c : text)
        appendHex16(out, c.unicode());
    return out + '>';
}

// `data` compressed for a stream's FlateDecode filter: qCompress's zlib stream without the length it puts first.
QByteArray deflated(const QByteArray& data)
{
    return qCompress(data, 6).mid(4);
}

} // namespace

PdfFont* PdfFont::application()
{
    static std::map<QString, std::unique_ptr<PdfFont>> fonts;
    const QFont font = QGuiApplication::font();
    const QString key = font.key();
    if (const auto known = fonts.find(key); known != fonts.end())
        return known->second.get();
    std::unique_ptr<PdfFont>& found = fonts[key];
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return nullptr;
    std::optional<TrueTypeFont> program =
        TrueTypeFont::fromTables([&raw](const char* tag) { return raw.fontTable(tag); });
    if (!program)
        return nullptr;

    // Every character at once, each standing for itself: surrogates, which only pair up, are asked as blanks.
    QString all(0x10000, QChar(u' '));
    for (int c = 0; c < 0x10000; ++c) {
        if (!QChar::isSurrogate(char32_t(c)))
            all[c] = QChar(char16_t(c));
    }
    std::vector<quint32> indexes(all.size());
    int count = int(indexes.size());
    if (!raw.glyphIndexesForChars(all.constData(), int(all.size()), indexes.data(), &count) || count != all.size())
        return nullptr;
    std::vector<quint16> glyphs(all.size(), 0);
    for (int c = 0; c < 0x10000; ++c) {
        if (standsAlone(char16_t(c)) && indexes[c] < quint32(program->glyphCount()))
            glyphs[c] = quint16(indexes[c]);
    }

    // A PostScript name is letters and digits only.
    QByteArray name;
    for (QChar c : raw.familyName() + raw.styleName()) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            name += char(c.unicode());
    }
    const float size = font.pointSizeF() > 0 ? float(font.pointSizeF()) : float(font.pixelSize()) * 0.75f;
    found = std::make_unique<PdfFont>(std::move(*program), std::move(glyphs),
                                      name.isEmpty() ? QByteArray("Font") : name, size);
    return found.get();
}

PlainPdfPrinter::PlainPdfPrinter(PdfFont& font, const QPageLayout& layout, const QString& title, const QString& path)
    : m_font(font), m_paper(layout.fullRect(QPageLayout::Point)), m_printable(layout.paintRect(QPageLayout::Point)),
      m_title(title), m_path(path), m_defaultSize(font.defaultSize), m_size(font.defaultSize)
{
}

PlainPdfPrinter::~PlainPdfPrinter() = default;

std::unique_ptr<PlainPdfPrinter> PlainPdfPrinter::create(const QPageLayout& layout, const QString& title,
                                                         const QStringList& texts, const QString& path)
{
    PdfFont* font = PdfFont::application();
    if (!font || !layout.isValid() || font->glyph(u' ') == 0)
        return nullptr;
    for (const QString& text : texts) {
        for (QChar c : text) {
            if (c != u' ' && font->glyph(c.unicode()) == 0)
                return nullptr;
        }
    }
    return std::unique_ptr<PlainPdfPrinter>(new PlainPdfPrinter(*font, layout, title, path));
}

bool PlainPdfPrinter::startDoc()
{
    m_error.clear();
    // A file that cannot be written is better found out before the work than after it.
    if (!m_path.isEmpty() && !fileCanBeSaved(m_path, &m_error))
        return false;
    m_document = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    m_offsets.fill(0, FirstPage);
    m_pages.clear();
    m_content.clear();
    m_used.fill(0, m_font.program.glyphCount());
    m_pageSize = -1;
    m_pageLine = -1;
    m_started = true;
    m_finished = false;
    setCurrentX(0);
    setCurrentY(0);
    return true;
}

float PlainPdfPrinter::textWidth(const QString& text) const
{
    int units = 0;
    for (QChar c : text)
        units += m_font.program.advance(m_font.glyph(c.unicode()));
    return twips(units);
}

float PlainPdfPrinter::textHeight(const QString&) const
{
    return lineHeight();
}

float PlainPdfPrinter::lineHeight() const
{
    return twips(m_font.program.ascent() - m_font.program.descent());
}

float PlainPdfPrinter::pageHeight() const
{
    return float(m_printable.height()) * TwipsPerPoint;
}

float PlainPdfPrinter::pageWidth() const
{
    return float(m_printable.width()) * TwipsPerPoint;
}

void PlainPdfPrinter::appendPoint(float x, float y)
{
    appendNumber(m_content, m_printable.left() + x / TwipsPerPoint);
    appendNumber(m_content, m_paper.height() - m_printable.top() - y / TwipsPerPoint);
}

void PlainPdfPrinter::appendText(const QString& text, bool turned, float x, float baseline)
{
    m_content += "BT\n";
    if (m_size != m_pageSize) {
        m_content += "/F1 ";
        appendNumber(m_content, m_size);
        m_content += "Tf\n";
        m_pageSize = m_size;
    }
    m_content += turned ? "-1 0 0 -1 " : "1 0 0 1 ";
    appendPoint(x, baseline);
    m_content += "Tm\n(";
    for (QChar c : text) {
        const quint16 glyph = m_font.glyph(c.unicode());
        if (!m_used[glyph])
            m_used[glyph] = c.unicode();
        for (const char byte : {char(glyph >> 8), char(glyph)}) {
            if (byte == '(' || byte == ')' || byte == '\\')
                m_content += '\\';
            if (byte == '\r')
                m_content += "\\r";
            else
                m_content += byte;
        }
    }
    m_content += ") Tj\nET\n";
}

float PlainPdfPrinter::twips(int fontUnits) const
{
    return float(fontUnits) * m_size / float(m_font.program.unitsPerEm()) * TwipsPerPoint;
}

void PlainPdfPrinter::drawText(float x, float y, const QString& text)
{
    appendText(text, false, x, y + twips(m_font.program.ascent()));
}

void PlainPdfPrinter::printTurned(float x, float y, const QString& text)
{
    appendText(text, true, x, y - twips(m_font.program.ascent()));
}

void PlainPdfPrinter::setFontSize(float points)
{
    m_size = points > 0 ? points : m_defaultSize;
}

void PlainPdfPrinter::setLineStyle(LineStyle style)
{
    m_lineStyle = style;
}

void PlainPdfPrinter::line(float x1, float y1, float x2, float y2)
{
    if (int(m_lineStyle) != m_pageLine) {
        // A plain line is as thin as the printer draws; cut lines and folds are drawn a little wider, with dashes
        // and dots in proportion, so that they can be seen and followed.
        switch (m_lineStyle) {
        case LineStyle::Solid:
            m_content += "0.06 w [] 0 d 0 J\n";
            break;
        case LineStyle::Dashed:
            m_content += "0.6 w [4.8 3] 0 d 0 J\n";
            break;
        case LineStyle::Dotted:
            m_content += "0.6 w [0.3 2.4] 0 d 1 J\n";
            break;
        }
        m_pageLine = int(m_lineStyle);
    }
    appendPoint(x1, y1);
    m_content += "m ";
    appendPoint(x2, y2);
    m_content += "l S\n";
}

void PlainPdfPrinter::rectangle(float x1, float y1, float x2, float y2)
{
    line(x1, y1, x2, y1);
    line(x2, y1, x2, y2);
    line(x2, y2, x1, y2);
    line(x1, y2, x1, y1);
}

void PlainPdfPrinter::endPage()
{
    const int content = int(m_offsets.size());
    m_offsets.append(m_document.size());
    const QByteArray stream = deflated(m_content);
    m_document += QByteArray::number(content) + " 0 obj\n<< /Length " + QByteArray::number(stream.size()) +
                  " /Filter /FlateDecode >>\nstream\n" + stream + "\nendstream\nendobj\n";
    const int page = int(m_offsets.size());
    m_offsets.append(m_document.size());
    m_document += QByteArray::number(page) + " 0 obj\n<< /Type /Page /Parent 2 0 R /Resources 4 0 R /Contents " +
                  QByteArray::number(content) + " 0 R >>\nendobj\n";
    m_pages.append(page);
    m_content.clear();
    m_pageSize = -1;
    m_pageLine = -1;
}

bool PlainPdfPrinter::startPage()
{
    endPage();
    return true;
}

bool PlainPdfPrinter::finishDoc()
{
    if (!m_started)
        return false;
    if (m_finished)
        return true;
    endPage();
    const auto object = [this](int number, const QByteArray& body) {
        m_offsets[number] = m_document.size();
        m_document += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    };
    const auto stream = [&object](int number, const QByteArray& data, const QByteArray& extra = {}) {
        const QByteArray packed = deflated(data);
        object(number, "<< /Length " + QByteArray::number(packed.size()) + " /Filter /FlateDecode" + extra +
                           " >>\nstream\n" + packed + "\nendstream");
    };
    const auto ref = [](int number) { return QByteArray::number(number) + " 0 R"; };

    object(Catalog, "<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    for (int page : m_pages)
        kids += ref(page) + ' ';
    QByteArray box = "[0 0 ";
    appendNumber(box, m_paper.width());
    appendNumber(box, m_paper.height());
    box.chop(1);
    box += ']';
    object(Pages, "<< /Type /Pages /MediaBox " + box + " /Kids [" + kids + "] /Count " +
                      QByteArray::number(m_pages.size()) + " >>");
    object(Info, "<< /Title " + textString(m_title) + " /Creator (Tinselpick) /Producer (Tinselpick) >>");
    object(Resources, "<< /Font << /F1 " + ref(Font) + " >> /ProcSet [/PDF /Text] >>");

    // The glyphs used, under their numbers in the whole font; the subset numbers them anew.
    QList<quint16> glyphs;
    for (qsizetype glyph = 0; glyph < m_used.size(); ++glyph) {
        if (m_used.at(glyph))
            glyphs.append(quint16(glyph));
    }
    QList<quint16> renumbered;
    const QByteArray program = m_font.program.subset(glyphs, &renumbered);
    // A subset's name starts with six capitals of its own, so that no reader takes it for the whole font.
    QByteArray tag;
    for (size_t hash = qHash(glyphs, qHash(m_font.name)); tag.size() < 6; hash /= 26)
        tag += char('A' + hash % 26);
    const QByteArray name = '/' + tag + '+' + m_font.name;
    const auto scaled = [this](int units) { return QByteArray::number(units * 1000 / m_font.program.unitsPerEm()); };

    object(Font, "<< /Type /Font /Subtype /Type0 /BaseFont " + name + " /Encoding /Identity-H /DescendantFonts [" +
                     ref(CidFont) + "] /ToUnicode " + ref(ToUnicode) + " >>");
    QByteArray widths;
    for (quint16 glyph : glyphs)
        widths += QByteArray::number(glyph) + " [" + scaled(m_font.program.advance(glyph)) + "] ";
    object(CidFont, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
                        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                        ref(Descriptor) + " /DW 0 /W [" + widths + "] /CIDToGIDMap " + ref(CidToGid) + " >>");
    object(Descriptor, "<< /Type /FontDescriptor /FontName " + name + " /Flags 32 /FontBBox [" +
                           scaled(m_font.program.xMin()) + ' ' + scaled(m_font.program.yMin()) + ' ' +
                           scaled(m_font.program.xMax()) + ' ' + scaled(m_font.program.yMax()) +
                           "] /ItalicAngle 0 /Ascent " + scaled(m_font.program.ascent()) + " /Descent " +
                           scaled(m_font.program.descent()) + " /CapHeight " + scaled(m_font.program.capHeight()) +
                           " /StemV 80 /FontFile2 " + ref(FontFile) + " >>");
    // Text is written in the whole font's glyph numbers; this map takes each to its number in the subset.
    QByteArray map;
    map.reserve(2 * renumbered.size());
    for (quint16 glyph : renumbered) {
        map += char(glyph >> 8);
        map += char(glyph);
    }
    stream(CidToGid, map);
    stream(FontFile, program, " /Length1 " + QByteArray::number(program.size()));

    // Which character each glyph stands for, so that the text can be searched and copied; a map's section holds at
    // most 100 entries.
    QByteArray unicode = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                         "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                         "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                         "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    for (qsizetype first = 0; first < glyphs.size(); first += 100) {
        const qsizetype count = std::min<qsizetype>(100, glyphs.size() - first);
        unicode += QByteArray::number(count) + " beginbfchar\n";
        for (qsizetype i = first; i < first + count; ++i) {
            unicode += '<';
            appendHex16(unicode, glyphs.at(i));
            unicode += "> <";
            appendHex16(unicode, m_used.at(glyphs.at(i)));
            unicode += ">\n";
        }
        unicode += "endbfchar\n";
    }
    unicode += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    stream(ToUnicode, unicode);

    const qsizetype table = m_document.size();
    m_document += "xref\n0 " + QByteArray::number(m_offsets.size()) + "\n0000000000 65535 f \n";
    for (qsizetype i = 1; i < m_offsets.size(); ++i)
        m_document += QByteArray::number(m_offsets.at(i)).rightJustified(10, '0') + " 00000 n \n";
    m_document += "trailer\n<< /Size " + QByteArray::number(m_offsets.size()) + " /Root 1 0 R /Info 3 0 R >>\n" +
                  "startxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    m_finished = true;
    return true;
}

bool PlainPdfPrinter::endDoc()
{
    if (!finishDoc()) {
        m_error = QStringLiteral("The document could not be finished.");
        return false;
    }
    m_started = false;
    if (m_path.isEmpty())
        return true;
    // The same checked writer as every other file: a full disk never leaves a short PDF in place of an earlier one.
    return saveWholeFile(m_path, m_document, &m_error);
}

void PlainPdfPrinter::abortDoc()
{
    m_started = false;
    m_finished = false;
    m_document.clear();
    m_content.clear();
}

std::unique_ptr<Printer> pdfFilePrinter(const QString& path, const QStringList& texts)
{
    if (!texts.isEmpty()) {
        const QPrinter pdfPrinter(QPrinter::HighResolution);
        if (auto plain =
                PlainPdfPrinter::create(pdfPrinter.pageLayout(), QStringLiteral("Tinselpick Results"), texts, path))
            return plain;
    }
    return PaintPrinter::pdfFile(path);
}
