#include "PaintPrinter.h"

#include "SystemSpooler.h"
#include "files/TextFiles.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace
{
constexpr qreal TwipsPerInch = 1440;
const QString DocumentName = QStringLiteral("Tinselpick Results");
} // namespace

PaintPrinter::PaintPrinter() = default;

PaintPrinter::~PaintPrinter()
{
    if (m_painter.isActive())
        abortDoc();
}

std::unique_ptr<PaintPrinter> PaintPrinter::systemDefault()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    return info.isNull() ? nullptr : printerQueue(info);
}

std::unique_ptr<PaintPrinter> PaintPrinter::printerQueue(const QPrinterInfo& info)
{
    std::unique_ptr<PaintPrinter> printer(new PaintPrinter);
    printer->m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->m_printer->setDocName(DocumentName);
    printer->m_device = printer->m_printer.get();
    return printer;
}

std::unique_ptr<PaintPrinter> PaintPrinter::pdfFile(const QString& path)
{
    std::unique_ptr<PaintPrinter> printer(new PaintPrinter);
    printer->m_pdfPath = path;
    // The page, margins and resolution a PDF printer would use, so the file looks as the printout would.
    const QPrinter pdfPrinter(QPrinter::HighResolution);
    printer->paintIntoPdf(pdfPrinter.pageLayout(), pdfPrinter.resolution());
    return printer;
}

void PaintPrinter::paintIntoPdf(const QPageLayout& layout, int resolution)
{
    m_pdf = std::make_unique<QBuffer>();
    m_pdf->open(QIODevice::WriteOnly);
    auto writer = std::make_unique<QPdfWriter>(m_pdf.get());
    writer->setResolution(resolution);
    writer->setPageLayout(layout);
    writer->setTitle(DocumentName);
    writer->setCreator(QStringLiteral("Tinselpick"));
    m_device = writer.get();
    m_writer = std::move(writer);
}

QString PaintPrinter::destination() const
{
    if (!m_pdfPath.isEmpty())
        return m_pdfPath;
    return m_printer ? m_printer->printerName() : QString();
}

std::unique_ptr<PaintPrinter> PaintPrinter::pdfDocument(const QPageLayout& layout, int resolution, const QString& title)
{
    std::unique_ptr<PaintPrinter> printer(new PaintPrinter);
    printer->paintIntoPdf(layout, resolution);
    static_cast<QPdfWriter*>(printer->m_writer.get())->setTitle(title);
    return printer;
}

void PaintPrinter::setDocumentTitle(const QString& title)
{
    if (m_printer)
        m_printer->setDocName(title);
    if (auto* pdf = dynamic_cast<QPdfWriter*>(m_writer.get()))
        pdf->setTitle(title);
}

const QByteArray& PaintPrinter::pdfData() const
{
    static const QByteArray none;
    return m_pdf ? m_pdf->data() : none;
}

bool PaintPrinter::startDoc()
{
    m_error.clear();
    m_held.clear();
    m_outcomeKnown = true;
    // A file that cannot be written is better found out before the work than after it.
    if (!m_pdfPath.isEmpty() && !fileCanBeSaved(m_pdfPath, &m_error))
        return false;
    if (m_printer)
        SystemSpooler::documentStarting();
    if (!m_painter.begin(m_device)) {
        m_error = QStringLiteral("The document could not be started.");
        return false;
    }
    m_painter.setPen(Qt::black);
    m_painter.setBrush(Qt::NoBrush);
    m_scaleX = m_device->logicalDpiX() / TwipsPerInch;
    m_scaleY = m_device->logicalDpiY() / TwipsPerInch;
    m_metrics = std::make_unique<QFontMetricsF>(m_painter.font(), m_device);
    m_ascent = float(m_metrics->ascent() / m_scaleY);
    m_height = float(m_metrics->height() / m_scaleY);
    setCurrentX(0);
    setCurrentY(0);
    return true;
}

// A PDF cannot show a character whose only glyph is a colour bitmap (the colour emoji fonts): the writer leaves
// nothing where it stood, not even a gap in the text, and a name would come out silently shortened. Such a
// character (with whatever joins it into one) goes into the page as a picture of itself instead, drawn from the
// colour font; everything else stays text that can be searched and copied. Measuring needs no change: the picture
// takes the glyph's own room.
void PaintPrinter::paintText(const QPointF& baseline, const QString& text)
{
    // Letters of every script are drawn from outline fonts; only symbols and emoji, from U+2000 on (surrogate pairs
    // included), can land in a bitmap-only font.
    if (!m_pdf || std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x2000; })) {
        m_painter.drawText(baseline, text);
        return;
    }
    QPointF at = baseline;
    QString run;
    const auto flush = [&] {
        if (run.isEmpty())
            return;
        m_painter.drawText(at, run);
        at.rx() += m_metrics->horizontalAdvance(run);
        run.clear();
    };
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = clusters.toNextBoundary(); end != -1; end = clusters.toNextBoundary()) {
        const QString cluster = text.mid(start, end - start);
        start = end;
        if (drawableInPdf(cluster)) {
            run += cluster;
            continue;
        }
        flush();
        const qreal width = m_metrics->horizontalAdvance(cluster);
        // Drawn large and scaled down into the glyph's room, so that it stays sharp at any size.
        QFont large = m_painter.font();
        large.setPixelSize(128);
        const QFontMetricsF measure(large);
        QImage picture(QSize(qCeil(measure.horizontalAdvance(cluster)), qCeil(measure.height())),
                       QImage::Format_ARGB32_Premultiplied);
        if (!picture.isNull()) {
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.setFont(large);
            painter.drawText(QPointF(0, measure.ascent()), cluster);
            painter.end();
            m_painter.drawImage(QRectF(at.x(), at.y() - m_metrics->ascent(), width, m_metrics->height()), picture);
        }
        at.rx() += width;
    }
    flush();
}

bool PaintPrinter::drawableInPdf(const QString& cluster) const
{
    if (std::all_of(cluster.cbegin(), cluster.cend(), [](QChar c) { return c.unicode() < 0x2000; }))
        return true;
    if (const auto known = m_drawable.constFind(cluster); known != m_drawable.cend())
        return *known;
    QTextLayout layout(cluster, m_painter.font(), m_device);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    bool drawable = true;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont font = run.rawFont();
        const bool outlines =
            !font.fontTable("glyf").isEmpty() || !font.fontTable("CFF ").isEmpty() || !font.fontTable("CFF2").isEmpty();
        const bool colourBitmaps = !font.fontTable("CBDT").isEmpty() || !font.fontTable("sbix").isEmpty();
        if (colourBitmaps && !outlines)
            drawable = false;
    }
    m_drawable.insert(cluster, drawable);
    return drawable;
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
    paintText(device(x, y + m_ascent), text);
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
        pen.setDashPattern({0.5, 4});
    }
    m_painter.setPen(pen);
}

void PaintPrinter::setFontSize(float points)
{
    if (points == m_fontSize && m_metrics)
        return;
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
    paintText(QPointF(0, m_ascent * m_scaleY), text);
    m_painter.restore();
}

bool PaintPrinter::startPage()
{
    return m_device->newPage();
}

bool PaintPrinter::finishDoc()
{
    // A document made in memory can still be given up once complete; a printer queue takes it as it ends.
    if (!m_pdf || !m_painter.isActive())
        return true;
    if (!m_painter.end()) {
        m_error = QStringLiteral("The document could not be finished.");
        return false;
    }
    return true;
}

bool PaintPrinter::endDoc()
{
    if (m_painter.isActive() && !m_painter.end()) {
        m_error = QStringLiteral("The document could not be finished.");
        return false;
    }
    if (m_printer)
        return spoolerTookDocument();
    if (m_pdfPath.isEmpty())
        return true;
    // The same checked writer as every other file: a full disk never leaves a short PDF in place of an earlier one.
    return saveWholeFile(m_pdfPath, m_pdf->data(), &m_error);
}

// Qt's print engine reports a document as ended whatever the system's spooler did with it; the spooler itself is
// asked instead, where the platform lets us.
bool PaintPrinter::spoolerTookDocument()
{
    const SystemSpooler::Outcome outcome = SystemSpooler::documentEnded(m_printer->printerName());
    switch (outcome.fate) {
    case SystemSpooler::Outcome::Fate::Refused:
        m_error = outcome.reason;
        return false;
    case SystemSpooler::Outcome::Fate::Held:
        m_held = outcome.reason;
        break;
    case SystemSpooler::Outcome::Fate::Unknown:
        m_outcomeKnown = false;
        break;
    case SystemSpooler::Outcome::Fate::Printed:
        break;
    }
    return true;
}

void PaintPrinter::abortDoc()
{
    if (m_printer)
        m_printer->abort();
    if (m_painter.isActive())
        m_painter.end();
}
