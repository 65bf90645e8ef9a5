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
// Space after each block of text, in lines of it: roomy while the texts fit, tight when they would not otherwise.
constexpr float RoomyGap = 0.5f;
constexpr float TightGap = 0.15f;
const QString Ellipsis = QStringLiteral("\u2026");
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
    // Space after each block, in its lines.
    float gap = RoomyGap;
    // Something had to be shortened with an ellipsis to fit.
    bool elided = false;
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

    // `wishes` are the lines of the recipient's wishes, printed above the details; none for most slips.
    void slip(const Box& slip, const ResultPair& pair, const ExchangeDetails& details, bool foldingNote,
              const QStringList& wishes = {});
    // Lays out the inside's message and the front of a slip the size of `slip` without printing them: whether a
    // name had to be shortened.
    bool namesCut(const Box& slip, const ResultPair& pair);
    // Whether every detail line fits the details panel of a slip the size of `slip`.
    bool detailsFit(const Box& slip, const ExchangeDetails& details, const QStringList& wishes = {});
    // A giver's slip to be read on a screen: upright on one page, the giver's name, the recipient and the details
    // one under the other.
    void screen(const Box& page, const ResultPair& pair, const ExchangeDetails& details,
                const QStringList& wishes = {});
    bool screenNamesCut(const Box& page, const ResultPair& pair);
    bool screenDetailsFit(const Box& page, const ExchangeDetails& details, const QStringList& wishes = {});
    void cutLines(const Box& area, int slips, float width, float height);
    void note(const QString& text, const Box& box);

private:
    float width(float size, const QString& text);
    void setSize(float size);
    Fitted fit(const QList<Text>& texts, const Box& box);
    Fitted setAt(const QList<Text>& texts, float width, float scale, float gap, bool* wordsCut);
    // `head` shortened at its end to the most that, followed by an ellipsis and `tail`, fits `box` at the smallest
    // size (or at `size`, when smaller).
    Fitted elide(const QString& head, const QString& tail, float size, const Box& box);
    // The giver's message and the recipient in the inside's panel: the recipient is the one thing a slip must show,
    // so where both cannot fit the giver's name gives way first, and an overlong recipient ends in an ellipsis.
    Fitted fitMessage(const ResultPair& pair, float messageSize, float recipientSize, const Box& box);
    Fitted fitFront(const ResultPair& pair, float size, const Box& box);
    // The panels of a slip and the sizes their texts would like.
    struct Panels {
        Box front, back, inside, message, details;
        float frontSize, noteSize, messageSize, recipientSize, detailsSize;
    };
    static Panels panelsOf(const Box& slip);
    // The same for a page read on a screen: the front is the heading, the message and the recipient the middle,
    // the details the rest; nothing is turned.
    static Panels screenPanelsOf(const Box& page);
    Fitted fitDetails(const ExchangeDetails& details, const Panels& panels, const QStringList& wishes);
    // Whether a name had to be shortened, or every detail line fits, in the panels of a slip or a page.
    bool namesCutIn(const Panels& panels, const ResultPair& pair);
    bool detailsFitIn(const Panels& panels, const ExchangeDetails& details, const QStringList& wishes);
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

Fitted SlipPainter::setAt(const QList<Text>& texts, float width, float scale, float gap, bool* wordsCut)
{
    Fitted fitted;
    fitted.gap = gap;
    *wordsCut = false;
    for (const Text& text : texts) {
        const float size = std::max(text.size * scale, std::min(text.size, SmallestSize));
        setSize(size);
        Block block{size, m_printer.textHeight(QStringLiteral("X")), {}, {}};
        bool cut = false;
        block.lines = wrapWords([this, size](const QString& part) { return this->width(size, part); }, text.text, width,
                                &cut, &block.widths);
        *wordsCut = *wordsCut || cut;
        fitted.height += block.lineHeight * (float(block.lines.size()) + gap);
        fitted.blocks.append(block);
    }
    if (!fitted.blocks.isEmpty())
        fitted.height -= fitted.blocks.constLast().lineHeight * gap;
    return fitted;
}

// Sets the texts in lines as wide as `box`, shrinking all of them alike until together (with a gap of half a line
// after each) they fit its height without cutting a word, or until the smallest of them reaches SmallestSize; there
// the gaps close up before anything is given up.
Fitted SlipPainter::fit(const QList<Text>& texts, const Box& box)
{
    float smallest = 0;
    for (const Text& text : texts)
        smallest = smallest == 0 ? text.size : std::min(smallest, text.size);
    float scale = 1;
    for (;;) {
        bool wordsCut = false;
        Fitted fitted = setAt(texts, box.w, scale, RoomyGap, &wordsCut);
        if (fitted.height <= box.h && !wordsCut)
            return fitted;
        if (smallest * scale <= SmallestSize) {
            if (fitted.height <= box.h || texts.size() < 2)
                return fitted;
            return setAt(texts, box.w, scale, TightGap, &wordsCut);
        }
        scale *= 0.85f;
    }
}

Fitted SlipPainter::elide(const QString& head, const QString& tail, float size, const Box& box)
{
    size = std::min(size, SmallestSize);
    const auto attempt = [&](qsizetype keep) {
        bool cut = false;
        return setAt({{head.left(keep) + Ellipsis + tail, size}}, box.w, 1, TightGap, &cut);
    };
    // The longest start that fits, found by halving: a longer start never takes fewer lines.
    qsizetype fits = 0;
    qsizetype tooLong = head.size();
    while (tooLong - fits > 1) {
        const qsizetype middle = (fits + tooLong) / 2;
        (attempt(middle).height <= box.h ? fits : tooLong) = middle;
    }
    if (fits > 0 && head.at(fits - 1).isHighSurrogate())
        --fits;
    Fitted fitted = attempt(fits);
    fitted.elided = true;
    return fitted;
}

Fitted SlipPainter::fitMessage(const ResultPair& pair, float messageSize, float recipientSize, const Box& box)
{
    Fitted whole = fit({{messageText(pair), messageSize}, {pair.recipient, recipientSize}}, box);
    if (whole.height <= box.h)
        return whole;

    // The least the message can be: the giver's first letter and the words that lead to the recipient.
    const QString lead = messageText({QString(), QString()});
    const QString first = pair.giver.left(pair.giver.size() > 1 && pair.giver.at(0).isHighSurrogate() ? 2 : 1);
    bool cut = false;
    const Fitted least =
        setAt({{first + Ellipsis + lead, std::min(messageSize, SmallestSize)}}, box.w, 1, TightGap, &cut);
    const float gap = least.blocks.constLast().lineHeight * TightGap;
    Box room{box.x, box.y, box.w, box.h - least.height - gap};
    Fitted recipient = fit({{pair.recipient, recipientSize}}, room);
    if (recipient.height > room.h)
        recipient = elide(pair.recipient, QString(), recipientSize, room);

    room = Box{box.x, box.y, box.w, box.h - recipient.height - gap};
    Fitted message = fit({{messageText(pair), messageSize}}, room);
    if (message.height > room.h)
        message = elide(pair.giver, lead, messageSize, room);

    Fitted both;
    both.gap = TightGap;
    both.elided = message.elided || recipient.elided;
    both.blocks = message.blocks + recipient.blocks;
    both.height = message.height + message.blocks.constLast().lineHeight * TightGap + recipient.height;
    return both;
}

Fitted SlipPainter::fitFront(const ResultPair& pair, float size, const Box& box)
{
    Fitted front = fit({{frontText(pair), size}}, box);
    if (front.height > box.h)
        front = elide(frontText(pair), QString(), size, box);
    return front;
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
        top += block.lineHeight * fitted.gap;
    }
}

void SlipPainter::note(const QString& text, const Box& box)
{
    place(fit({{text, std::min(box.h / TwipsPerPoint * 0.8f, 9.0f)}}, box), box, false);
}

SlipPainter::Panels SlipPainter::panelsOf(const Box& slip)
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
    // The inside opens like a card: the message on its left page, the details on its right. Laid out the right way
    // up, then turned about the middle of the upper half, which puts the left page on the right of the sheet.
    return {Box{slip.x, midY, halfW, halfH}.inset(padding),
            Box{midX, midY, halfW, halfH}.inset(padding),
            Box{slip.x, slip.y, slip.w, halfH},
            Box{slip.x, slip.y, halfW, halfH}.inset(padding),
            Box{midX, slip.y, halfW, halfH}.inset(padding),
            size(0.26f, 60),
            size(0.055f, 9),
            size(0.1f, 18),
            size(0.2f, 40),
            size(0.08f, 14)};
}

Fitted SlipPainter::fitDetails(const ExchangeDetails& details, const Panels& panels, const QStringList& wishes)
{
    const Box& right = panels.details;
    // Wishes differ from slip to slip, so a slip with wishes has its panel fitted afresh.
    if (!wishes.isEmpty()) {
        QList<Text> lines;
        for (const QStringList& part : {wishes, details.slipLines()}) {
            for (const QString& line : part)
                lines.append({line, panels.detailsSize});
        }
        return fit(lines, right);
    }
    if (right.w != m_detailsW || right.h != m_detailsH) {
        QList<Text> lines;
        for (const QString& line : details.slipLines())
            lines.append({line, panels.detailsSize});
        m_details = lines.isEmpty() ? Fitted{} : fit(lines, right);
        m_detailsW = right.w;
        m_detailsH = right.h;
    }
    return m_details;
}

SlipPainter::Panels SlipPainter::screenPanelsOf(const Box& page)
{
    const Box inner = page.inset(std::min(page.w, page.h) * 0.08f);
    const float heading = inner.h * 0.2f;
    const float middle = inner.h * 0.4f;
    const Box front{inner.x, inner.y, inner.w, heading};
    const Box message{inner.x, inner.y + heading, inner.w, middle};
    const Box details{inner.x, inner.y + heading + middle, inner.w, inner.h - heading - middle};
    return {front, {}, message, message, details, 32, 0, 20, 40, 16};
}

void SlipPainter::screen(const Box& page, const ResultPair& pair, const ExchangeDetails& details,
                         const QStringList& wishes)
{
    const Panels panels = screenPanelsOf(page);
    place(fitFront(pair, panels.frontSize, panels.front), panels.front, false);
    place(fitMessage(pair, panels.messageSize, panels.recipientSize, panels.message), panels.message, false);
    place(fitDetails(details, panels, wishes), panels.details, false);
}

bool SlipPainter::screenNamesCut(const Box& page, const ResultPair& pair)
{
    return namesCutIn(screenPanelsOf(page), pair);
}

bool SlipPainter::screenDetailsFit(const Box& page, const ExchangeDetails& details, const QStringList& wishes)
{
    return detailsFitIn(screenPanelsOf(page), details, wishes);
}

void SlipPainter::slip(const Box& slip, const ResultPair& pair, const ExchangeDetails& details, bool foldingNote,
                       const QStringList& wishes)
{
    const Panels panels = panelsOf(slip);
    place(fitFront(pair, panels.frontSize, panels.front), panels.front, false);
    if (foldingNote)
        place(fit({{FoldingNote, panels.noteSize}}, panels.back), panels.back, false);
    place(fitMessage(pair, panels.messageSize, panels.recipientSize, panels.message), panels.message, true,
          panels.inside);
    place(fitDetails(details, panels, wishes), panels.details, true, panels.inside);
}

bool SlipPainter::namesCut(const Box& slip, const ResultPair& pair)
{
    return namesCutIn(panelsOf(slip), pair);
}

bool SlipPainter::detailsFit(const Box& slip, const ExchangeDetails& details, const QStringList& wishes)
{
    return detailsFitIn(panelsOf(slip), details, wishes);
}

bool SlipPainter::namesCutIn(const Panels& panels, const ResultPair& pair)
{
    return fitFront(pair, panels.frontSize, panels.front).elided ||
           fitMessage(pair, panels.messageSize, panels.recipientSize, panels.message).elided;
}

bool SlipPainter::detailsFitIn(const Panels& panels, const ExchangeDetails& details, const QStringList& wishes)
{
    return fitDetails(details, panels, wishes).height <= panels.details.h;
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

QStringList wishesLines(const QString& recipient, const QString& wishes)
{
    QStringList lines;
    for (const QString& line : wishes.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    if (!lines.isEmpty())
        lines.first().prepend(recipient + QStringLiteral(" wishes for: "));
    return lines;
}

QStringList wrapText(const Printer& printer, const QString& text, float width, bool* wordsCut)
{
    return wrapWords([&printer](const QString& part) { return printer.textWidth(part); }, text, width, wordsCut,
                     nullptr);
}

namespace
{

// How to fold goes once under each page's slips, for whoever cuts and folds them.
float cuttingNoteHeight(const Printer& printer)
{
    return std::min(printer.pageHeight() / 20, 480.0f);
}

// The place of the first of the slips on a page: one of SlipsPerPage, or the whole page.
Box firstSlip(const Printer& printer, SlipSheet sheet)
{
    if (sheet != SlipSheet::Shared)
        return {0, 0, printer.pageWidth(), printer.pageHeight()};
    const Box area{0, 0, printer.pageWidth(), printer.pageHeight() - cuttingNoteHeight(printer)};
    return {0, 0, area.w / Columns, area.h / Rows};
}

bool mayBeTooLong(const QString& name)
{
    return name.size() > SlipNameAlwaysFits;
}

} // namespace

QStringList namesCutOnSlips(Printer& printer, const QList<ResultPair>& pairs, SlipSheet sheet)
{
    QStringList cut;
    SlipPainter painter(printer);
    const Box slip = firstSlip(printer, sheet);
    for (const ResultPair& pair : pairs) {
        if (!mayBeTooLong(pair.giver) && !mayBeTooLong(pair.recipient))
            continue;
        if (sheet == SlipSheet::Screen ? painter.screenNamesCut(slip, pair) : painter.namesCut(slip, pair))
            cut.append(pair.giver);
    }
    return cut;
}

bool detailsFitOnSlips(Printer& printer, const ExchangeDetails& details, SlipSheet sheet)
{
    SlipPainter painter(printer);
    const Box slip = firstSlip(printer, sheet);
    return sheet == SlipSheet::Screen ? painter.screenDetailsFit(slip, details) : painter.detailsFit(slip, details);
}

QStringList wishesCutOnSlips(Printer& printer, const QList<ResultPair>& pairs, const ExchangeDetails& details,
                             const RecipientWishes& wishes, SlipSheet sheet)
{
    QStringList cut;
    if (wishes.isEmpty())
        return cut;
    SlipPainter painter(printer);
    const Box slip = firstSlip(printer, sheet);
    for (const ResultPair& pair : pairs) {
        const QStringList lines = wishesLines(pair.recipient, wishes.value(pair.recipient));
        if (lines.isEmpty())
            continue;
        const bool fits = sheet == SlipSheet::Screen ? painter.screenDetailsFit(slip, details, lines)
                                                     : painter.detailsFit(slip, details, lines);
        if (!fits)
            cut.append(pair.giver);
    }
    return cut;
}

bool PrintSlips(Printer& printer, const QList<ResultPair>& pairs, const ExchangeDetails& details,
                const std::function<bool(int slipsPrinted)>& progress, SlipSheet sheet, const RecipientWishes& wishes)
{
    if (sheet != SlipSheet::Shared) {
        for (int i = 0; i < pairs.size(); ++i) {
            if (i > 0 && !printer.newPage())
                return false;
            if (sheet == SlipSheet::Screen)
                PrintScreenSlip(printer, pairs.at(i), details, wishes);
            else
                PrintSlipPage(printer, pairs.at(i), details, wishes);
            if (progress && (i + 1) % 64 == 0 && !progress(i + 1))
                return false;
        }
        return !progress || progress(int(pairs.size()));
    }
    SlipPainter painter(printer);
    const int count = int(pairs.size());
    const float pageWidth = printer.pageWidth();
    const float noteHeight = cuttingNoteHeight(printer);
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
            painter.slip(slip, pairs.at(i), details, false,
                         wishesLines(pairs.at(i).recipient, wishes.value(pairs.at(i).recipient)));
            if (progress && (i + 1) % 64 == 0 && !progress(i + 1))
                return false;
        }
    }
    return !progress || progress(count);
}

QStringList slipTexts(const QList<ResultPair>& pairs, const ExchangeDetails& details, const RecipientWishes& wishes)
{
    QStringList texts = details.slipLines();
    texts << FoldingNote << CuttingNote << Ellipsis;
    for (const ResultPair& pair : pairs) {
        texts << frontText(pair) << messageText(pair) << pair.recipient;
        texts << wishesLines(pair.recipient, wishes.value(pair.recipient));
    }
    return texts;
}

void PrintSlipPage(Printer& printer, const ResultPair& pair, const ExchangeDetails& details,
                   const RecipientWishes& wishes)
{
    SlipPainter painter(printer);
    const Box page{0, 0, printer.pageWidth(), printer.pageHeight()};
    printer.setLineStyle(Printer::LineStyle::Dotted);
    printer.line(page.x, page.centreY(), page.right(), page.centreY());
    printer.line(page.centreX(), page.y, page.centreX(), page.bottom());
    printer.setLineStyle(Printer::LineStyle::Solid);
    painter.slip(page, pair, details, true, wishesLines(pair.recipient, wishes.value(pair.recipient)));
}

void PrintScreenSlip(Printer& printer, const ResultPair& pair, const ExchangeDetails& details,
                     const RecipientWishes& wishes)
{
    SlipPainter painter(printer);
    painter.screen(Box{0, 0, printer.pageWidth(), printer.pageHeight()}, pair, details,
                   wishesLines(pair.recipient, wishes.value(pair.recipient)));
}
