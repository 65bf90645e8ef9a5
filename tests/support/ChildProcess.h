#pragma once

#include <QByteArray>
#include <QtGlobal>

// A test that needs a child process under a file-size limit skips itself where there is none (Windows).
#ifdef Q_OS_WIN
#define SKIP_WITHOUT_CHILD_PROCESSES() QSKIP("needs fork() and a file-size limit, which this system does not have")

#include <functional>

inline QByteArray inChildProcess(const std::function<QByteArray()>&, long long = -1, int = -1)
{
    return "<no child processes here>";
}
#else
#define SKIP_WITHOUT_CHILD_PROCESSES() (void)0

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs `work` in a forked child of the test and returns the bytes it answered. The child's files may grow to
// `fileSizeLimit` bytes at most (negative: no limit), with the signal that would end it for a larger write
// ignored, so that a write past the limit fails the way it does on a full disk: no root, no special disk needed.
// `asUser`, when not negative and the test runs as root, is the user id the child takes on first.
inline QByteArray inChildProcess(const std::function<QByteArray()>& work, long long fileSizeLimit = -1, int asUser = -1)
{
    int channel[2];
    if (pipe(channel) != 0)
        return "<no pipe>";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (asUser >= 0 && geteuid() == 0 && (setgid(gid_t(asUser)) != 0 || setuid(uid_t(asUser)) != 0))
            _exit(2);
        if (fileSizeLimit >= 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(2);
        }
        const QByteArray answer = work();
        qsizetype written = 0;
        while (written < answer.size()) {
            const ssize_t n = write(channel[1], answer.constData() + written, size_t(answer.size() - written));
            if (n <= 0)
                break;
            written += n;
        }
        // No exit handlers: they belong to the test, which goes on in the parent.
        _exit(0);
    }
    close(channel[1]);
    QByteArray answer;
    char buffer[4096];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<child failed>";
    return answer;
}

#endif
