#pragma once

#include <QString>
#include <QStringList>

// A page printer as the results table needs it, in twips (1440 to the inch) from the top-left corner of the
// printable area, y growing downwards. It keeps a current position: printing a text puts the text's top-left corner
// there and moves the position to the text's end; ending the line moves it one line down to the left edge.
//
// The layout code draws only through this class, so the same layout goes to a printer queue, to a PDF file or to a
// recording double in the tests.
class Printer
{
public:
    virtual ~Printer() = default;

    // Told before the document starts every text it will print (each may come out whole or in parts cut at its
    // blanks or between its characters): a printer that can set such texts more directly may choose to. The
    // layout comes out the same either way.
    virtual void expectTexts(const QStringList&) {}
    // The document's title, where the destination keeps one (a print job's name, a PDF's title).
    virtual void setDocumentTitle(const QString&) {}
    // Opens the document; false when the printer or the file refuses it, and then nothing may be drawn.
    virtual bool startDoc() = 0;

    float currentX() const { return m_x; }
    float currentY() const { return m_y; }
    void setCurrentX(float x) { m_x = x; }
    void setCurrentY(float y) { m_y = y; }

    // Prints `text` at the current position without ending the line.
    void print(const QString& text);
    // The current y moves down by one line height, the current x back to the left edge.
    void endLine();

    // The printed size of a text in the printer's font.
    virtual float textWidth(const QString& text) const = 0;
    virtual float textHeight(const QString& text) const = 0;

    virtual void line(float x1, float y1, float x2, float y2) = 0;
    // The outline of the rectangle with opposite corners (x1, y1) and (x2, y2); nothing is filled.
    virtual void rectangle(float x1, float y1, float x2, float y2) = 0;

    // Height of the printable area of a page, for layouts that continue on the next page.
    virtual float pageHeight() const = 0;
    // Width of the printable area of a page, for layouts that must fit it or divide it.
    virtual float pageWidth() const = 0;

    // What a slip needs beyond a table. A printer that has only one font and one kind of line may leave these as
    // they are: the layout still comes out, only plainer.
    enum class LineStyle { Solid, Dashed, Dotted };
    // The style of the lines drawn from now on.
    virtual void setLineStyle(LineStyle) {}
    // The size of the text printed and measured from now on, in points; 0 goes back to the printer's own font.
    virtual void setFontSize(float) {}
    // Prints `text` turned half a turn, as it reads to someone across the table: its first character's top-left
    // corner at (x, y), the text running leftwards and standing above y. The current position does not move.
    virtual void printTurned(float x, float y, const QString& text)
    {
        drawText(x - textWidth(text), y - lineHeight(), text);
    }
    // Ends the current page and starts the next, position at the top-left corner; false when that failed.
    bool newPage();

    // Completes the document without handing it over yet. Where the whole document is made before it goes anywhere
    // this is the slow last step, after which it can still be given up with abortDoc(); elsewhere it does nothing.
    virtual bool finishDoc() { return true; }
    // Ends the document and hands it over, to the printer queue or the file. False when that failed; then nothing
    // may be taken as printed.
    virtual bool endDoc() = 0;
    // Gives up a started document, so that no part of it comes out.
    virtual void abortDoc() = 0;

    // For the message the user sees when a step failed: where the document goes (a printer's name or a file's
    // path; empty when unknown) and why the step failed, in the system's own words (empty when it gave none).
    virtual QString destination() const { return {}; }
    virtual QString errorString() const { return {}; }
    // The user stopped waiting for the printer: the step failed, and there is nothing to tell.
    virtual bool cancelled() const { return false; }
    // A document handed over and accepted, but held where it cannot come out yet (a stopped printer): why, in words
    // for the user. Empty when it will come out.
    virtual QString heldReason() const { return {}; }
    // After a successful endDoc(): false when the system took the document but does not say whether it will come out
    // (a spooler that hands it on later), so that it cannot count as printed.
    virtual bool outcomeKnown() const { return true; }

protected:
    virtual void drawText(float x, float y, const QString& text) = 0;
    virtual float lineHeight() const = 0;
    virtual bool startPage() = 0;

private:
    float m_x = 0;
    float m_y = 0;
};
