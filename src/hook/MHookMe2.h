#pragma once

#include <QtGlobal>

class IMessageSink;
class QEvent;
class QWidget;

// Routes every event of a window through a sink before the window's own handling, the way a subclassed window
// procedure would. A hooked window carries two properties and nothing else: "ObjectPointer", the sink (not owned:
// the sink must outlive the hook), and "OldWindowProc", the window's own handling to fall back on. The module itself
// remembers no windows, so any number may be hooked and dispatch may re-enter itself freely.
namespace MHookMe2
{

// A window's handling of one event; its result is 1 when the window handled the event, 0 when it did not.
using WindowProcedure = qintptr (*)(QWidget* hWnd, QEvent* event);

// Sends every later event of `hWnd` to `sink` first. A window that is hooked already keeps its first sink.
void HookWindow(QWidget* hWnd, IMessageSink* sink);

// Gives `hWnd` its own handling back. Harmless for a window that is not hooked.
void UnhookWindow(QWidget* hWnd);

// Runs the handling `hWnd` had before it was hooked and returns its result unchanged.
qintptr CallOldWindowProc(QWidget* hWnd, QEvent* event);

// The handling every hooked window gets: hands the event to the window's sink and returns the sink's result. A sink
// that throws loses the window (it is unhooked, the event's result is 0 and it goes no further); a window that is
// being destroyed is unhooked once its sink has seen that.
qintptr HookWindowProc(QWidget* hWnd, QEvent* event);

// Whether `hWnd` is hooked: its "OldWindowProc" property is present and not 0.
bool isHooked(const QWidget* hWnd);

} // namespace MHookMe2
