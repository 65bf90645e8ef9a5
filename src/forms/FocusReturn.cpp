#include "FocusReturn.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

FocusReturn::FocusReturn(QWidget* home) : QObject(home), m_home(home)
{
    qApp->installEventFilter(this);
}

bool FocusReturn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        const auto* window = static_cast<QWidget*>(watched);
        // Once the closing is over: a dialog that closes its owner's dialog too ends in one return, not two.
        if (window->isWindow() && window->isModal() && !m_pending) {
            m_pending = true;
            QTimer::singleShot(0, this, &FocusReturn::returnFocus);
        }
    }
    return false;
}

void FocusReturn::returnFocus()
{
    m_pending = false;
    // A menu that is open holds the keyboard until it closes.
    if (QApplication::activePopupWidget() != nullptr)
        return;
    QWidget* target = QApplication::activeModalWidget();
    if (target == nullptr)
        target = m_home;
    if (target == nullptr || !target->isVisible() || target->isMinimized())
        return;
    if (QApplication::activeWindow() != target)
        target->activateWindow();
}
