#include "CaptionFrame.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

CaptionFrame::CaptionFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

void CaptionFrame::paintEvent(QPaintEvent*)
{
    // Styles draw a group box's line below its caption, which puts the line right on top of controls laid out
    // for a line through the caption. The frame is therefore drawn here: an etched line whose top runs through
    // the middle of the caption.
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int lineY = metrics.height() / 2;
    const int gap = 2;
    const QRect caption(lineY, 0, metrics.horizontalAdvance(title()) + 2 * gap, metrics.height());

    painter.save();
    painter.setClipRegion(QRegion(rect()).subtracted(caption));
    qDrawShadeRect(&painter, rect().adjusted(0, lineY, 0, 0), palette(), true, 1, 0);
    painter.restore();
    style()->drawItemText(&painter, caption, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), title(),
                          QPalette::WindowText);
}
