#include "SlipCheck.h"

#include "PaintPrinter.h"

#include <QPageLayout>
#include <QPrinter>

#include <algorithm>

namespace
{

// Runs `work` on a document of `size` that is started and then given up: nothing is written anywhere.
template <typename Work> auto onPaper(QPageSize::PageSizeId size, const Work& work)
{
    QPrinter pdf(QPrinter::HighResolution);
    QPageLayout layout = pdf.pageLayout();
    if (size != QPageSize::Custom)
        layout.setPageSize(QPageSize(size));
    const auto printer = PaintPrinter::pdfDocument(layout, pdf.resolution(), QString());
    const bool started = printer->startDoc();
    auto result = work(*printer, started);
    if (started)
        printer->abortDoc();
    return result;
}

} // namespace

QStringList namesCutOnPaper(const QList<ResultPair>& pairs, SlipSheet sheet)
{
    const bool allShort = std::all_of(pairs.cbegin(), pairs.cend(), [](const ResultPair& pair) {
        return pair.giver.size() <= SlipNameAlwaysFits && pair.recipient.size() <= SlipNameAlwaysFits;
    });
    if (allShort)
        return {};
    // The page a PDF printer chooses for this system, where most slips go.
    return onPaper(QPageSize::Custom, [&](Printer& printer, bool started) {
        return started ? namesCutOnSlips(printer, pairs, sheet) : QStringList();
    });
}

bool detailsFitOnPaper(const ExchangeDetails& details, SlipSheet sheet)
{
    const auto fits = [&](QPageSize::PageSizeId size) {
        return onPaper(size, [&](Printer& printer, bool started) {
            return !started || detailsFitOnSlips(printer, details, sheet);
        });
    };
    return fits(QPageSize::A4) && fits(QPageSize::Letter);
}
