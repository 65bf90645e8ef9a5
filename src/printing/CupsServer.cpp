#include "CupsServer.h"

#include "PrintServerWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include <cups/cups.h>

namespace CupsServer
{

namespace
{

// What the window's thread and a call's thread share. The call's thread owns it with the window's, so a call given
// up on may go on to its end without touching anything that is gone.
qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct CallState {
    // When the call last got anywhere: a call silent for longer than the time-out is given up, however libcups
    // itself would wait (it retries and reconnects on its own).
    std::atomic<qint64> lastActivity{nowMs()};
    void active() { lastActivity = nowMs(); }
    std::atomic<bool> done{false};
    std::atomic<bool> silent{false};
    std::atomic<bool> gaveUp{false};
    int cancelConnect = 0;
    std::mutex mutex;
    http_t* http = nullptr;
    bool noServer = false;
    QString reason;
};

template <typename Result> struct Shared : CallState {
    Result result;
};

// libcups asks this after every stretch of silence as long as the time-out: 0 ends the wait.
int onSilence(http_t*, void* data)
{
    static_cast<CallState*>(data)->silent = true;
    return 0;
}

// Runs `work` against the server on a thread of its own and waits for it; `work` only ever touches its result.
// Why the server at the local socket `path` takes no connection, in the system's words.
QString socketRefusal(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return QString::fromLocal8Bit(std::strerror(ENAMETOOLONG));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    QString reason;
    if (::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    ::close(probe);
    return reason;
}

template <typename Result>
std::pair<Call, Result> callServer(const QString& waitText, std::function<void(http_t*, Result&, CallState&)> work)
{
    auto shared = std::make_shared<Shared<Result>>();
    const double timeout = PrintServerWait::timeoutSeconds();
    std::thread worker([shared, work = std::move(work), timeout] {
        const QByteArray server = cupsServer();
        http_t* http = httpConnect2(server.constData(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                    int(timeout * 1000), &shared->cancelConnect);
        if (http == nullptr) {
            shared->noServer = true;
            // libcups keeps no reason of its own for a connection refused; a local socket can be asked again.
            if (server.startsWith('/'))
                shared->reason = socketRefusal(server);
            if (shared->reason.isEmpty())
                shared->reason = QStringLiteral("It cannot be reached");
            shared->done = true;
            return;
        }
        shared->active();
        httpSetTimeout(http, timeout, onSilence, shared.get());
        {
            const std::lock_guard lock(shared->mutex);
            if (!shared->gaveUp)
                shared->http = http;
        }
        if (!shared->gaveUp)
            work(http, shared->result, *shared);
        {
            const std::lock_guard lock(shared->mutex);
            shared->http = nullptr;
        }
        httpClose(http);
        shared->done = true;
    });

    const qint64 silenceMs = qint64(timeout * 1000);
    const auto over = [&shared, silenceMs] {
        return shared->done.load() || nowMs() - shared->lastActivity > silenceMs;
    };
    const bool waited = PrintServerWait::wait(waitText, over);
    if (!waited || !shared->done) {
        // The thread is left to end by itself: its connection is shut, so any wait of its ends at once.
        const bool silent = waited;
        shared->gaveUp = true;
        shared->cancelConnect = 1;
        {
            const std::lock_guard lock(shared->mutex);
            if (shared->http != nullptr)
                httpShutdown(shared->http);
        }
        worker.detach();
        return {Call{silent ? Outcome::NoAnswer : Outcome::GaveUp, {}}, Result{}};
    }
    worker.join();
    if (shared->noServer)
        return {Call{Outcome::NoServer, shared->reason}, Result{}};
    if (shared->silent)
        return {Call{Outcome::NoAnswer, {}}, Result{}};
    return {Call{}, std::move(shared->result)};
}

QString waitingFor(const QString& queue)
{
    return queue.isEmpty() ? QStringLiteral("Waiting for the print server...")
                           : QStringLiteral("Waiting for the printer \"%1\"...").arg(queue);
}

// The queue's state as the server reports it, for an accepted job (stopped?) or a refused one (the reason).
void readQueueState(http_t* http, const QByteArray& queue, Submission& submission)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     queue.constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[] = {"printer-state", "printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t* response = cupsDoRequest(http, request, "/");
    if (response == nullptr)
        return;
    if (ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
        submission.stopped = ippGetInteger(state, 0) == IPP_PSTATE_STOPPED;
    if (ipp_attribute_t* message = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
        submission.stateMessage = QString::fromUtf8(ippGetString(message, 0, nullptr)).trimmed();
    ippDelete(response);
}

} // namespace

Destination find(const QString& name)
{
    const QByteArray queue = name.toUtf8();
    auto [call, destination] =
        callServer<Destination>(waitingFor(name), [queue](http_t* http, Destination& found, CallState&) {
            cups_dest_t* dest = cupsGetNamedDest(http, queue.isEmpty() ? nullptr : queue.constData(), nullptr);
            if (dest == nullptr)
                return;
            found.found = true;
            found.queue = QString::fromUtf8(dest->name);
            cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
            cups_size_t size{};
            if (info != nullptr && cupsGetDestMediaDefault(http, dest, info, 0, &size) != 0 && size.width > 0 &&
                size.length > 0)
                found.paper = Paper{double(size.width),
                                    double(size.length),
                                    double(size.left),
                                    double(size.top),
                                    double(size.right),
                                    double(size.bottom),
                                    QString::fromUtf8(size.media)};
            cupsFreeDestInfo(info);
            cupsFreeDests(1, dest);
        });
    destination.call = call;
    return destination;
}

Destinations list()
{
    auto [call, destinations] =
        callServer<Destinations>(waitingFor({}), [](http_t* http, Destinations& found, CallState&) {
            cups_dest_t* dests = nullptr;
            const int count = cupsGetDests2(http, &dests);
            for (int i = 0; i < count; ++i) {
                if (dests[i].instance == nullptr)
                    found.names.append(QString::fromUtf8(dests[i].name));
            }
            cupsFreeDests(count, dests);
        });
    destinations.call = call;
    return destinations;
}

Submission submit(const QString& queue, const QByteArray& pdf, const QString& title)
{
    const QByteArray name = queue.toUtf8();
    const QByteArray jobTitle = title.toUtf8();
    const auto send = [name, jobTitle, pdf](http_t* http, Submission& sent, CallState& call) {
        const int job = cupsCreateJob(http, name.constData(), jobTitle.constData(), 0, nullptr);
        if (job == 0) {
            sent.error = QString::fromUtf8(cupsLastErrorString());
            readQueueState(http, name, sent);
            return;
        }
        call.active();
        bool whole = cupsStartDocument(http, name.constData(), job, jobTitle.constData(), CUPS_FORMAT_PDF, 1) ==
                     HTTP_STATUS_CONTINUE;
        // In pieces, so that a server still taking the document counts as answering however long it takes.
        constexpr qsizetype Piece = 64 * 1024;
        for (qsizetype at = 0; whole && at < pdf.size(); at += Piece) {
            whole = cupsWriteRequestData(http, pdf.constData() + at, size_t(std::min(Piece, pdf.size() - at))) ==
                    HTTP_STATUS_CONTINUE;
            call.active();
        }
        if (!whole || cupsFinishDocument(http, name.constData()) != IPP_STATUS_OK) {
            sent.error = QString::fromUtf8(cupsLastErrorString());
            // A job that did not arrive whole must not come out in part either.
            cupsCancelJob2(http, name.constData(), job, 0);
            return;
        }
        sent.accepted = true;
        call.active();
        readQueueState(http, name, sent);
    };
    auto [call, submission] =
        callServer<Submission>(QStringLiteral("Sending to the printer \"%1\"...").arg(queue), send);
    submission.call = call;
    return submission;
}

QString serverName()
{
    return QString::fromUtf8(cupsServer());
}

bool serverExpected()
{
    if (!qEnvironmentVariableIsEmpty("CUPS_SERVER"))
        return true;
    const QString server = serverName();
    if (server.startsWith(QLatin1Char('/')))
        return QFileInfo::exists(server);
    // A server named in the client's settings rather than the local default.
    return server != QLatin1String("localhost") && server != QLatin1String("127.0.0.1") &&
           server != QLatin1String("::1");
}

QString clientDefault()
{
    for (const char* variable : {"LPDEST", "PRINTER"}) {
        const QString named = qEnvironmentVariable(variable);
        if (!named.isEmpty() && named != QLatin1String("lp"))
            return named.section(QLatin1Char('/'), 0, 0);
    }
    // The user's own choice first, then the system's, as lpoptions keeps them.
    QStringList files = {QDir::homePath() + QStringLiteral("/.cups/lpoptions")};
    const QString root = qEnvironmentVariable("CUPS_SERVERROOT", QStringLiteral("/etc/cups"));
    files.append(root + QStringLiteral("/lpoptions"));
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.startsWith(QLatin1String("Default "), Qt::CaseInsensitive))
                return line.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty).section(QLatin1Char('/'), 0, 0);
        }
    }
    return {};
}

} // namespace CupsServer
