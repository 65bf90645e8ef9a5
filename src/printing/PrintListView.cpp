#include "PrintListView.h"

#include "Printer.h"

#include <QAbstractItemModel>
#include <QList>

#include <algorithm>
#include <functional>

namespace
{

// Space around the texts of a cell: the frame and the column lines stand 60 and 30 twips left of a text, and a
// column is this much wider than its widest text.
constexpr float Inset = 60;
constexpr float LineInset = 30;
constexpr float ColumnSpare = 240;

QString cellText(const QAbstractItemModel& model, int row, int column)
{
    return model.data(model.index(row, column)).toString();
}

QString caption(const QAbstractItemModel& model, int column)
{
    return model.headerData(column, Qt::Horizontal).toString();
}

struct Table {
    const QAbstractItemModel& model;
    QList<float> widths;
    // Columns narrowed to fit the page; their texts are shortened visibly.
    QList<bool> narrowed;
    float x0 = 0;
    float y0 = 0;
    float xEnd = 0;
    float h = 0;
};

// The positions in `text` where a whole character ends, from 0 to its length: a surrogate pair is never split.
QList<qsizetype> characterEnds(const QString& text)
{
    QList<qsizetype> ends;
    ends.reserve(text.size() + 1);
    ends.append(0);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ends.append(i + 1);
    }
    return ends;
}

// The largest count from 0 to `most` that `fits`, where fits(0) holds and a count never fits where a smaller one does
// not (a longer piece of a text is never narrower). A cut text keeps little of itself as a rule, so the search
// gallops up from a few characters before it halves: it measures short pieces, never the whole of a long name.
qsizetype largestFitting(qsizetype most, const std::function<bool(qsizetype)>& fits)
{
    qsizetype yes = 0;
    qsizetype no = most + 1;
    for (qsizetype probe = 16; probe < most; probe *= 2) {
        if (!fits(probe)) {
            no = probe;
            break;
        }
        yes = probe;
    }
    if (no > most) {
        if (fits(most))
            return most;
        no = most;
    }
    while (no - yes > 1) {
        const qsizetype middle = yes + (no - yes) / 2;
        (fits(middle) ? yes : no) = middle;
    }
    return yes;
}

// The longest start of `text` whose printed width is at most `width`, whole characters only.
QString fitStart(const Printer& printer, const QString& text, float width)
{
    const QList<qsizetype> ends = characterEnds(text);
    const qsizetype kept = largestFitting(ends.size() - 1, [&](qsizetype count) {
        return printer.textWidth(text.left(ends[count])) <= width;
    });
    return text.left(ends[kept]);
}

// The longest end of `text` whose printed width is at most `width`, whole characters only.
QString fitTail(const Printer& printer, const QString& text, float width)
{
    const QList<qsizetype> ends = characterEnds(text);
    const qsizetype characters = ends.size() - 1;
    const qsizetype kept = largestFitting(characters, [&](qsizetype count) {
        return printer.textWidth(text.mid(ends[characters - count])) <= width;
    });
    return text.mid(ends[characters - kept]);
}

// A cell's text as it fits its column. A column that keeps its natural width holds every text whole; a narrowed
// one shows where a text was cut, keeping the column's spare room as the gap to the next column. The cut is made
// in the middle, so that names alike in their first characters (a family's, a firm's) still print apart.
QString cell(const Printer& printer, const Table& table, int column, const QString& text)
{
    // A column at its natural width is wider than its widest text, so FitTextToWidth would hand every text back
    // whole; measuring each cell a second time to learn that was a third of a long printout's time.
    if (!table.narrowed[column])
        return text;
    const float room = table.widths[column] - ColumnSpare;
    if (printer.textWidth(text) <= room)
        return text;
    const QString ellipsis = QStringLiteral("\u2026");
    const float budget = room - printer.textWidth(ellipsis);
    const QString head = fitStart(printer, text, budget / 2);
    const QString tail = fitTail(printer, text.mid(head.size()), budget - printer.textWidth(head));
    return head + ellipsis + tail;
}

// A table wider than the page keeps the same margin on the right as on the left: its widest columns are narrowed
// to one common width, just enough to fit, and narrower columns keep theirs. A table that fits is left alone.
void fitToPage(const Printer& printer, Table& table)
{
    const int columns = int(table.widths.size());
    table.narrowed = QList<bool>(columns, false);
    const float page = printer.pageWidth();
    float room = page - 2 * table.x0 - 2 * Inset;
    if (room <= 0)
        room = page - table.x0 - 2 * Inset;
    float total = 0;
    for (float width : table.widths)
        total += width;
    if (columns == 0 || total <= room)
        return;

    QList<float> sorted = table.widths;
    std::sort(sorted.begin(), sorted.end(), std::greater<float>());
    float rest = total;
    float cap = 0;
    for (int k = 1; k <= columns; ++k) {
        rest -= sorted[k - 1];
        cap = (room - rest) / float(k);
        if (k == columns || cap >= sorted[k])
            break;
    }
    // However small the page, a narrowed column still has room for its gap and the mark of a cut.
    cap = std::max(cap, ColumnSpare + printer.textWidth(QStringLiteral("\u2026")));
    for (int c = 0; c < columns; ++c) {
        if (table.widths[c] > cap) {
            table.widths[c] = cap;
            table.narrowed[c] = true;
        }
    }
}

// The header row and the rule under it, at the top of a page's frame; returns the top of the first row.
float printHeader(Printer& printer, Table& table)
{
    float x = table.x0 + Inset;
    printer.setCurrentX(x);
    printer.setCurrentY(table.y0 + Inset);
    for (int c = 0; c < table.widths.size(); ++c) {
        printer.setCurrentX(x);
        printer.print(cell(printer, table, c, caption(table.model, c)));
        x += table.widths[c];
    }
    table.xEnd = x + Inset;
    printer.endLine();
    table.h = printer.textHeight(QStringLiteral("X"));
    const float yRule = printer.currentY() + table.h / 2;
    printer.line(table.x0, yRule, table.xEnd, yRule);
    return yRule + table.h / 2;
}

void printRow(Printer& printer, const Table& table, int row, float y)
{
    float x = table.x0 + Inset;
    printer.setCurrentX(x);
    printer.setCurrentY(y);
    for (int c = 0; c < table.widths.size(); ++c) {
        printer.setCurrentX(x);
        printer.print(cell(printer, table, c, cellText(table.model, row, c)));
        x += table.widths[c];
    }
}

void printFrame(Printer& printer, const Table& table, float yBottom)
{
    printer.rectangle(table.x0, table.y0, table.xEnd, yBottom);
    float xs = table.x0 + LineInset;
    for (int c = 0; c + 1 < table.widths.size(); ++c) {
        xs += table.widths[c];
        printer.line(xs, table.y0, xs, yBottom);
    }
}

} // namespace

bool PrintListView(Printer& printer, const QAbstractItemModel& listView,
                   const std::function<bool(int stepsDone)>& progress)
{
    Table table{listView, {}, {}, printer.currentX(), printer.currentY()};
    const int columns = listView.columnCount();
    const int rows = listView.rowCount();

    for (int c = 0; c < columns; ++c)
        table.widths.append(printer.textWidth(caption(listView, c)));
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < columns; ++c)
            table.widths[c] = std::max(table.widths[c], printer.textWidth(cellText(listView, row, c)));
        if (progress && (row + 1) % 1024 == 0 && !progress(row + 1))
            return false;
    }
    for (float& width : table.widths)
        width += ColumnSpare;
    fitToPage(printer, table);

    // Rows end at the same distance from the page's bottom as the table starts from its top; a page holds at least
    // one row whatever its size, so the table always comes out whole.
    const float lastBottom = printer.pageHeight() - table.y0;
    int row = 0;
    for (;;) {
        float y = printHeader(printer, table);
        const float step = 1.5f * table.h;
        for (bool first = true; row < rows && (first || y + step <= lastBottom); first = false) {
            printRow(printer, table, row, y);
            y += step;
            ++row;
            if (progress && row % 128 == 0 && !progress(rows + row))
                return false;
        }
        printFrame(printer, table, y);
        if (row >= rows)
            break;
        if (!printer.newPage())
            return false;
        printer.setCurrentX(table.x0);
        printer.setCurrentY(table.y0);
    }
    return !progress || progress(2 * rows);
}

QString FitTextToWidth(const Printer& printer, QString text, float width)
{
    if (text.isEmpty() || printer.textWidth(text) <= width)
        return text;
    // Dropping one character at a time and measuring again takes minutes for a name of thousands of characters; a
    // search over the number of characters kept finds the same longest start in a few measurements.
    return fitStart(printer, text, width);
}
