#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

#include <optional>

class QWidget;

// The window system's own record of a top-level window's outer frame, in device pixels. One implementation per
// window system, chosen by the build; each answers "cannot" (nullopt, false) where it does not apply, for instance
// when the program runs on another platform plugin.
namespace NativeFrame
{

std::optional<QRect> rect(QWidget* window);
// The frame the window manager drew around the window's client area, as it says itself; nullopt where it has not
// said (the window is not framed yet) or there is nobody to ask. Where this is known, the client's place, which Qt
// keeps exactly, tells the frame's; Qt's own idea of the frame can lag behind after the window was hidden.
std::optional<QMargins> border(QWidget* window);
// Asks the window system to put the frame's top-left corner at `topLeft`; false where it cannot be asked.
bool move(QWidget* window, QPoint topLeft);
// Whether the window system's record is up to date the moment a move returns (Windows), so that it is the truth
// even where Qt's record differs; where it is not (X11, whose window manager moves windows later), Qt's may be ahead.
bool immediate();

} // namespace NativeFrame
