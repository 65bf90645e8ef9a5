#pragma once

#include "Printer.h"

#include <QFont>
#include <QHash>
#include <QPainter>

#include <memory>
#include <optional>

class QPageLayout;
class QPagedPaintDevice;
class QPrinter;
class QPrinterInfo;
class QBuffer;
class QFontMetricsF;

// The real printer: paints on a printer queue or into a PDF file with QPainter, in the device's own default font,
// converting twips to device pixels at the device's resolution.
class PaintPrinter : public Printer
{
public:
    ~PaintPrinter() override;

    // The system's default printer through Qt's own print path, or null when none is set up.
    static std::unique_ptr<PaintPrinter> systemDefault();
    // The printer `info` through Qt's own print path.
    static std::unique_ptr<PaintPrinter> printerQueue(const QPrinterInfo& info);
    // A PDF file at `path` holding exactly what a printer would get. The file is written whole when the document
    // ends, and an existing file is replaced only then.
    static std::unique_ptr<PaintPrinter> pdfFile(const QString& path);
    // A PDF made in memory only, on pages of `layout` at `resolution` dots per inch; once the document has ended,
    // pdfData() holds it for the caller to write where it wants.
    static std::unique_ptr<PaintPrinter> pdfDocument(const QPageLayout& layout, int resolution, const QString& title);
    const QByteArray& pdfData() const;

    void setDocumentTitle(const QString& title) override;
    bool startDoc() override;
    float textWidth(const QString& text) const override;
    float textHeight(const QString& text) const override;
    void line(float x1, float y1, float x2, float y2) override;
    void rectangle(float x1, float y1, float x2, float y2) override;
    float pageHeight() const override;
    float pageWidth() const override;
    bool finishDoc() override;
    void setLineStyle(LineStyle style) override;
    void setFontSize(float points) override;
    void printTurned(float x, float y, const QString& text) override;
    bool endDoc() override;
    void abortDoc() override;
    QString destination() const override;
    QString errorString() const override { return m_error; }
    QString heldReason() const override { return m_held; }
    bool outcomeKnown() const override { return m_outcomeKnown; }

protected:
    void drawText(float x, float y, const QString& text) override;
    float lineHeight() const override;
    bool startPage() override;

private:
    PaintPrinter();

    // Makes this printer lay the document out as a PDF in memory, on pages of `layout` at `resolution` dots per
    // inch; once the document has ended, pdfData() holds it.
    void paintIntoPdf(const QPageLayout& layout, int resolution);
    QPointF device(float x, float y) const { return {x * m_scaleX, y * m_scaleY}; }
    // Draws `text` from the baseline point `baseline`, in device units: see the definition.
    void paintText(const QPointF& baseline, const QString& text);
    bool drawableInPdf(const QString& cluster) const;
    // After a document ended on a printer queue: whether the system's spooler took it, with m_error, m_held and
    // m_outcomeKnown set from what it says.
    bool spoolerTookDocument();

    std::unique_ptr<QPrinter> m_printer;
    // A PDF is made in memory and written to its file (if any) only once it is complete.
    QString m_pdfPath;
    std::unique_ptr<QBuffer> m_pdf;
    std::unique_ptr<QPagedPaintDevice> m_writer;
    QPagedPaintDevice* m_device = nullptr;
    QPainter m_painter;
    std::unique_ptr<QFontMetricsF> m_metrics;
    QString m_error;
    // What the system's spooler said of a document printed on a printer queue.
    QString m_held;
    bool m_outcomeKnown = true;
    mutable QHash<QString, bool> m_drawable;
    // Device pixels per twip, and the font's measures in twips.
    qreal m_scaleX = 1;
    qreal m_scaleY = 1;
    float m_ascent = 0;
    float m_height = 0;
    // The device's own font, and the size set last (0 for that font), for texts of other sizes.
    std::optional<QFont> m_baseFont;
    float m_fontSize = 0;
};
