/*
 * Runs the slip layout checks on throw-away PDF pages of A4 and then Letter size, so an answer
 * holds for both. onPaper starts the document, hands it to the check along with whether it
 * started, then abandons it. Cut names and wishes are gathered over both sizes; details must fit
 * on each.
 */
#include "SlipCheck.h"

#include "ExchangeDetails.h"
#include "PaintPrinter.h"

#include <QMarginsF>
#include <QPageLayout>

#include <algorithm>

namespace
{

// Runs `work` on a document of `size` that is started and then given up: nothing is written anywhere. The margins
// are wider than most printers need, so that what fits here fits there.
template <typename Work> auto onPaper(QPageSize::PageSizeId size, const Work& work)
{
    constexpr int Resolution = 1200;
    const QPageLayout layout(QPageSize(size), QPageLayout::Portrait, QMarginsF(12.7, 12.7, 12.7, 12.7),
                             QPageLayout::Millimeter);
    const auto printer = PaintPrinter::pdfDocument(layout, Resolution, QString());
    // A document that would not start is still handed to `work`, which decides what that means;
    // only a started one is abandoned.
    const bool started = printer->startDoc();
    auto result = work(*printer, started);
    if (started)
        printer->abortDoc();
    return result;
}

} // namespace

QStringList namesCutOnPaper(const QList<ResultPair>& pairs, SlipSheet sheet)
{
    // Names no longer than SlipNameAlwaysFits need no layout, so a list of only those, or an empty
    // list, skips both papers.
    const bool allShort = std::all_of(pairs.cbegin(), pairs.cend(), [](const ResultPair& pair) {
        return pair.giver.size() <= SlipNameAlwaysFits && pair.recipient.size() <= SlipNameAlwaysFits;
    });
    if (allShort)
        return {};
    QStringList cut;
    for (const QPageSize::PageSizeId size : {QPageSize::A4, QPageSize::Letter}) {
        const QStringList onThis = onPaper(size, [&](Printer& printer, bool started) {
            return started ? namesCutOnSlips(printer, pairs, sheet) : QStringList();
        });
        // A giver cut on either paper is listed once, in first-found order: A4's givers, then any
        // new ones from Letter.
        for (const QString& giver : onThis) {
            if (!cut.contains(giver))
                cut.append(giver);
        }
    }
    return cut;
}

bool detailsFitOnPaper(const ExchangeDetails& details, SlipSheet sheet)
{
    // The details change seldom and are asked about at every print: the last answer is kept.
    static QStringList lastLines;
    static SlipSheet lastSheet = SlipSheet::Shared;
    static bool lastFit = true;
    const QStringList lines = details.slipLines();
    // Details without lines fit trivially and never touch the kept answer.
    if (lines.isEmpty())
        return true;
    if (lines == lastLines && sheet == lastSheet)
        return lastFit;
    const auto fits = [&](QPageSize::PageSizeId size) {
        return onPaper(size, [&](Printer& printer, bool started) {
            // A page that could not start counts as fitting.
            return !started || detailsFitOnSlips(printer, details, sheet);
        });
    };
    // Letter is tried only when A4 fits.
    lastFit = fits(QPageSize::A4) && fits(QPageSize::Letter);
    lastLines = lines;
    lastSheet = sheet;
    return lastFit;
}

QStringList wishesCutOnPaper(const QList<ResultPair>& pairs, const ExchangeDetails& details,
                             const RecipientWishes& wishes, SlipSheet sheet)
{
    // Without any wishes no document is opened, matching the empty answer wishesCutOnSlips gives
    // then.
    if (wishes.isEmpty())
        return {};
    QStringList cut;
    for (const QPageSize::PageSizeId size : {QPageSize::A4, QPageSize::Letter}) {
        const QStringList onThis = onPaper(size, [&](Printer& printer, bool started) {
            return started ? wishesCutOnSlips(printer, pairs, details, wishes, sheet) : QStringList();
        });
        for (const QString& giver : onThis) {
            if (!cut.contains(giver))
                cut.append(giver);
        }
    }
    return cut;
}
