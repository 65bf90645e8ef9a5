#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the requests to end the program that arrive as signals (SIGTERM, SIGHUP, SIGINT) into `received`, delivered
// by the event loop, where it is safe to write files and leave. While one of these lives, those signals no longer
// end the program by themselves; the handlers before it come back when it goes. Only the first one living at a
// time listens. Where the system has no such signals it never emits.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Whether this one is listening.
    bool isListening() const { return m_notifier != nullptr; }

signals:
    void received(int signal);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};
