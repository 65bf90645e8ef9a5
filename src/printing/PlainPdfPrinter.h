#pragma once

#include "Printer.h"

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QStringList>

#include <memory>

class PdfFont;

// A printer that writes a PDF itself, for documents of plain text in one TrueType font. It lays out and draws what
// PaintPrinter would on the same pages, in the same font and sizes, but sets each text straight from the font's
// own tables, so that a document of many thousands of slips is written in a fraction of the time a general text
// layout needs. The font goes into the file as a subset holding the glyphs used, with a map back to the text, so
// the words can be searched and copied.
//
// It takes only texts whose characters each stand for one glyph of the application's font, written left to right
// and never joined or combined (Latin, Greek and Cyrillic letters, digits, punctuation); anything else needs the
// general text layout of PaintPrinter. The callers know every text of a document before it starts, and choose.
class PlainPdfPrinter : public Printer
{
public:
    ~PlainPdfPrinter() override;

    // A PDF titled `title` on pages of `layout`, whose every text is one of `texts` (or a part of one cut at its
    // blanks or between its characters); null when any of them needs more than this printer can do. With a `path`,
    // endDoc() writes the file there whole (an existing file is replaced only then); without one, pdfData() holds
    // the document once it has ended.
    static std::unique_ptr<PlainPdfPrinter> create(const QPageLayout& layout, const QString& title,
                                                   const QStringList& texts, const QString& path = {});
    const QByteArray& pdfData() const { return m_document; }

    bool startDoc() override;
    float textWidth(const QString& text) const override;
    float textHeight(const QString& text) const override;
    void line(float x1, float y1, float x2, float y2) override;
    void rectangle(float x1, float y1, float x2, float y2) override;
    float pageHeight() const override;
    float pageWidth() const override;
    void setLineStyle(LineStyle style) override;
    void setFontSize(float points) override;
    void printTurned(float x, float y, const QString& text) override;
    bool finishDoc() override;
    bool endDoc() override;
    void abortDoc() override;
    QString destination() const override { return m_path; }
    QString errorString() const override { return m_error; }

protected:
    void drawText(float x, float y, const QString& text) override;
    float lineHeight() const override;
    bool startPage() override;

private:
    PlainPdfPrinter(PdfFont& font, const QPageLayout& layout, const QString& title, const QString& path);

    // Page coordinates, in points from the bottom-left corner, of a point in twips from the printable area's
    // top-left corner.
    void appendPoint(float x, float y);
    // A length in the font's units at the current size, in twips.
    float twips(int fontUnits) const;
    void appendText(const QString& text, bool turned, float x, float baseline);
    void endPage();

    PdfFont& m_font;
    QRectF m_paper;
    QRectF m_printable;
    QString m_title;
    QString m_path;
    QString m_error;
    bool m_started = false;
    bool m_finished = false;

    float m_defaultSize;
    float m_size;
    // The size and line style last set on the current page, which starts with neither.
    float m_pageSize = -1;
    int m_pageLine = -1;
    LineStyle m_lineStyle = LineStyle::Solid;

    // The document so far: its pages' content, the objects written and where each starts.
    QByteArray m_content;
    QByteArray m_document;
    QList<qsizetype> m_offsets;
    QList<int> m_pages;
    // Which glyphs the text used, and the character each stands for.
    QList<char16_t> m_used;
};

// A printer for a PDF file at `path`, on the page a PDF printer would use (as PaintPrinter::pdfFile): written
// directly when every text the document holds is among `texts` and this printer can set them all, else through the
// general text layout.
std::unique_ptr<Printer> pdfFilePrinter(const QString& path, const QStringList& texts);
