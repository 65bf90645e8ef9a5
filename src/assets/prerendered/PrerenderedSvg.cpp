/*
 * Draws a PNG drawn ahead of time through the QSvgRenderer interface, recovering the picture's own
 * size from the PNG's "Scale" note.
 */
#include "QSvgRenderer"

#include <QPainter>

QSvgRenderer::QSvgRenderer(const QString& fileName, QObject* parent) : QObject(parent), m_image(fileName)
{
    // prerender_art records the scale it drew at; a picture without the note is taken at its own size.
    bool ok = false;
    const int scale = m_image.text(QStringLiteral("Scale")).toInt(&ok);
    // A picture of 64×48 drawn at scale 2 is a 128×96 PNG, so m_size comes back as 64×48.
    m_size = ok && scale > 0 ? m_image.size() / scale : m_image.size();
}

void QSvgRenderer::render(QPainter* painter)
{
    render(painter, QRectF(QPointF(0, 0), m_size));
}

void QSvgRenderer::render(QPainter* painter, const QRectF& bounds)
{
    if (m_image.isNull())
        return;
    QRectF target = bounds;
    if (m_aspectRatioMode != Qt::IgnoreAspectRatio) {
        // The picture is fitted inside the bounds and centred: 64×48 into 100×100 keeping the
        // ratio gives 100×75, placed at y 12.5.
        const QSizeF fitted = QSizeF(m_size).scaled(bounds.size(), m_aspectRatioMode);
        target = QRectF(QPointF(0, 0), fitted);
        target.moveCenter(bounds.center());
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image);
    painter->restore();
}
