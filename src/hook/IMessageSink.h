#pragma once

#include <QtGlobal>

class QEvent;
class QWidget;

// An object that sees the events of hooked windows before the windows do (see MHookMe2). One sink may serve several
// windows and tells them apart by the window it is given.
class IMessageSink
{
public:
    virtual ~IMessageSink() = default;

    // Handles `event` for `hWnd` and returns the event's result. A sink that wants the window's own handling calls
    // MHookMe2::CallOldWindowProc with the same two values and returns what that gives; a sink that answers the event
    // itself returns its own value, and the window never sees the event. It may change what the event carries
    // before passing it on. Throwing unhooks the window.
    virtual qintptr WindowProc(QWidget* hWnd, QEvent* event)
    {
        Q_UNUSED(hWnd);
        Q_UNUSED(event);
        return 0;
    }
};
