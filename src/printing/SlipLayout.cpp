#include "SlipLayout.h"

#include "ExchangeDetails.h"
#include "Printer.h"

#include <QHash>

#include <algorithm>

namespace
{

constexpr float TwipsPerPoint = 20;
// Below this no printer's text can be read; a text that would need less is wrapped over more lines instead.
constexpr float SmallestSize = 5;
constexpr int Columns = 2;
constexpr int Rows = SlipsPerPage / Columns;

const QString FoldingNote = QStringLiteral("Fold the top half back along the dotted line, then fold in half with the "
                                           "name in front.");
const QString CuttingNote = QStringLiteral("Cut along the dashed lines. ") + FoldingNote;

QString frontText(const ResultPair& pair)
{
    return QStringLiteral("For ") + pair.giver;
}

QString messageText(const ResultPair& pair)
{
    return pair.giver + QStringLiteral(", you are giving a gift to:");
}

struct Box {
    float x;
    float y;
    float w;
    float h;

    float right() const { return x + w; }
    float bottom() const { return y + h; }
    float centreX() const { return x + w / 2; }
    float centreY() const { return y + h / 2; }
    Box inset(float by) const { return {x + by, y + by, w - 2 * by, h - 2 * by}; }
};

// A text to set in a panel, at the size it would like: the fitting may make it smaller, never larger.
struct Text {
    QString text;
    float size;
};

// A text set in lines of one size, with the width of each line.
struct Block {
    float size;
    float lineHeight;
    QStringList lines;
    QList<float> widths;
};

// Texts fitted into a panel, ready to print anywhere a panel of that size stands.
struct Fitted {
    QList<Block> blocks;
    float height = 0;
};

// The words of `text` in lines no wider than `width`, as wrapText describes; `measure` gives a text's width.
template <typename Measure>
QStringList wrapWords(const Measure& measure, const QString& text, float width, bool* wordsCut, QList<float>* widths)
{
    if (wordsCut)
        *wordsCut = false;
    QStringList lines;
    QString line;
    float lineWidth = 0;
    const float space = measure(QStringLiteral(" "));
    const auto finish = [&] {
        lines.append(line);
        if (widths)
            widths->append(lineWidth);
    };
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const float wordWidth = measure(word);
        if (!line.isEmpty() && lineWidth + space + wordWidth <= width) {
            line += QLatin1Char(' ') + word;
            lineWidth += space + wordWidth;
            continue;
        }
        if (!line.isEmpty())
            finish();
        line = word;
        lineWidth = wordWidth;
        if (lineWidth <= width)
            continue;
        if (wordsCut)
            *wordsCut = true;
        // A word wider than a line of its own is cut where it must be, never between the halves of a character
        // written with two code units.
        while (lineWidth > width) {
            // The longest start that fits, found by halving: a start is never narrower than a shorter one.
            qsizetype cut = 0;
            qsizetype tooLong = line.size();
            while (tooLong - cut > 1) {
                const qsizetype middle = (cut + tooLong) / 2;
                (measure(line.left(middle)) <= width ? cut : tooLong) = middle;
            }
            if (cut >= 1 && line.at(cut - 1).isHighSurrogate())
                cut = cut > 1 ? cut - 1 : cut + 1;
            else if (cut == 0)
                cut = line.at(0).isHighSurrogate() ? 2 : 1;
            // One character wider than the line stands on a line of its own.
            if (cut >= line.size())
                break;
            const QString rest = line.mid(cut);
            line.truncate(cut);
            lineWidth = measure(line);
            finish();
            line = rest;
            lineWidth = measure(line);
        }
    }
    if (!line.isEmpty())
        finish();
    return lines;
}

// Lays slips out on one printer. Slips repeat the same words (and the same details) thousands of times, so what
// has been measured once is remembered.
class SlipPainter
{
public:
    explicit SlipPainter(Printer& printer) : m_printer(printer) {}
    ~SlipPainter() { m_printer.setFontSize(0); }

    void slip(const Box& slip, const ResultPair& pair, const ExchangeDetails& details, bool foldingNote);
    void cutLines(const Box& area, int slips, float width, float height);
    void note(const QString& text, const Box& box);

private:
    float width(float size, const QString& text);
    void setSize(float size);
    Fitted fit(const QList<Text>& texts, const Box& box);
    void place(const Fitted& fitted, const Box& box, bool turned, const Box& turnAbout = {});

    Printer& m_printer;
    float m_size = -1;
    QHash<float, QHash<QString, float>> m_widths;
    // The details fitted into the panel size they were last fitted to.
    float m_detailsW = -1;
    float m_detailsH = -1;
    Fitted m_details;
};

void SlipPainter::setSize(float size)
{
    if (size != m_size) {
        m_printer.setFontSize(size);
        m_size = size;
    }
}

float SlipPainter::width(float size, const QString& text)
{
    QHash<QString, float>& known = m_widths[size];
    const auto found = known.constFind(text);
    if (found != known.constEnd())
        return *found;
    setSize(size);
    const float measured = m_printer.textWidth(text);
    // Names come and go; only so many are kept.
    if (known.size() > 4096)
        known.clear();
    known.insert(text, measured);
    return measured;
}

// Sets the texts in lines as wide as `box`, shrinking all of them alike until together (with a gap of half a line
// after each) they fit its height without cutting a word, or until the smallest of them reaches SmallestSize.
Fitted SlipPainter::fit(const QList<Text>& texts, const Box& box)
{
    float smallest = 0;
    for (const Text& text : texts)
        smallest = smallest == 0 ? text.size : std::min(smallest, text.size);
    float scale = 1;
    for (;;) {
        Fitted fitted;
        bool wordsCut = false;
        for (const Text& text : texts) {
            const float size = std::max(text.size * scale, std::min(text.size, SmallestSize));
            setSize(size);
            Block block{size, m_printer.textHeight(QStringLiteral("X")), {}, {}};
            bool cut = false;
            block.lines = wrapWords([this, size](const QString& part) { return width(size, part); }, text.text, box.w,
                                    &cut, &block.widths);
            wordsCut = wordsCut || cut;
            fitted.height += block.lineHeight * (float(block.lines.size()) + 0.5f);
            fitted.blocks.append(block);
        }
        if (!fitted.blocks.isEmpty())
            fitted.height -= fitted.blocks.constLast().lineHeight * 0.5f;
        if ((fitted.height <= box.h && !wordsCut) || smallest * scale <= SmallestSize)
            return fitted;
        scale *= 0.85f;
    }
}

// Prints the blocks centred in `box`, upright or turned half a turn about `turnAbout`. What does not fit even at
// the smallest size is left out rather than let run into the next panel or the next giver's slip.
void SlipPainter::place(const Fitted& fitted, const Box& box, bool turned, const Box& turnAbout)
{
    float top = fitted.height <= box.h ? box.centreY() - fitted.height / 2 : box.y;
    for (const Block& block : fitted.blocks) {
        setSize(block.size);
        for (qsizetype i = 0; i < block.lines.size(); ++i) {
            if (top + block.lineHeight > box.bottom() + 0.01f)
                return;
            const float left = box.centreX() - block.widths.at(i) / 2;
            if (turned) {
                m_printer.printTurned(2 * turnAbout.centreX() - left, 2 * turnAbout.centreY() - top, block.lines.at(i));
            } else {
                m_printer.setCurrentX(left);
                m_printer.setCurrentY(top);
                m_printer.print(block.lines.at(i));
            }
            top += block.lineHeight;
        }
        top += block.lineHeight * 0.5f;
    }
}

void SlipPainter::note(const QString& text, const Box& box)
{
    place(fit({{text, std::min(box.h / TwipsPerPoint * 0.8f, 9.0f)}}, box), box, false);
}

void SlipPainter::slip(const Box& slip, const ResultPair& pair, const ExchangeDetails& details, bool foldingNote)
{
    // Sizes follow the slip, so a slip on a page of its own reads as well as one of eight; the caps keep a large
    // slip from shouting.
    const float panel = slip.h / 2 / TwipsPerPoint;
    const float padding = std::min(slip.w, slip.h) * 0.04f;
    const auto size = [panel](float share, float cap) { return std::min(panel * share, cap); };
    const float halfW = slip.w / 2;
    const float halfH = slip.h / 2;
    const float midX = slip.centreX();
    const float midY = slip.centreY();

    const Box front = Box{slip.x, midY, halfW, halfH}.inset(padding);
    place(fit({{frontText(pair), size(0.26f, 60)}}, front), front, false);
    if (foldingNote) {
        const Box back = Box{midX, midY, halfW, halfH}.inset(padding);
        place(fit({{FoldingNote, size(0.055f, 9)}}, back), back, false);
    }

    // The inside opens like a card: the message on its left page, the details on its right. Laid out the right way
    // up, then turned about the middle of the upper half, which puts the left page on the right of the sheet.
    const Box inside{slip.x, slip.y, slip.w, halfH};
    const Box message = Box{slip.x, slip.y, halfW, halfH}.inset(padding);
    place(fit({{messageText(pair), size(0.1f, 18)}, {pair.recipient, size(0.2f, 40)}}, message), message, true, inside);
    const Box right = Box{midX, slip.y, halfW, halfH}.inset(padding);
    if (right.w != m_detailsW || right.h != m_detailsH) {
        QList<Text> lines;
        for (const QString& line : details.slipLines())
            lines.append({line, size(0.08f, 14)});
        m_details = lines.isEmpty() ? Fitted{} : fit(lines, right);
        m_detailsW = right.w;
        m_detailsH = right.h;
    }
    place(m_details, right, true, inside);
}

// The dashed lines to cut along and the dotted folds of the first `slips` places of a page, each line drawn once
// along the whole run of places it borders.
void SlipPainter::cutLines(const Box& area, int slips, float width, float height)
{
    const int rows = (slips + Columns - 1) / Columns;
    // How many places are taken in a row, and how many rows in a column.
    const auto across = [slips](int row) { return std::clamp(slips - row * Columns, 0, Columns); };
    const auto down = [slips](int column) { return (slips - column + Columns - 1) / Columns; };

    m_printer.setLineStyle(Printer::LineStyle::Dashed);
    for (int row = 0; row <= rows; ++row) {
        const int span = std::max(row > 0 ? across(row - 1) : 0, across(row));
        const float y = area.y + float(row) * height;
        if (span > 0)
            m_printer.line(area.x, y, area.x + float(span) * width, y);
    }
    for (int column = 0; column <= Columns; ++column) {
        const int span = std::max(column > 0 ? down(column - 1) : 0, column < Columns ? down(column) : 0);
        const float x = area.x + float(column) * width;
        if (span > 0)
            m_printer.line(x, area.y, x, area.y + float(span) * height);
    }
    m_printer.setLineStyle(Printer::LineStyle::Dotted);
    for (int row = 0; row < rows; ++row) {
        const float y = area.y + (float(row) + 0.5f) * height;
        m_printer.line(area.x, y, area.x + float(across(row)) * width, y);
    }
    for (int column = 0; column < Columns && column < slips; ++column) {
        const float x = area.x + (float(column) + 0.5f) * width;
        m_printer.line(x, area.y, x, area.y + float(down(column)) * height);
    }
    m_printer.setLineStyle(Printer::LineStyle::Solid);
}

} // namespace

QStringList wrapText(const Printer& printer, const QString& text, float width, bool* wordsCut)
{
    return wrapWords([&printer](const QString& part) { return printer.textWidth(part); }, text, width, wordsCut,
                     nullptr);
}

bool PrintSlips(Printer& printer, const QList<ResultPair>& pairs, const ExchangeDetails& details,
                const std::function<bool(int slipsPrinted)>& progress)
{
    SlipPainter painter(printer);
    const int count = int(pairs.size());
    const float pageWidth = printer.pageWidth();
    // How to fold goes once under each page's slips, for whoever cuts and folds them.
    const float noteHeight = std::min(printer.pageHeight() / 20, 480.0f);
    const Box area{0, 0, pageWidth, printer.pageHeight() - noteHeight};
    const float width = area.w / Columns;
    const float height = area.h / Rows;
    for (int first = 0; first < count; first += SlipsPerPage) {
        if (first > 0 && !printer.newPage())
            return false;
        const int onPage = std::min(SlipsPerPage, count - first);
        painter.cutLines(area, onPage, width, height);
        painter.note(CuttingNote, Box{0, area.bottom(), pageWidth, noteHeight}.inset(noteHeight * 0.1f));
        for (int slot = 0; slot < onPage; ++slot) {
            const int i = first + slot;
            const Box slip{float(slot % Columns) * width, float(slot / Columns) * height, width, height};
            painter.slip(slip, pairs.at(i), details, false);
            if (progress && (i + 1) % 64 == 0 && !progress(i + 1))
                return false;
        }
    }
    return !progress || progress(count);
}

QStringList slipTexts(const QList<ResultPair>& pairs, const ExchangeDetails& details)
{
    QStringList texts = details.slipLines();
    texts << FoldingNote << CuttingNote;
    for (const ResultPair& pair : pairs)
        texts << frontText(pair) << messageText(pair) << pair.recipient;
    return texts;
}

void PrintSlipPage(Printer& printer, const ResultPair& pair, const ExchangeDetails& details)
{
    SlipPainter painter(printer);
    const Box page{0, 0, printer.pageWidth(), printer.pageHeight()};
    printer.setLineStyle(Printer::LineStyle::Dotted);
    printer.line(page.x, page.centreY(), page.right(), page.centreY());
    printer.line(page.centreX(), page.y, page.centreX(), page.bottom());
    printer.setLineStyle(Printer::LineStyle::Solid);
    painter.slip(page, pair, details, true);
}
