#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>

class QAbstractItemView;
class QMouseEvent;

// Reports a list view's mouse presses and releases, clicks on its entries, and its context-menu and Delete keys as
// signals, so that the window decides what they do rather than the view's defaults. The view's own context menus are
// swallowed: a mouse-triggered one is left to the press, release or click that caused it.
class ListViewEvents : public QObject
{
    Q_OBJECT
public:
    // Whether a right-button press selects the entry under the pointer, as it does in a plain view. Where presses
    // select, they do so whatever modifier keys are held.
    enum class RightPress { Selects, LeavesSelection };

    ListViewEvents(QAbstractItemView* view, RightPress rightPress);

signals:
    // Positions are global screen coordinates. A double-click's second press counts as a press.
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint globalPos);
    void mouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint globalPos);
    // A press and release of the same button on the same entry; `row` is that entry's.
    void entryClicked(int row, QPoint globalPos);
    // The context-menu key (or Shift+F10) while the view has the focus; `globalPos` is where a menu belongs: at the
    // selected entry when it is in sight, else the view's top-left corner.
    void contextMenuKey(QPoint globalPos);
    void deleteKey();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mouseEvent(QEvent* event);
    bool resentWithoutModifiers(const QMouseEvent* mouse);
    QPoint keyboardMenuPosition() const;

    QAbstractItemView* m_view;
    RightPress m_rightPress;
    QPersistentModelIndex m_pressedEntry;
    Qt::MouseButton m_pressedButton = Qt::NoButton;
    // True while a press is handed on to the view in a form of our own, which the filter lets through untouched.
    bool m_resending = false;
};
