#include "MHookMe2.h"

#include "IMessageSink.h"
#include "NativeHook.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace
{

constexpr char ObjectPointer[] = "ObjectPointer";
constexpr char OldWindowProc[] = "OldWindowProc";

quintptr readProperty(const QWidget* hWnd, const char* name)
{
    return hWnd->property(name).value<quintptr>();
}

// The handling a window has of its own: its event(), as Qt would call it. QObject declares event() public, so calling
// it through a QObject pointer reaches the window's own override without going back through the event filters.
qintptr ownWindowProc(QWidget* hWnd, QEvent* event)
{
    return static_cast<QObject*>(hWnd)->event(event) ? 1 : 0;
}

// Qt's side of the hook: installed as an event filter on every hooked window, it hands each event to HookWindowProc
// and keeps it from the window, whose own handling then runs only if the sink calls CallOldWindowProc. It holds no
// state, like the window procedure it stands for.
class Dispatcher : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        MHookMe2::HookWindowProc(static_cast<QWidget*>(watched), event);
        return true;
    }
};

Dispatcher* dispatcher()
{
    static QPointer<Dispatcher> instance;
    if (instance.isNull())
        instance = new Dispatcher(QCoreApplication::instance());
    return instance;
}

} // namespace

namespace MHookMe2
{

void HookWindow(QWidget* hWnd, IMessageSink* sink)
{
    if (readProperty(hWnd, OldWindowProc) != 0)
        return;
    // Both properties are in place before the filter can pass the first event on.
    hWnd->setProperty(ObjectPointer, QVariant::fromValue(reinterpret_cast<quintptr>(sink)));
    const WindowProcedure current = &ownWindowProc;
    hWnd->setProperty(OldWindowProc, QVariant::fromValue(reinterpret_cast<quintptr>(current)));
    hWnd->installEventFilter(dispatcher());
    NativeHook::attach(hWnd);
}

void UnhookWindow(QWidget* hWnd)
{
    if (readProperty(hWnd, OldWindowProc) != 0) {
        hWnd->removeEventFilter(dispatcher());
        NativeHook::detach(hWnd);
    }
    hWnd->setProperty(ObjectPointer, QVariant());
    hWnd->setProperty(OldWindowProc, QVariant());
}

qintptr CallOldWindowProc(QWidget* hWnd, QEvent* event)
{
    // A window the sink has just unhooked is back to its own handling, so that is what it falls back to.
    const quintptr stored = readProperty(hWnd, OldWindowProc);
    const WindowProcedure procedure = stored != 0 ? reinterpret_cast<WindowProcedure>(stored) : &ownWindowProc;
    return procedure(hWnd, event);
}

qintptr HookWindowProc(QWidget* hWnd, QEvent* event)
{
    auto* sink = reinterpret_cast<IMessageSink*>(readProperty(hWnd, ObjectPointer));
    if (sink == nullptr)
        return 0;

    const bool destroying = event->type() == QEvent::Destroy;
    // The sink's handling may delete the window (a deferred delete passed on); nothing is touched after that.
    const QPointer<QWidget> window(hWnd);
    qintptr result = 0;
    try {
        result = sink->WindowProc(hWnd, event);
    } catch (...) {
        // A sink that fails loses the window, silently: the window's later events go straight to it.
        if (!window.isNull())
            UnhookWindow(hWnd);
        result = 0;
    }
    // Qt sends Destroy from the window's destructor; the hook ends there, while the window still exists.
    if (destroying && !window.isNull())
        UnhookWindow(hWnd);
    return result;
}

bool isHooked(const QWidget* hWnd)
{
    return readProperty(hWnd, OldWindowProc) != 0;
}

} // namespace MHookMe2
