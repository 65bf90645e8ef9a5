/*
 * Outlines whichever control has the keyboard focus, using a widget of its own laid over the
 * control as its child. attachAll() gives a mark to each push button that Tab can reach and to
 * each item view. The event filter then shows the mark on focus in, hides it on focus out and
 * keeps it the control's size.
 */
#include "FocusMark.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QPushButton>

void FocusMark::attach(QWidget* control)
{
    new FocusMark(control);
}

void FocusMark::attachAll(QWidget* window)
{
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        // A button that takes focus only by a click, or not at all, gets no mark.
        if (button->focusPolicy() & Qt::TabFocus)
            attach(button);
    }
    for (QAbstractItemView* list : window->findChildren<QAbstractItemView*>())
        attach(list);
}

FocusMark::FocusMark(QWidget* control)
    : QWidget(control), m_control(control), m_isList(qobject_cast<QAbstractItemView*>(control) != nullptr)
{
    setObjectName(QStringLiteral("focusMark"));
    // Drawn over the control, never in the way of the mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(control->rect());
    // A control that already had focus when the mark was attached shows it at once, since its
    // FocusIn event has passed.
    setVisible(control->hasFocus());
    control->installEventFilter(this);
}

bool FocusMark::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::FocusIn:
            setGeometry(m_control->rect());
            raise();
            show();
            break;
        case QEvent::FocusOut:
            hide();
            break;
        case QEvent::Resize:
            setGeometry(m_control->rect());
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
    if (m_isList) {
        QPen pen(palette().color(QPalette::Active, QPalette::Highlight), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    } else {
        painter.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
        // The half-pixel inset puts the one-pixel dotted line on whole pixels, three inside the
        // edge.
        painter.drawRect(QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5));
    }
}
