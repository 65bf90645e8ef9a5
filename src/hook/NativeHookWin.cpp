#include "NativeHook.h"

#include "MHookMe2.h"
#include "WindowMovingEvent.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <windows.h>

namespace
{

constexpr char KeepCaptionActive[] = "KeepCaptionActive";

HWND handleOf(const QWidget* widget)
{
    return reinterpret_cast<HWND>(widget->window()->internalWinId());
}

// WM_MOVING gives the frame the drag is about to give the window, in device pixels; the sink works in Qt's
// device-independent ones. Converting the shift against where the window is now, rather than the coordinates
// themselves, keeps it right on any screen and any scale.
void rewriteMove(QWidget* window, HWND hwnd, RECT* proposed)
{
    RECT current;
    if (!GetWindowRect(hwnd, &current))
        return;
    const qreal ratio = window->devicePixelRatioF();
    const QRect frame = window->frameGeometry();
    const QPoint shift(qRound((proposed->left - current.left) / ratio), qRound((proposed->top - current.top) / ratio));
    const QRect offered = frame.translated(shift);
    WindowMovingEvent event(offered);
    const QPointer<QWidget> alive(window);
    MHookMe2::HookWindowProc(window, &event);
    if (alive.isNull() || event.frame().topLeft() == offered.topLeft())
        return;
    // Only the place changes: the size of a window being dragged is the window system's to keep.
    const LONG width = proposed->right - proposed->left;
    const LONG height = proposed->bottom - proposed->top;
    proposed->left = current.left + qRound((event.frame().left() - frame.left()) * ratio);
    proposed->top = current.top + qRound((event.frame().top() - frame.top()) * ratio);
    proposed->right = proposed->left + width;
    proposed->bottom = proposed->top + height;
}

// Sees the program's window messages before Qt does; only the few that Qt has no event for are taken.
class MessageFilter : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        auto* msg = static_cast<MSG*>(message);
        if (msg->message != WM_MOVING && msg->message != WM_NCACTIVATE)
            return false;
        QWidget* window = QWidget::find(reinterpret_cast<WId>(msg->hwnd));
        if (window == nullptr)
            return false;

        if (msg->message == WM_MOVING) {
            if (MHookMe2::isHooked(window) && msg->lParam != 0)
                rewriteMove(window, msg->hwnd, reinterpret_cast<RECT*>(msg->lParam));
            // Qt and the default handling still see the message, with the frame as the sink left it.
            return false;
        }

        // The title bar is about to be drawn inactive: draw it active instead while the window is meant to look so.
        if (msg->wParam == FALSE && window->property(KeepCaptionActive).toBool()) {
            *result = DefWindowProcW(msg->hwnd, WM_NCACTIVATE, TRUE, msg->lParam);
            return true;
        }
        return false;
    }
};

void installFilter()
{
    static MessageFilter filter;
    static QPointer<QCoreApplication> installedOn;
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || installedOn == application)
        return;
    application->installNativeEventFilter(&filter);
    installedOn = application;
}

} // namespace

namespace NativeHook
{

void attach(QWidget*)
{
    installFilter();
}

void detach(QWidget* hWnd)
{
    keepCaptionActive(hWnd, false);
}

void keepCaptionActive(QWidget* window, bool active)
{
    if (window->property(KeepCaptionActive).toBool() == active)
        return;
    installFilter();
    window->setProperty(KeepCaptionActive, active ? QVariant(true) : QVariant());
    const HWND hwnd = handleOf(window);
    if (hwnd == nullptr)
        return;
    // Redraw the title bar in the state it should show now; going back, it is active only if the window really is.
    SendMessageW(hwnd, WM_NCACTIVATE, (active || GetActiveWindow() == hwnd) ? TRUE : FALSE, 0);
}

} // namespace NativeHook
