#pragma once

class QWidget;

// The part of the window hook that needs the window system's own messages, where it has any worth having. On
// Windows a hooked window's drag reaches its sink as a WindowMovingEvent before the window moves, and a window can
// keep its title bar drawn active while another of the program's windows has the focus. Elsewhere these do nothing:
// the sink sees the move afterwards as an ordinary move event, and the window manager draws the title bars.
namespace NativeHook
{

// Called by MHookMe2 as it hooks and unhooks a window.
void attach(QWidget* hWnd);
void detach(QWidget* hWnd);

// Keeps `window`'s title bar drawn active while `active` holds, whichever of the program's windows has the focus.
void keepCaptionActive(QWidget* window, bool active);

} // namespace NativeHook
