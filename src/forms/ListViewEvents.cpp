#include "ListViewEvents.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

ListViewEvents::ListViewEvents(QAbstractItemView* view, RightPress rightPress)
    : QObject(view), m_view(view), m_rightPress(rightPress)
{
    // Mouse events and mouse-triggered context menus reach the viewport; keys and keyboard-triggered context menus
    // reach the focused view itself.
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
}

bool ListViewEvents::eventFilter(QObject* watched, QEvent* event)
{
    if (m_resending)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return watched == m_view->viewport() && mouseEvent(event);
    case QEvent::ContextMenu:
        if (static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
            emit contextMenuKey(keyboardMenuPosition());
        return true;
    case QEvent::KeyPress: {
        if (watched != m_view)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Delete && modifiers == Qt::NoModifier) {
            emit deleteKey();
            return true;
        }
        if (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
            emit contextMenuKey(keyboardMenuPosition());
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

bool ListViewEvents::mouseEvent(QEvent* event)
{
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint position = mouse->position().toPoint();
    const QPoint globalPos = mouse->globalPosition().toPoint();
    const bool keepSelection = m_rightPress == RightPress::LeavesSelection;

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_pressedEntry = m_view->indexAt(position);
        m_pressedButton = mouse->button();
        emit mousePressed(mouse->button(), mouse->modifiers(), globalPos);
        if (keepSelection && mouse->button() == Qt::RightButton)
            return true;
        return !keepSelection && resentWithoutModifiers(mouse);
    case QEvent::MouseButtonRelease: {
        const QModelIndex entry = m_view->indexAt(position);
        const bool click = entry.isValid() && m_pressedEntry.isValid() && entry.row() == m_pressedEntry.row() &&
                           mouse->button() == m_pressedButton;
        m_pressedEntry = QPersistentModelIndex();
        m_pressedButton = Qt::NoButton;
        emit mouseReleased(mouse->button(), mouse->modifiers(), globalPos);
        if (click)
            emit entryClicked(entry.row(), globalPos);
        if (keepSelection)
            return mouse->button() == Qt::RightButton;
        return resentWithoutModifiers(mouse);
    }
    default:
        // Dragging with the right button held would select what it passes over.
        return keepSelection && (mouse->buttons() & Qt::RightButton) && !(mouse->buttons() & Qt::LeftButton);
    }
}

bool ListViewEvents::resentWithoutModifiers(const QMouseEvent* mouse)
{
    if (mouse->modifiers() == Qt::NoModifier)
        return false;
    // A press selects the entry under the pointer whatever keys are held: with Ctrl the view would take the
    // selection off an entry that is already selected, and a menu opened on it would act on nothing. The view sees
    // the same press (and its release) without the keys.
    QMouseEvent plain(mouse->type(), mouse->position(), mouse->scenePosition(), mouse->globalPosition(),
                      mouse->button(), mouse->buttons(), Qt::NoModifier, mouse->pointingDevice());
    m_resending = true;
    QCoreApplication::sendEvent(m_view->viewport(), &plain);
    m_resending = false;
    return true;
}

QPoint ListViewEvents::keyboardMenuPosition() const
{
    // The commands act on the selected entry, so the menu opens beside it.
    const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
    const QModelIndex entry = selected.isEmpty() ? m_view->currentIndex() : selected.first();
    const QRect area = entry.isValid() ? m_view->visualRect(entry) : QRect();
    if (!area.isValid() || !m_view->viewport()->rect().intersects(area))
        return m_view->viewport()->mapToGlobal(QPoint(0, 0));
    return m_view->viewport()->mapToGlobal(area.bottomLeft());
}
