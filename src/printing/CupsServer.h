#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The calls this program makes to a CUPS server, through libcups. Each runs on a thread of its own over a connection
// of its own, while the window's thread waits in PrintServerWait; a call ends when the server answers, when it stays
// silent for longer than the time-out, or when the user gives up. No call ever holds the window.
namespace CupsServer
{

enum class Outcome {
    Answered, // the server answered, whatever it said
    NoServer, // there was no server to talk to
    NoAnswer, // the server stayed silent past the time-out
    GaveUp,   // the user stopped waiting
};

struct Call {
    Outcome outcome = Outcome::Answered;
    // For NoServer, the system's reason ("Connection refused").
    QString reason;
};

// A queue's default paper and its printable area, in hundredths of a millimetre as CUPS measures.
struct Paper {
    double width = 0;
    double length = 0;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    QString media;
};

struct Destination {
    Call call;
    bool found = false;
    QString queue;
    std::optional<Paper> paper;
};
// The queue named `name`, or the default queue for an empty name; not found when the server knows no such queue
// (or has no default).
Destination find(const QString& name);

struct Destinations {
    Call call;
    QStringList names;
};
// Every queue the server offers.
Destinations list();

struct Submission {
    Call call;
    // The queue took the whole job.
    bool accepted = false;
    // CUPS's reason when it did not.
    QString error;
    // The queue is stopped: an accepted job waits there until the queue is started again.
    bool stopped = false;
    // What the queue's operator gave as the reason it stopped or refuses jobs ("Paper jam"); may be empty.
    QString stateMessage;
};
// Hands `pdf` to `queue` as one job titled `title`; a job that does not arrive whole is withdrawn.
Submission submit(const QString& queue, const QByteArray& pdf, const QString& title);

// The server the calls go to, as the messages name it: a host or a local socket.
QString serverName();
// Whether a server is set up for this program, answering or not: named in the environment or the client's
// settings, or present as a local socket. Without one, the computer has no printing system at all.
bool serverExpected();
// The default queue as the client's own settings name it, found without asking the server; empty when they name
// none.
QString clientDefault();

} // namespace CupsServer
