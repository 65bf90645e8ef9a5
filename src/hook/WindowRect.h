#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// The outer frame of a top-level window in device pixels, read from and set on the window system itself. Docking
// two windows edge to edge needs this precision: at a scale factor such as 2, a frame border one device pixel wide
// is half a logical pixel, and positions in logical pixels can only land on every other device pixel, which leaves
// a seam between the windows.
namespace WindowRect
{

// The window's outer frame rectangle (title bar and borders included) in device pixels of the screen.
QRect get(QWidget* window);

// The window system's own record alone, where there is one (else Qt's, as get() gives it). get() trusts Qt's
// record where the two differ, as the window system may not have carried out a move yet; once it has had time, the
// window system's record is the truth, and this is what shows a window that did not land where it was put.
QRect settled(QWidget* window);

// Places the window so that its outer frame's top-left corner is at `topLeft`, in device pixels; its size stays.
void move(QWidget* window, QPoint topLeft);

} // namespace WindowRect
