#include "NativeHook.h"

// X11 and Wayland move a dragged window without asking the program, and the window manager alone draws title bars:
// there is nothing to attach to.
namespace NativeHook
{

void attach(QWidget*) {}

void detach(QWidget*) {}

void keepCaptionActive(QWidget*, bool) {}

} // namespace NativeHook
