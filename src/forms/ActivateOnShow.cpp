#include "ActivateOnShow.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace
{

class Activator : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The Show event comes before the native window is shown, and a hidden window cannot be activated: the
        // activation waits for the event loop, which a modal dialog's exec() runs once the window is up.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            const QPointer<QWidget> window(static_cast<QWidget*>(watched));
            QTimer::singleShot(0, this, [window] {
                if (window.isNull() || !window->isVisible())
                    return;
                window->raise();
                window->activateWindow();
            });
        }
        return false;
    }
};

} // namespace

void activateOnShow(QWidget* window)
{
    window->installEventFilter(new Activator(window));
}
