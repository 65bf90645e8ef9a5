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
    // move or resize the program asked for is still on its way. Where the window manager tells the frame it drew,
    // the frame is Qt's client rectangle with that around it: Qt's own frame margins may be out of date.
    const qreal ratio = window->devicePixelRatioF();
    const auto scaled = [ratio](const QRect& rect) {
        return QRect(QPoint(qRound(rect.x() * ratio), qRound(rect.y() * ratio)),
                     QSize(qRound(rect.width() * ratio), qRound(rect.height() * ratio)));
    };
    const auto border = NativeFrame::border(window);
    const QRect estimate = border ? scaled(window->geometry()).marginsAdded(*border) : scaled(window->frameGeometry());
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
    const qreal ratio = window->devicePixelRatioF();
    // Where the window manager tells the frame it drew, the client goes where that frame puts it: Qt places a
    // client exactly, while its own idea of the frame around it can be out of date (a window shown again after it
    // was hidden), which would put the frame off by a title bar.
    if (const auto border = NativeFrame::border(window)) {
        const QPoint client = topLeft + QPoint(border->left(), border->top());
        window->setGeometry(QRect(QPoint(qRound(client.x() / ratio), qRound(client.y() / ratio)), window->size()));
        return;
    }
    // Qt's record first, to the nearest logical pixel, so that it is right at once even while the window manager
    // holds the window back (minimised with its owner); then the exact place, where the window system can be asked.
    window->move(qRound(topLeft.x() / ratio), qRound(topLeft.y() / ratio));
    NativeFrame::move(window, topLeft);
}

} // namespace WindowRect
