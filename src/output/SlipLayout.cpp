#include "SlipLayout.h"

#include "ExchangeDetails.h"
#include "Printer.h"

#include <algorithm>

namespace
{

constexpr float TwipsPerPoint = 20;
// Below this no printer's text can be read; a text that would need less is wrapped over more lines instead.
constexpr float SmallestSize = 5;
constexpr int Columns = 2;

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

// A text set in lines of one size.
struct Block {
    float size;
    float lineHeight;
    QStringList lines;
};

// Sets the texts in lines as wide as `box`, shrinking all of them alike until together (with a gap of half a line
// after each) they fit its height without cutting a word, or until the smallest of them reaches SmallestSize.
QList<Block> fit(Printer& printer, const QList<Text>& texts, const Box& box, float* height)
{
    float smallest = 0;
    for (const Text& text : texts)
        smallest = smallest == 0 ? text.size : std::min(smallest, text.size);
    float scale = 1;
    QList<Block> blocks;
    for (;;) {
        blocks.clear();
        *height = 0;
        bool wordsCut = false;
        for (const Text& text : texts) {
            const float size = std::max(text.size * scale, std::min(text.size, SmallestSize));
            printer.setFontSize(size);
            bool cut = false;
            Block block{size, printer.textHeight(QStringLiteral("X")), wrapText(printer, text.text, box.w, &cut)};
            wordsCut = wordsCut || cut;
            *height += block.lineHeight * (float(block.lines.size()) + 0.5f);
            blocks.append(block);
        }
        if (!blocks.isEmpty())
            *height -= blocks.constLast().lineHeight * 0.5f;
        if ((*height <= box.h && !wordsCut) || smallest * scale <= SmallestSize)
            return blocks;
        scale *= 0.85f;
    }
}

// Prints the blocks centred in `box`, upright or turned half a turn about `turnAbout`. What does not fit even at
// the smallest size is left out rather than let run into the next panel or the next giver's slip.
void place(Printer& printer, const QList<Block>& blocks, float height, const Box& box, bool turned,
           const Box& turnAbout)
{
    float top = height <= box.h ? box.centreY() - height / 2 : box.y;
    for (const Block& block : blocks) {
        printer.setFontSize(block.size);
        for (const QString& line : block.lines) {
            if (top + block.lineHeight > box.bottom() + 0.01f)
                return;
            const float left = box.centreX() - printer.textWidth(line) / 2;
            if (turned) {
                printer.printTurned(2 * turnAbout.centreX() - left, 2 * turnAbout.centreY() - top, line);
            } else {
                printer.setCurrentX(left);
                printer.setCurrentY(top);
                printer.print(line);
            }
            top += block.lineHeight;
        }
        top += block.lineHeight * 0.5f;
    }
}

void placeFitted(Printer& printer, const QList<Text>& texts, const Box& box, bool turned = false,
                 const Box& turnAbout = {})
{
    float height = 0;
    const QList<Block> blocks = fit(printer, texts, box, &height);
    place(printer, blocks, height, box, turned, turnAbout);
}

void printSlip(Printer& printer, const Box& slip, const ResultPair& pair, const ExchangeDetails& details)
{
    const float midX = slip.centreX();
    const float midY = slip.centreY();
    printer.setLineStyle(Printer::LineStyle::Dotted);
    printer.line(slip.x, midY, slip.right(), midY);
    printer.line(midX, slip.y, midX, slip.bottom());
    printer.setLineStyle(Printer::LineStyle::Solid);

    // Sizes follow the slip, so a slip on a page of its own reads as well as one of eight; the caps keep a large
    // slip from shouting.
    const float panel = slip.h / 2 / TwipsPerPoint;
    const float padding = std::min(slip.w, slip.h) * 0.04f;
    const auto size = [panel](float share, float cap) { return std::min(panel * share, cap); };
    const float halfW = slip.w / 2;
    const float halfH = slip.h / 2;

    placeFitted(printer, {{QStringLiteral("For ") + pair.giver, size(0.26f, 60)}},
                Box{slip.x, midY, halfW, halfH}.inset(padding));
    placeFitted(printer,
                {{QStringLiteral("Fold the top half back along the dotted line, then fold in half with the name in "
                                 "front."),
                  size(0.055f, 9)}},
                Box{midX, midY, halfW, halfH}.inset(padding));

    // The inside opens like a card: the message on its left page, the details on its right. Laid out the right way
    // up, then turned about the middle of the upper half, which puts the left page on the right of the sheet.
    const Box inside{slip.x, slip.y, slip.w, halfH};
    placeFitted(printer,
                {{pair.giver + QStringLiteral(", you are giving a gift to:"), size(0.1f, 18)},
                 {pair.recipient, size(0.2f, 40)}},
                Box{slip.x, slip.y, halfW, halfH}.inset(padding), true, inside);
    QList<Text> lines;
    for (const QString& line : details.slipLines())
        lines.append({line, size(0.08f, 14)});
    if (!lines.isEmpty())
        placeFitted(printer, lines, Box{midX, slip.y, halfW, halfH}.inset(padding), true, inside);
    printer.setFontSize(0);
}

} // namespace

QStringList wrapText(const Printer& printer, const QString& text, float width, bool* wordsCut)
{
    if (wordsCut)
        *wordsCut = false;
    QStringList lines;
    QString line;
    const auto fits = [&printer, width](const QString& candidate) { return printer.textWidth(candidate) <= width; };
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (fits(joined)) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            lines.append(line);
        line = word;
        if (wordsCut && !fits(line))
            *wordsCut = true;
        // A word wider than a line of its own is cut where it must be, never between the halves of a character
        // written with two code units.
        while (!fits(line)) {
            // The longest start that fits, found by halving: a start is never narrower than a shorter one.
            qsizetype cut = 1;
            qsizetype tooLong = line.size();
            while (tooLong - cut > 1) {
                const qsizetype middle = (cut + tooLong) / 2;
                (fits(line.left(middle)) ? cut : tooLong) = middle;
            }
            if (cut == 1 && !fits(line.left(1)))
                cut = 0;
            if (cut >= 1 && line.at(cut - 1).isHighSurrogate())
                cut = cut > 1 ? cut - 1 : cut + 1;
            else if (cut == 0 && line.at(0).isHighSurrogate())
                cut = 2;
            else if (cut == 0)
                cut = 1;
            // One character wider than the line stands on a line of its own.
            if (cut >= line.size())
                break;
            lines.append(line.left(cut));
            line = line.mid(cut);
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

bool PrintSlips(Printer& printer, const QList<ResultPair>& pairs, const ExchangeDetails& details,
                const std::function<bool(int slipsPrinted)>& progress)
{
    const int count = int(pairs.size());
    const float width = printer.pageWidth() / Columns;
    const float height = printer.pageHeight() / (SlipsPerPage / Columns);
    for (int i = 0; i < count; ++i) {
        const int slot = i % SlipsPerPage;
        if (slot == 0 && i > 0 && !printer.newPage())
            return false;
        const int onPage = std::min(SlipsPerPage, count - (i - slot));
        const Box slip{float(slot % Columns) * width, float(slot / Columns) * height, width, height};

        // Each slip draws its top and left edges; the right and lower ones only where no slip follows that would.
        printer.setLineStyle(Printer::LineStyle::Dashed);
        printer.line(slip.x, slip.y, slip.right(), slip.y);
        printer.line(slip.x, slip.y, slip.x, slip.bottom());
        if (slot % Columns == Columns - 1 || slot + 1 >= onPage)
            printer.line(slip.right(), slip.y, slip.right(), slip.bottom());
        if (slot + Columns >= onPage)
            printer.line(slip.x, slip.bottom(), slip.right(), slip.bottom());
        printer.setLineStyle(Printer::LineStyle::Solid);

        printSlip(printer, slip, pairs.at(i), details);
        if (progress && (i + 1) % 64 == 0 && !progress(i + 1))
            return false;
    }
    return !progress || progress(count);
}

void PrintSlipPage(Printer& printer, const ResultPair& pair, const ExchangeDetails& details)
{
    printSlip(printer, Box{0, 0, printer.pageWidth(), printer.pageHeight()}, pair, details);
}
