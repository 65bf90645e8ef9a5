#include "WindowRect.h"

#include "NativeFrame.h"

#include <QWidget>

#include <QtMath>

#include <cstdlib>

namespace WindowRect
{

QRect get(QWidget* window)
{
    // Qt's own record, scaled to device pixels: right but for rounding, and ahead of the window system while a
    // move or resize the program asked for is still on its way.
    const QRect frame = window->frameGeometry();
    const qreal ratio = window->devicePixelRatioF();
    const QRect estimate(QPoint(qRound(frame.x() * ratio), qRound(frame.y() * ratio)),
                         QSize(qRound(frame.width() * ratio), qRound(frame.height() * ratio)));
    const auto native = NativeFrame::rect(window);
    if (!native)
        return estimate;
    if (NativeFrame::immediate())
        return *native;
    // The window system's record is exact once the two agree within what rounding explains; where they do not,
    // the window system has not caught up yet, and Qt's is the one that is about to come true.
    const int slack = qCeil(ratio) + 1;
    const auto near = [slack](int a, int b) { return std::abs(a - b) <= slack; };
    if (near(native->left(), estimate.left()) && near(native->top(), estimate.top()) &&
        near(native->right(), estimate.right()) && near(native->bottom(), estimate.bottom()))
        return *native;
    return estimate;
}

QRect settled(QWidget* window)
{
    const auto native = NativeFrame::rect(window);
    return native ? *native : get(window);
}

void move(QWidget* window, QPoint topLeft)
{
    // Qt's record first, to the nearest logical pixel, so that it is right at once even while the window manager
    // holds the window back (minimised with its owner); then the exact place, where the window system can be asked.
    const qreal ratio = window->devicePixelRatioF();
    window->move(qRound(topLeft.x() / ratio), qRound(topLeft.y() / ratio));
    NativeFrame::move(window, topLeft);
}

} // namespace WindowRect
