#pragma once

#include <QEvent>
#include <QRect>

// Sent to a hooked window's sink while the user drags the window, before the window has moved, where the window
// system asks first (Windows does, X11 does not). It carries the frame the drag would give the window, as
// WindowRect reads frames (the outer frame, in device pixels of the screen); a sink that wants the window elsewhere
// writes the frame it should have instead.
class WindowMovingEvent : public QEvent
{
public:
    explicit WindowMovingEvent(const QRect& frame) : QEvent(type()), m_frame(frame) {}

    static QEvent::Type type()
    {
        static const auto registered = QEvent::Type(QEvent::registerEventType());
        return registered;
    }

    QRect frame() const { return m_frame; }
    void setFrame(const QRect& frame) { m_frame = frame; }

private:
    QRect m_frame;
};
