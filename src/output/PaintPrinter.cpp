/*
 * Draws a document, measured in twips, onto a system printer or into a PDF held in memory. The
 * factories choose the device: the default printer, a PDF that endDoc writes to a path, or a PDF
 * read back through pdfData. startDoc must come first: it begins the painter and sets the
 * device-per-twip scales and font metrics that every drawing and measuring call uses. endDoc
 * finishes the document; abortDoc, or the destructor for a document still open, gives it up.
 */
#include "PaintPrinter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

namespace
{
constexpr qreal TwipsPerInch = 1440;
const QString DocumentName = QStringLiteral("Tinselpick Results");
} // namespace

PaintPrinter::~PaintPrinter()
{
    // A document still open at destruction is abandoned, never finished or written.
    if (m_painter.isActive())
        abortDoc();
}

std::unique_ptr<PaintPrinter> PaintPrinter::systemDefault()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    std::unique_ptr<PaintPrinter> printer(new PaintPrinter);
    printer->m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->m_printer->setDocName(DocumentName);
    // m_device points into m_printer, which this object owns, so the pointer lives exactly as long
    // as the printer.
    printer->m_device = printer->m_printer.get();
    return printer;
}

std::unique_ptr<PaintPrinter> PaintPrinter::pdfFile(const QString& path)
{
    std::unique_ptr<PaintPrinter> printer(new PaintPrinter);
    printer->m_pdfPath = path;
    printer->m_pdf = std::make_unique<QBuffer>();
    // The buffer is opened before the writer is built on it.
    printer->m_pdf->open(QIODevice::WriteOnly);
    auto writer = std::make_unique<QPdfWriter>(printer->m_pdf.get());
    // The page, margins and resolution a PDF printer would use, so the file looks as the printout would.
    const QPrinter pdfPrinter(QPrinter::HighResolution);
    writer->setResolution(pdfPrinter.resolution());
    writer->setPageLayout(pdfPrinter.pageLayout());
    writer->setTitle(DocumentName);
    writer->setCreator(QStringLiteral("Tinselpick"));
    printer->m_device = writer.get();
    printer->m_writer = std::move(writer);
    return printer;
}

std::unique_ptr<PaintPrinter> PaintPrinter::pdfDocument(const QPageLayout& layout, int resolution, const QString& title)
{
    std::unique_ptr<PaintPrinter> printer(new PaintPrinter);
    printer->m_pdf = std::make_unique<QBuffer>();
    printer->m_pdf->open(QIODevice::WriteOnly);
    auto writer = std::make_unique<QPdfWriter>(printer->m_pdf.get());
    writer->setResolution(resolution);
    writer->setPageLayout(layout);
    writer->setTitle(title);
    writer->setCreator(QStringLiteral("Tinselpick"));
    printer->m_device = writer.get();
    printer->m_writer = std::move(writer);
    return printer;
}

const QByteArray& PaintPrinter::pdfData() const
{
    static const QByteArray none;
    // A printer with no PDF buffer gets a shared empty array, so the returned reference stays
    // valid.
    return m_pdf ? m_pdf->data() : none;
}

bool PaintPrinter::startDoc()
{
    // A file that cannot be written is better found out before the work than after it.
    if (m_pdf && !m_pdfPath.isEmpty()) {
        QSaveFile probe(m_pdfPath);
        if (!probe.open(QIODevice::WriteOnly))
            return false;
        // Cancelling discards the temporary file and leaves any existing file at the path as it
        // was.
        probe.cancelWriting();
    }
    if (!m_painter.begin(m_device))
        return false;
    m_painter.setPen(Qt::black);
    m_painter.setBrush(Qt::NoBrush);
    // At 1200 dpi this gives 1200 / 1440 ≈ 0.833 device units per twip, so a 1440-twip inch
    // becomes 1200 pixels.
    m_scaleX = m_device->logicalDpiX() / TwipsPerInch;
    m_scaleY = m_device->logicalDpiY() / TwipsPerInch;
    m_metrics = std::make_unique<QFontMetricsF>(m_painter.font(), m_device);
    // The ascent is kept in twips because drawText adds it to y, which makes y the top of the line
    // rather than its baseline.
    m_ascent = float(m_metrics->ascent() / m_scaleY);
    m_height = float(m_metrics->height() / m_scaleY);
    setCurrentX(0);
    setCurrentY(0);
    return true;
}

float PaintPrinter::textWidth(const QString& text) const
{
    return float(m_metrics->horizontalAdvance(text) / m_scaleX);
}

// One line of any text is as high as the font's line.
float PaintPrinter::textHeight(const QString&) const
{
    return m_height;
}

void PaintPrinter::drawText(float x, float y, const QString& text)
{
    m_painter.drawText(device(x, y + m_ascent), text);
}

float PaintPrinter::lineHeight() const
{
    return m_height;
}

void PaintPrinter::line(float x1, float y1, float x2, float y2)
{
    m_painter.drawLine(device(x1, y1), device(x2, y2));
}

void PaintPrinter::rectangle(float x1, float y1, float x2, float y2)
{
    m_painter.drawRect(QRectF(device(x1, y1), device(x2, y2)).normalized());
}

float PaintPrinter::pageHeight() const
{
    return float(m_device->height() / m_scaleY);
}

float PaintPrinter::pageWidth() const
{
    return float(m_device->width() / m_scaleX);
}

void PaintPrinter::setLineStyle(LineStyle style)
{
    if (style == LineStyle::Solid) {
        m_painter.setPen(Qt::black);
        return;
    }
    // A hairline's dashes would be a few device pixels long and print as a solid line; these are drawn a little
    // wider, with dashes in proportion, so that they can be seen and cut along.
    QPen pen(Qt::black, m_device->logicalDpiX() * 0.6 / 72);
    if (style == LineStyle::Dashed) {
        pen.setDashPattern({8, 5});
    } else {
        pen.setCapStyle(Qt::RoundCap);
        // Half-width dashes with round caps print as dots, four pen widths apart.
        pen.setDashPattern({0.5, 4});
    }
    m_painter.setPen(pen);
}

void PaintPrinter::setFontSize(float points)
{
    if (points == m_fontSize && m_metrics)
        return;
    // The painter's first font is kept so that every size is derived from it; a size of zero or
    // less brings back its own size.
    if (!m_baseFont)
        m_baseFont = m_painter.font();
    QFont font = *m_baseFont;
    if (points > 0)
        font.setPointSizeF(points);
    m_fontSize = points;
    m_painter.setFont(font);
    m_metrics = std::make_unique<QFontMetricsF>(font, m_device);
    m_ascent = float(m_metrics->ascent() / m_scaleY);
    m_height = float(m_metrics->height() / m_scaleY);
}

void PaintPrinter::printTurned(float x, float y, const QString& text)
{
    m_painter.save();
    m_painter.translate(device(x, y));
    m_painter.rotate(180);
    // After the half turn, the given point is the turned line's own top-left corner, which on the
    // page is its lower right, matching drawText's use of y as the top.
    m_painter.drawText(QPointF(0, m_ascent * m_scaleY), text);
    m_painter.restore();
}

bool PaintPrinter::startPage()
{
    return m_device->newPage();
}

bool PaintPrinter::endDoc()
{
    if (!m_painter.end())
        return false;
    // A system printer or a PDF kept in memory needs nothing after the painter ends.
    if (!m_pdf || m_pdfPath.isEmpty())
        return true;
    QSaveFile file(m_pdfPath);
    // A short write returns before commit, so the existing file at the path is left unchanged.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_pdf->data()) != m_pdf->data().size())
        return false;
    return file.commit();
}

void PaintPrinter::abortDoc()
{
    // The printer is aborted before the painter ends, so the ending is not taken as a finished
    // job.
    if (m_printer)
        m_printer->abort();
    if (m_painter.isActive())
        m_painter.end();
}
