#include "CupsPrinter.h"

#include "PaintPrinter.h"
#include "PlainPdfPrinter.h"

#include <QByteArray>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <cups/cups.h>

namespace
{

const char* const JobTitle = "Tinselpick Results";

// The queue's default paper and its printable area, as CUPS reports them; a PDF printer's page where CUPS knows
// none (a raw queue has no paper of its own).
QPageLayout defaultPage(cups_dest_t* dest)
{
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    cups_size_t size{};
    const bool known = info != nullptr && cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size) != 0 &&
                       size.width > 0 && size.length > 0;
    cupsFreeDestInfo(info);
    if (!known)
        return QPrinter(QPrinter::HighResolution).pageLayout();
    // CUPS measures in hundredths of a millimetre.
    const QPageSize paper(QSizeF(size.width / 100.0, size.length / 100.0), QPageSize::Millimeter,
                          QString::fromUtf8(size.media), QPageSize::FuzzyMatch);
    const QMarginsF margins(size.left / 100.0, size.top / 100.0, size.right / 100.0, size.bottom / 100.0);
    return QPageLayout(paper, QPageLayout::Portrait, margins, QPageLayout::Millimeter);
}

QString lastCupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

} // namespace

CupsPrinter::CupsPrinter() = default;
CupsPrinter::~CupsPrinter() = default;

std::unique_ptr<CupsPrinter> CupsPrinter::open(const QString& name)
{
    const QByteArray queue = name.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.isEmpty() ? nullptr : queue.constData(), nullptr);
    if (dest == nullptr)
        return nullptr;
    std::unique_ptr<CupsPrinter> printer(new CupsPrinter);
    printer->m_queue = QString::fromUtf8(dest->name);
    printer->m_layout = defaultPage(dest);
    // The PDF's resolution only sets how finely positions are kept; the printer's own comes in when CUPS renders.
    printer->m_painted = PaintPrinter::pdfDocument(printer->m_layout, QPrinter(QPrinter::HighResolution).resolution(),
                                                   QString::fromLatin1(JobTitle));
    cupsFreeDests(1, dest);
    return printer;
}

void CupsPrinter::expectTexts(const QStringList& texts)
{
    m_plain = PlainPdfPrinter::create(m_layout, QString::fromLatin1(JobTitle), texts);
}

Printer& CupsPrinter::document() const
{
    if (m_plain)
        return *m_plain;
    return *m_painted;
}

const QByteArray& CupsPrinter::pdfData() const
{
    return m_plain ? m_plain->pdfData() : m_painted->pdfData();
}

bool CupsPrinter::startDoc()
{
    m_error.clear();
    setCurrentX(0);
    setCurrentY(0);
    return document().startDoc();
}

void CupsPrinter::drawText(float x, float y, const QString& text)
{
    Printer& pdf = document();
    pdf.setCurrentX(x);
    pdf.setCurrentY(y);
    pdf.print(text);
}

bool CupsPrinter::endDoc()
{
    if (!document().endDoc())
        return false;
    const QByteArray queue = m_queue.toUtf8();
    const QByteArray& pdf = pdfData();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), JobTitle, 0, nullptr);
    if (job == 0) {
        m_error = lastCupsError();
        return false;
    }
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), job, JobTitle, CUPS_FORMAT_PDF, 1) !=
            HTTP_STATUS_CONTINUE ||
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(), size_t(pdf.size())) != HTTP_STATUS_CONTINUE ||
        cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) != IPP_STATUS_OK) {
        m_error = lastCupsError();
        // A job that did not arrive whole must not come out in part either.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
        return false;
    }
    return true;
}
