#pragma once

#include <QString>

#include <functional>

class Printer;
class QAbstractItemModel;

// Prints a report-style list (its horizontal header captions, then one row per entry) as a framed table whose
// top-left corner is the printer's current position. Every column is as wide as its widest text plus 240 twips;
// a rule runs under the header and a line between neighbouring columns. A table taller than the page goes on over
// as many pages as it needs, each with the header again and its own closed frame. A table wider than the page has
// its widest columns narrowed until it fits, and the texts cut there end in "…".
//
// `progress`, when given, hears now and then how far the work has got, in steps from 0 to twice the rows (each row
// measured, then each row printed), and answers false to stop.
// Returns false when stopped so, or when the printer could not start a further page; the document is then
// incomplete and must be given up.
bool PrintListView(Printer& printer, const QAbstractItemModel& listView,
                   const std::function<bool(int stepsDone)>& progress = {});

// The longest prefix of `text`, dropping characters from the end, whose printed width is at most `width` twips;
// may be empty.
QString FitTextToWidth(const Printer& printer, QString text, float width);
