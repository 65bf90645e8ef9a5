#include "NativeHook.h"

#include "MHookMe2.h"
#include "WindowMovingEvent.h"
#include "WindowRect.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <windows.h>

namespace
{

constexpr char KeepCaptionActive[] = "KeepCaptionActive";
// Where a subclassed window keeps the window procedure it had, as the system's own subclassing does.
constexpr wchar_t OldWindowProcProperty[] = L"Tinselpick.OldWindowProc";

// WM_MOVING gives the window's rectangle the drag is about to give it, in device pixels; the sink works with the frame
// as WindowRect reads it, also in device pixels, but without the resize border Windows 10 does not draw. The one
// conversion between the two is the shift from the one to the other, taken from where the window is now.
void rewriteMove(QWidget* window, HWND hwnd, RECT* proposed)
{
    RECT current;
    if (!GetWindowRect(hwnd, &current))
        return;
    const QRect frame = WindowRect::get(window);
    const QPoint border = frame.topLeft() - QPoint(current.left, current.top);
    const QRect offered(QPoint(proposed->left, proposed->top) + border, frame.size());
    WindowMovingEvent event(offered);
    const QPointer<QWidget> alive(window);
    MHookMe2::HookWindowProc(window, &event);
    if (alive.isNull() || event.frame().topLeft() == offered.topLeft())
        return;
    // Only the place changes: the size of a window being dragged is the window system's to keep.
    const LONG width = proposed->right - proposed->left;
    const LONG height = proposed->bottom - proposed->top;
    const QPoint place = event.frame().topLeft() - border;
    proposed->left = place.x();
    proposed->top = place.y();
    proposed->right = proposed->left + width;
    proposed->bottom = proposed->top + height;
}

// The window procedure of a hooked window: Qt's own, with the two messages Qt has no event for taken first. (Qt's
// native event filters never see WM_MOVING, so subclassing is the way in, as it is for any Windows program.)
LRESULT CALLBACK hookedWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto previous = reinterpret_cast<WNDPROC>(GetPropW(hwnd, OldWindowProcProperty));
    if (previous == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropW(hwnd, OldWindowProcProperty);
        return CallWindowProcW(previous, hwnd, message, wParam, lParam);
    }
    if (message == WM_MOVING || message == WM_NCACTIVATE) {
        if (QWidget* window = QWidget::find(reinterpret_cast<WId>(hwnd))) {
            if (message == WM_MOVING && lParam != 0 && MHookMe2::isHooked(window))
                rewriteMove(window, hwnd, reinterpret_cast<RECT*>(lParam));
            // The title bar is about to be drawn inactive: drawn active instead while the window is meant to look so.
            if (message == WM_NCACTIVATE && wParam == FALSE && window->property(KeepCaptionActive).toBool())
                return DefWindowProcW(hwnd, WM_NCACTIVATE, TRUE, lParam);
        }
    }
    return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

bool nativeWindows()
{
    return QGuiApplication::platformName() == QLatin1String("windows");
}

void subclass(HWND hwnd)
{
    if (hwnd == nullptr || GetPropW(hwnd, OldWindowProcProperty) != nullptr)
        return;
    const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    if (previous == nullptr || previous == &hookedWindowProc)
        return;
    SetPropW(hwnd, OldWindowProcProperty, reinterpret_cast<HANDLE>(previous));
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&hookedWindowProc));
}

void unsubclass(HWND hwnd)
{
    const auto previous = reinterpret_cast<WNDPROC>(GetPropW(hwnd, OldWindowProcProperty));
    if (hwnd == nullptr || previous == nullptr)
        return;
    // Someone who subclassed the window after us still holds our procedure: then it stays, and passes messages on.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)) == &hookedWindowProc) {
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropW(hwnd, OldWindowProcProperty);
    }
}

HWND handleOf(const QWidget* widget)
{
    return reinterpret_cast<HWND>(widget->internalWinId());
}

// Qt makes a new native window for a widget now and then (a change of flags, a new screen): the new one is
// subclassed as it appears.
class WinIdWatch : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WinIdChange && watched->isWidgetType())
            subclass(handleOf(static_cast<QWidget*>(watched)));
        return false;
    }
};

WinIdWatch* winIdWatch()
{
    static QPointer<WinIdWatch> instance;
    if (instance.isNull())
        instance = new WinIdWatch(QCoreApplication::instance());
    return instance;
}

} // namespace

namespace NativeHook
{

void attach(QWidget* hWnd)
{
    if (!nativeWindows())
        return;
    hWnd->installEventFilter(winIdWatch());
    // The window procedure belongs to the native window, which a hidden window may not have yet.
    subclass(reinterpret_cast<HWND>(hWnd->winId()));
}

void detach(QWidget* hWnd)
{
    keepCaptionActive(hWnd, false);
    if (!nativeWindows())
        return;
    hWnd->removeEventFilter(winIdWatch());
    unsubclass(handleOf(hWnd));
}

void keepCaptionActive(QWidget* window, bool active)
{
    if (window->property(KeepCaptionActive).toBool() == active)
        return;
    window->setProperty(KeepCaptionActive, active ? QVariant(true) : QVariant());
    const HWND hwnd = handleOf(window);
    if (!nativeWindows() || hwnd == nullptr)
        return;
    // Redraw the title bar in the state it should show now; going back, it is active only if the window really is.
    SendMessageW(hwnd, WM_NCACTIVATE, (active || GetActiveWindow() == hwnd) ? TRUE : FALSE, 0);
}

} // namespace NativeHook
