/*
 * A Printer for a CUPS queue that draws into a PDF and submits the finished PDF to the queue as
 * one job. open asks the server about the queue. If the server cannot be reached, open still
 * returns a printer, marked unreachable, whose startDoc fails so the caller reads the stored error
 * or cancellation. Drawing goes to a PlainPdfPrinter once expectTexts has made one, otherwise to
 * the painted PDF, and endDoc sends whichever was used.
 */
#include "CupsPrinter.h"

#include "CupsServer.h"
#include "PaintPrinter.h"
#include "PlainPdfPrinter.h"
#include "PrintServerWait.h"

#include <QByteArray>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

namespace
{

const QString DefaultTitle = QStringLiteral("Tinselpick Results");

// The queue's default paper and its printable area, as CUPS reports them; a PDF printer's page where CUPS knows
// none (a raw queue has no paper of its own).
QPageLayout pageOf(const std::optional<CupsServer::Paper>& paper)
{
    // With no paper known, the page is Qt's default for a high-resolution printer.
    if (!paper)
        return QPrinter(QPrinter::HighResolution).pageLayout();
    // CUPS measures in hundredths of a millimetre.
    const QPageSize size(QSizeF(paper->width / 100.0, paper->length / 100.0), QPageSize::Millimeter, paper->media,
                         QPageSize::FuzzyMatch);
    const QMarginsF margins(paper->left / 100.0, paper->top / 100.0, paper->right / 100.0, paper->bottom / 100.0);
    // A queue reporting 21000 by 29700 gives 210 by 297 mm, and FuzzyMatch lets a size close to a
    // standard one take that standard page.
    return QPageLayout(size, QPageLayout::Portrait, margins, QPageLayout::Millimeter);
}

QString noAnswer()
{
    return QStringLiteral("The printer did not answer within %1 seconds.").arg(PrintServerWait::timeoutSeconds());
}

} // namespace

CupsPrinter::CupsPrinter() = default;
CupsPrinter::~CupsPrinter() = default;

std::unique_ptr<CupsPrinter> CupsPrinter::open(const QString& name)
{
    const CupsServer::Destination found = CupsServer::find(name);
    std::unique_ptr<CupsPrinter> printer(new CupsPrinter);
    printer->m_title = DefaultTitle;
    switch (found.call.outcome) {
    case CupsServer::Outcome::Answered:
        // The server answered but has no queue of that name, so there is no printer.
        if (!found.found)
            return nullptr;
        printer->m_queue = found.queue;
        printer->m_layout = pageOf(found.paper);
        // The PDF's resolution only sets how finely positions are kept; the printer's own comes in when CUPS renders.
        printer->m_painted = PaintPrinter::pdfDocument(
            printer->m_layout, QPrinter(QPrinter::HighResolution).resolution(), printer->m_title);
        return printer;
    case CupsServer::Outcome::NoServer:
        // No printing system at all is not an error: there is simply no printer.
        if (!CupsServer::serverExpected())
            return nullptr;
        printer->m_error =
            QStringLiteral("The print server %1 does not answer: %2.").arg(CupsServer::serverName(), found.call.reason);
        break;
    case CupsServer::Outcome::NoAnswer:
        printer->m_error = QStringLiteral("The print server %1 did not answer within %2 seconds.")
                               .arg(CupsServer::serverName())
                               .arg(PrintServerWait::timeoutSeconds());
        break;
    case CupsServer::Outcome::GaveUp:
        // GaveUp is kept as a cancellation, with no error text.
        printer->m_cancelled = true;
        break;
    }
    // Each case that breaks out of the switch leaves a printer that cannot print but still carries
    // its error or cancellation, reported once startDoc fails.
    printer->m_unreachable = true;
    // An empty name stands for the client's default queue.
    printer->m_queue = name.isEmpty() ? CupsServer::clientDefault() : name;
    return printer;
}

void CupsPrinter::setDocumentTitle(const QString& title)
{
    m_title = title;
    if (m_painted)
        m_painted->setDocumentTitle(title);
}

void CupsPrinter::expectTexts(const QStringList& texts)
{
    // Only a reachable printer gets a plain PDF, and from then on document and pdfData use it
    // instead of the painted one.
    if (!m_unreachable)
        m_plain = PlainPdfPrinter::create(m_layout, m_title, texts);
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
    if (m_unreachable)
        return false;
    // Each job starts with no error, held notice or cancellation left from an earlier one.
    m_error.clear();
    m_held.clear();
    m_cancelled = false;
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
    // The finished PDF bytes, from whichever document made them, go to the queue as one job titled
    // m_title.
    const CupsServer::Submission sent = CupsServer::submit(m_queue, pdfData(), m_title);
    switch (sent.call.outcome) {
    case CupsServer::Outcome::Answered:
        break;
    case CupsServer::Outcome::NoServer:
        m_error =
            QStringLiteral("The print server %1 does not answer: %2.").arg(CupsServer::serverName(), sent.call.reason);
        return false;
    case CupsServer::Outcome::NoAnswer:
        m_error = noAnswer();
        return false;
    case CupsServer::Outcome::GaveUp:
        m_cancelled = true;
        return false;
    }
    if (!sent.accepted) {
        m_error = sent.error;
        // The reason the queue's operator gave, where there is one ("Out of paper, refilling").
        if (!sent.stateMessage.isEmpty())
            m_error += QStringLiteral("\n\nThe printer says: ") + sent.stateMessage;
        return false;
    }
    // A stopped queue still took the job, so this is a notice rather than a failure. A reason such
    // as "Out of paper." loses its trailing dots, so the text ends in exactly one: "is stopped:
    // Out of paper."
    if (sent.stopped) {
        QString reason = sent.stateMessage;
        while (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        m_held = reason.isEmpty() ? QStringLiteral("The printer \"%1\" is stopped.").arg(m_queue)
                                  : QStringLiteral("The printer \"%1\" is stopped: %2.").arg(m_queue, reason);
    }
    return true;
}
