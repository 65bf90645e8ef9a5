/*
 * Catches SIGTERM, SIGHUP and SIGINT with a handler that only writes the signal's number into a
 * socket pair. A QSocketNotifier reads the number back in the event loop and emits received. The
 * pair is shared, so only the instance that created it installs handlers. Its destructor restores
 * the handlers saved in s_previous and closes both ends.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// A signal handler may do almost nothing: it writes the signal's number into a socket that the event loop watches
// (the "self-pipe"), and the program reacts there.
int s_pipe[2] = {-1, -1};
constexpr std::array<int, 3> Signals = {SIGTERM, SIGHUP, SIGINT};
std::array<struct sigaction, Signals.size()> s_previous{};

extern "C" void onSignal(int signal)
{
    // errno is kept because write may change it under the code the signal interrupted.
    const int saved = errno;
    const char number = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[0], &number, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    // A second instance, or a failed socketpair, leaves m_notifier null, so isListening returns
    // false.
    if (s_pipe[0] != -1 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, s_pipe) != 0)
        return;
    for (int fd : s_pipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    m_notifier = new QSocketNotifier(s_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < Signals.size(); ++i)
        ::sigaction(Signals[i], &action, &s_previous[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (m_notifier == nullptr)
        return;
    for (std::size_t i = 0; i < Signals.size(); ++i)
        ::sigaction(Signals[i], &s_previous[i], nullptr);
    delete m_notifier;
    ::close(s_pipe[0]);
    ::close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
}

void TerminationSignals::readSignal()
{
    char number = 0;
    while (::read(s_pipe[1], &number, 1) == 1)
        emit received(int(number));
}
