#pragma once

#include "Printer.h"

#include <QPageLayout>

#include <memory>

class PaintPrinter;
class PlainPdfPrinter;

// A CUPS print queue, used through libcups itself. The document is laid out into a PDF in memory at the queue's
// default paper size; only once it is complete is it handed to CUPS as one job, and the document counts as printed
// only when CUPS has accepted that job. A document given up before then never reaches the queue, whole or in part.
// Every call to the server runs off the window's thread (CupsServer), so a server that hangs never holds the window.
//
// The PDF is made by Qt's PDF writer, or written directly when the texts the document will hold allow it.
class CupsPrinter : public Printer
{
public:
    // The queue named `name`, or the server's default queue for an empty name; null when there is no such queue,
    // or no printing system at all. A server that is set up but does not answer gives a printer that cannot start,
    // whose errorString() says why.
    static std::unique_ptr<CupsPrinter> open(const QString& name);
    ~CupsPrinter() override;

    void setDocumentTitle(const QString& title) override;
    void expectTexts(const QStringList& texts) override;
    bool startDoc() override;
    float textWidth(const QString& text) const override { return document().textWidth(text); }
    float textHeight(const QString& text) const override { return document().textHeight(text); }
    void line(float x1, float y1, float x2, float y2) override { document().line(x1, y1, x2, y2); }
    void rectangle(float x1, float y1, float x2, float y2) override { document().rectangle(x1, y1, x2, y2); }
    float pageHeight() const override { return document().pageHeight(); }
    float pageWidth() const override { return document().pageWidth(); }
    void setLineStyle(LineStyle style) override { document().setLineStyle(style); }
    void setFontSize(float points) override { document().setFontSize(points); }
    void printTurned(float x, float y, const QString& text) override { document().printTurned(x, y, text); }
    bool finishDoc() override { return document().finishDoc(); }
    bool endDoc() override;
    void abortDoc() override { document().abortDoc(); }
    bool cancelled() const override { return m_cancelled; }
    QString heldReason() const override { return m_held; }
    QString destination() const override { return m_queue; }
    QString errorString() const override { return m_error.isEmpty() ? document().errorString() : m_error; }

protected:
    void drawText(float x, float y, const QString& text) override;
    float lineHeight() const override { return document().textHeight(QString()); }
    bool startPage() override { return document().newPage(); }

private:
    CupsPrinter();

    // The PDF being made, by whichever writer makes it.
    Printer& document() const;
    const QByteArray& pdfData() const;

    QString m_queue;
    QPageLayout m_layout;
    QString m_title;
    QString m_error;
    // The server could not be asked for the queue at all: the document cannot start, and m_error says why.
    bool m_unreachable = false;
    bool m_cancelled = false;
    QString m_held;
    std::unique_ptr<PaintPrinter> m_painted;
    std::unique_ptr<PlainPdfPrinter> m_plain;
};
