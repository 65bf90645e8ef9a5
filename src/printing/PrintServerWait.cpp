#include "PrintServerWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace PrintServerWait
{

namespace
{

Waiter& installed()
{
    static Waiter waiter;
    return waiter;
}

double& timeout()
{
    static double seconds = 5;
    return seconds;
}

// Waits with nothing shown and nothing to give up with: the time-out still ends a call to a server that never
// answers. The user's input waits meanwhile, so that no command starts while another is waiting.
bool waitQuietly(const std::function<bool()>& finished)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished())
            loop.quit();
    });
    poll.start(10);
    if (!finished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return true;
}

} // namespace

Waiter install(Waiter waiter)
{
    Waiter previous = std::move(installed());
    installed() = std::move(waiter);
    return previous;
}

bool wait(const QString& text, const std::function<bool()>& finished)
{
    if (finished())
        return true;
    if (installed())
        return installed()(text, finished);
    return waitQuietly(finished);
}

double timeoutSeconds()
{
    return timeout();
}

void setTimeoutSeconds(double seconds)
{
    timeout() = seconds;
}

} // namespace PrintServerWait
