#pragma once

#include "draw/ResultPair.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct ExchangeDetails;
class Printer;

// The private slip each giver gets: a card folded in four, printed on one side. Dotted lines mark the folds, one
// across the middle and one down the middle. The lower left quarter is the front ("For Ann", in large type), the
// lower right the back. The upper half is the inside: it is printed upside-down, because folding
// the upper half behind turns it the right way up, and folding the card in half then closes it inside, out of
// sight: "Ann, you are giving a gift to:" and the recipient on the inside's left, the exchange details on its
// right.
//
// A slip carries one pair only; nothing of any other pair comes near it.

// The recipients' wishes, by name, printed on the inside above the details ("Bob wishes for: books"). Empty unless
// the organiser entered some; a slip for a recipient without wishes is the same as ever.
using RecipientWishes = QHash<QString, QString>;

// The lines a slip shows for `recipient`'s wishes: "Bob wishes for: " with their first line, then any further line
// as it stands; none when there are no wishes.
QStringList wishesLines(const QString& recipient, const QString& wishes);

// Slips on a page, in two columns.
constexpr int SlipsPerPage = 8;

// A name of up to this many characters fits a slip in full on any common paper, with room to spare: only longer
// names need their slip's layout tried.
constexpr int SlipNameAlwaysFits = 30;

// How slips take up the paper: SlipsPerPage to a sheet, to cut apart; one slip filling a sheet, to fold without
// cutting; or one giver's page to be read on a screen, upright and not to be folded.
enum class SlipSheet { Shared, WholePage, Screen };

// Prints a slip for every pair, SlipsPerPage to a page, each framed by dashed lines to cut along, with a line under
// them that says how to cut and fold; or, on another `sheet`, one to a page. `progress`, when given, hears now and then
// how many slips are done, and answers false to stop. Returns false when stopped so, or when the printer could not
// start a further page; the document is then incomplete and must be given up.
bool PrintSlips(Printer& printer, const QList<ResultPair>& pairs, const ExchangeDetails& details,
                const std::function<bool(int slipsPrinted)>& progress = {}, SlipSheet sheet = SlipSheet::Shared,
                const RecipientWishes& wishes = {});

// The givers of `pairs` whose slips, as `printer` would print them on `sheet`, cannot show a name in full: the
// giver's name on the inside is shortened first, and only a recipient too long for the whole panel ends in an
// ellipsis too. Prints nothing.
QStringList namesCutOnSlips(Printer& printer, const QList<ResultPair>& pairs, SlipSheet sheet = SlipSheet::Shared);

// Whether every line of `details` fits the details panel of a slip as `printer` would print it on `sheet`. Prints
// nothing.
bool detailsFitOnSlips(Printer& printer, const ExchangeDetails& details, SlipSheet sheet = SlipSheet::Shared);

// The givers of `pairs` whose slips, as `printer` would print them on `sheet`, cannot show their recipient's wishes
// and `details` in full: the lines at the end are left out. Only slips with wishes are tried; prints nothing.
QStringList wishesCutOnSlips(Printer& printer, const QList<ResultPair>& pairs, const ExchangeDetails& details,
                             const RecipientWishes& wishes, SlipSheet sheet = SlipSheet::Shared);

// Every text the slips of `pairs` print, for a printer that wants to know them before it starts.
QStringList slipTexts(const QList<ResultPair>& pairs, const ExchangeDetails& details,
                      const RecipientWishes& wishes = {});

// Prints the one slip of `pair` over the whole printable area of the current page, without cut lines: the page is
// the slip, for a sheet of its own that is folded but not cut. Its back says how to fold it.
void PrintSlipPage(Printer& printer, const ResultPair& pair, const ExchangeDetails& details,
                   const RecipientWishes& wishes = {});

// One giver's page to be read on a screen rather than folded: upright, "For Ann" at the top, the message and the
// recipient large in the middle, the details under them.
void PrintScreenSlip(Printer& printer, const ResultPair& pair, const ExchangeDetails& details,
                     const RecipientWishes& wishes = {});

// `text` broken into lines no wider than `width` twips in the printer's current font: at blanks where it can, inside
// a word too long for a line of its own where it must (and then `wordsCut`, when given, is set). No character is
// lost but the blanks at the breaks.
QStringList wrapText(const Printer& printer, const QString& text, float width, bool* wordsCut = nullptr);
