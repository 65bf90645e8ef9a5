#pragma once

#include <QTextBrowser>
#include <QTextObjectInterface>

// The help viewer's page. A help file is only text: the page reads no file its topics name, so an image or a style
// sheet given as a path (a device that never ends, a file of someone else's) is never opened. It draws images
// itself, as nothing, because the text layout's own image drawing opens any path it is given.
class HelpPage : public QTextBrowser, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit HelpPage(QWidget* parent = nullptr);

    QVariant loadResource(int type, const QUrl& name) override;

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;
};
