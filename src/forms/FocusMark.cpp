#include "FocusMark.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

void FocusMark::attach(QAbstractScrollArea* view)
{
    new FocusMark(view);
}

FocusMark::FocusMark(QAbstractScrollArea* view) : QWidget(view), m_view(view)
{
    setObjectName(QStringLiteral("focusMark"));
    // Drawn over the list, never in the way of the mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(view->rect());
    setVisible(view->hasFocus());
    view->installEventFilter(this);
}

bool FocusMark::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view) {
        switch (event->type()) {
        case QEvent::FocusIn:
            setGeometry(m_view->rect());
            raise();
            show();
            break;
        case QEvent::FocusOut:
            hide();
            break;
        case QEvent::Resize:
            setGeometry(m_view->rect());
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}
