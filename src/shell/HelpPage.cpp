#include "HelpPage.h"

#include <QAbstractTextDocumentLayout>

HelpPage::HelpPage(QWidget* parent) : QTextBrowser(parent)
{
    document()->documentLayout()->registerHandler(QTextFormat::ImageObject, this);
}

QVariant HelpPage::loadResource(int, const QUrl&)
{
    // Empty, not nothing: given nothing, the document would go and read the file itself.
    return QByteArray();
}

QSizeF HelpPage::intrinsicSize(QTextDocument*, int, const QTextFormat&)
{
    return {};
}

void HelpPage::drawObject(QPainter*, const QRectF&, QTextDocument*, int, const QTextFormat&) {}
