#include "NativeFrame.h"

#include <QGuiApplication>
#include <QWidget>

#include <dwmapi.h>
#include <windows.h>

// Windows: the frame as the user sees it. Since Windows 10 a window's rectangle (GetWindowRect) takes in a resize
// border that is not drawn; the desktop window manager knows the drawn frame. Where it has no answer (no
// composition, Wine) the window's rectangle is the drawn frame. Windows keeps both up to date as soon as a move
// returns, so they are exact at once.
namespace NativeFrame
{

namespace
{

HWND handleOf(QWidget* window)
{
    if (window == nullptr || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created) ||
        QGuiApplication::platformName() != QLatin1String("windows"))
        return nullptr;
    return reinterpret_cast<HWND>(window->internalWinId());
}

QRect fromRect(const RECT& rect)
{
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

} // namespace

std::optional<QRect> rect(QWidget* window)
{
    const HWND hwnd = handleOf(window);
    RECT outer;
    // A minimised window's rectangle is a parking place far off the screen; Qt's record keeps where it will be back.
    if (hwnd == nullptr || IsIconic(hwnd) || !GetWindowRect(hwnd, &outer))
        return std::nullopt;
    RECT drawn;
    if (IsWindowVisible(hwnd) &&
        SUCCEEDED(DwmGetWindowAttribute(hwnd, DWMWA_EXTENDED_FRAME_BOUNDS, &drawn, sizeof drawn)) &&
        drawn.right > drawn.left && drawn.bottom > drawn.top)
        return fromRect(drawn);
    return fromRect(outer);
}

std::optional<QMargins> border(QWidget*)
{
    // Windows keeps the frame itself and answers for it at once: rect() is exact.
    return std::nullopt;
}

bool move(QWidget* window, QPoint topLeft)
{
    const HWND hwnd = handleOf(window);
    RECT outer;
    if (hwnd == nullptr || !GetWindowRect(hwnd, &outer))
        return false;
    const auto drawn = rect(window);
    if (!drawn)
        return false;
    // The window's rectangle goes where it makes the drawn frame land on `topLeft`.
    const int x = topLeft.x() - (drawn->left() - outer.left);
    const int y = topLeft.y() - (drawn->top() - outer.top);
    return SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

bool immediate()
{
    return QGuiApplication::platformName() == QLatin1String("windows");
}

} // namespace NativeFrame
