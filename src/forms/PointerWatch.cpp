/*
 * Reports pointer moves over a widget and its children in the outer widget's coordinates, through
 * a filter object parented to that widget, so it is deleted along with it.
 */
#include "PointerWatch.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace
{

class PointerWatcher : public QObject
{
public:
    PointerWatcher(QWidget* area, std::function<void(QPoint)> moved)
        : QObject(area), m_area(area), m_moved(std::move(moved))
    {
        watch(area);
        // Only the children present now are watched; widgets added later report nothing.
        for (QWidget* inner : area->findChildren<QWidget*>())
            watch(inner);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove) {
            auto* widget = static_cast<QWidget*>(watched);
            const QPoint local = static_cast<QMouseEvent*>(event)->position().toPoint();
            // A move at (5, 5) in a child placed at (20, 30) is reported as (25, 35).
            m_moved(widget == m_area ? local : widget->mapTo(m_area, local));
        }
        return false;
    }

private:
    void watch(QWidget* widget)
    {
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }

    QWidget* m_area;
    std::function<void(QPoint)> m_moved;
};

} // namespace

void watchPointer(QWidget* area, std::function<void(QPoint)> moved)
{
    new PointerWatcher(area, std::move(moved));
}
