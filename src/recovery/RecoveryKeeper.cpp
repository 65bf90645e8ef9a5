#include "RecoveryKeeper.h"

#include "files/TextFiles.h"
#include "session/Session.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace
{

// More copies than anyone runs at once.
constexpr int MaxSlots = 64;
// How long a change of selection alone may wait for its write.
constexpr int SelectionDelayMs = 1000;
// How often a keeper whose last write failed tries again while nothing changes.
constexpr int RetryDelayMs = 10000;

const QString FilePattern = QStringLiteral("exchange-%1.recovery");
const QString LockPattern = QStringLiteral("exchange-%1.lock");

std::unique_ptr<QLockFile> lockFor(const QString& folder, int slot)
{
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(LockPattern.arg(slot)));
    // A copy may run for weeks: only a lock whose process is gone is stale, never one that is merely old.
    lock->setStaleLockTime(0);
    return lock;
}

// Whether anything at all stands at `path`, a link to nowhere included.
bool taken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Renames `from` itself, a link as a link, never what it points to.
bool renameEntry(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(from.toStdU16String(), to.toStdU16String(), error);
    return !error;
}

// The folder holds who gives to whom: only its owner may look in. An existing folder is left as it is.
bool makePrivateFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QDir dir(folder);
    if (!QDir().mkpath(QFileInfo(dir.absolutePath()).absolutePath()))
        return false;
    return QDir().mkdir(dir.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
           QFileInfo(folder).isDir();
}

// Writes `bytes` as the whole file at `path` by way of a new temporary file beside it, readable by its owner only,
// which then takes the name. The name is taken over whatever stands there: a link is replaced, never written
// through. A plain file replaced keeps its permissions. The temporary's name is the one saves use everywhere, so
// that one left by a killed write is cleared away by the next (removeStaleTemporaries).
bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* reason)
{
    const QFileInfo target(path);
    const bool replacesPlainFile = !target.isSymLink() && target.isFile();
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    QFile temporary;
    for (int attempt = 0; attempt < 16 && !temporary.isOpen(); ++attempt) {
        QString tail;
        for (int i = 0; i < 6; ++i)
            tail += letters.at(QRandomGenerator::global()->bounded(int(letters.size())));
        temporary.setFileName(path + QStringLiteral(".tinselpick-") + tail);
        temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered, owner);
    }
    if (!temporary.isOpen()) {
        *reason = temporary.errorString();
        return false;
    }
    const auto giveUp = [&] {
        *reason = temporary.errorString();
        temporary.close();
        temporary.remove();
        return false;
    };
    // A write that falls short is tried again for the rest, so that the call that fails gives the system's reason
    // ("No space left on device"): the short write itself sets none.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = temporary.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return giveUp();
        done += written;
    }
    if (!temporary.flush())
        return giveUp();
    temporary.close();
    if (temporary.error() != QFileDevice::NoError)
        return giveUp();
    if (replacesPlainFile)
        temporary.setPermissions(target.permissions());
    std::error_code error;
    std::filesystem::rename(temporary.fileName().toStdU16String(), path.toStdU16String(), error);
    if (error) {
        *reason = QString::fromLocal8Bit(error.message());
        temporary.remove();
        return false;
    }
    return true;
}

} // namespace

RecoveryKeeper::RecoveryKeeper(QString folder, Snapshot snapshot, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_snapshot(std::move(snapshot))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryKeeper::writeNow);
}

RecoveryKeeper::~RecoveryKeeper()
{
    releaseLeftFiles();
    if (!m_keep)
        removeOwnFile();
}

QString RecoveryKeeper::standardFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("recovery"));
}

bool RecoveryKeeper::isPlainFile(const QString& path)
{
    const QFileInfo info(path);
    return !info.isSymLink() && info.isFile();
}

bool RecoveryKeeper::claimSlot()
{
    if (m_lock || !makePrivateFolder(m_folder))
        return false;
    return takeSlot(1, false);
}

bool RecoveryKeeper::takeSlot(int firstSlot, bool onlyWithoutFile)
{
    for (int slot = firstSlot; slot <= MaxSlots; ++slot) {
        const QString path = QDir(m_folder).filePath(FilePattern.arg(slot));
        if (onlyWithoutFile && taken(path))
            continue;
        auto lock = lockFor(m_folder, slot);
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            m_path = path;
            // Ours now: a temporary file beside it can only be left from a write that was killed.
            removeStaleTemporaries(m_folder, {QFileInfo(m_path).fileName()});
            return true;
        }
    }
    return false;
}

QStringList RecoveryKeeper::claimLeftFiles()
{
    static const QRegularExpression name(QStringLiteral("^exchange-([1-9][0-9]{0,5})\\.recovery$"));
    QList<int> numbers;
    // Links and folders too: whatever stands at a recovery file's name is settled, even if only set aside.
    for (const QString& file :
         QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = name.match(file);
        if (match.hasMatch())
            numbers.append(match.captured(1).toInt());
    }
    std::sort(numbers.begin(), numbers.end());
    QStringList claimed;
    for (int slot : std::as_const(numbers)) {
        const QString path = QDir(m_folder).filePath(FilePattern.arg(slot));
        if (path == m_path) {
            claimed.append(path);
            continue;
        }
        if (m_claimed.count(path) != 0)
            continue;
        auto lock = lockFor(m_folder, slot);
        if (!lock->tryLock(0))
            continue; // a running copy's
        m_claimed.emplace(path, std::move(lock));
        claimed.append(path);
    }
    return claimed;
}

void RecoveryKeeper::discardLeftFile(const QString& path)
{
    QFile::remove(path);
    releaseLeftFile(path);
}

QString RecoveryKeeper::setAsideLeftFile(const QString& path)
{
    QString aside;
    for (int n = 1; n < 1000; ++n) {
        const QString candidate =
            n == 1 ? path + QStringLiteral(".damaged") : path + QStringLiteral(".damaged-%1").arg(n);
        if (!taken(candidate)) {
            aside = candidate;
            break;
        }
    }
    if (aside.isEmpty() || !renameEntry(path, aside))
        aside.clear();
    releaseLeftFile(path);
    return aside;
}

bool RecoveryKeeper::leaveLeftFile(const QString& path)
{
    releaseLeftFile(path);
    if (path != m_path)
        return true;
    // Move out of the slot first, and only then let go of it: another copy must not take the file meanwhile.
    std::unique_ptr<QLockFile> old = std::move(m_lock);
    const QString oldPath = m_path;
    if (takeSlot(1, true))
        return true;
    m_lock = std::move(old);
    m_path = oldPath;
    // Nowhere else to keep this exchange: keeping nothing is better than writing over a file that is not ours to
    // replace.
    m_timer.stop();
    m_finished = true;
    m_keep = true;
    return false;
}

void RecoveryKeeper::releaseLeftFile(const QString& path)
{
    const auto found = m_claimed.find(path);
    if (found != m_claimed.end()) {
        found->second->unlock();
        m_claimed.erase(found);
    }
}

void RecoveryKeeper::releaseLeftFiles()
{
    for (auto& [path, lock] : m_claimed)
        lock->unlock();
    m_claimed.clear();
}

void RecoveryKeeper::watch(const Session& session)
{
    const auto follow = [this](QAbstractItemModel* model, QItemSelectionModel* selection) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &RecoveryKeeper::exchangeChanged);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &RecoveryKeeper::exchangeChanged);
        connect(model, &QAbstractItemModel::rowsMoved, this, &RecoveryKeeper::exchangeChanged);
        connect(model, &QAbstractItemModel::modelReset, this, &RecoveryKeeper::exchangeChanged);
        connect(model, &QAbstractItemModel::dataChanged, this, &RecoveryKeeper::exchangeChanged);
        connect(model, &QAbstractItemModel::layoutChanged, this, &RecoveryKeeper::exchangeChanged);
        connect(selection, &QItemSelectionModel::selectionChanged, this, &RecoveryKeeper::selectionChanged);
    };
    follow(session.giverModel(), session.giverSelection());
    follow(session.recipientModel(), session.recipientSelection());
    follow(session.resultsModel(), session.resultsSelection());
    connect(&session, &Session::exclusionsChanged, this, &RecoveryKeeper::exchangeChanged);
    connect(&session, &Session::detailsChanged, this, &RecoveryKeeper::exchangeChanged);
    connect(&session, &Session::commandStarted, this, &RecoveryKeeper::commandStarted);
    connect(&session, &Session::commandFinished, this, &RecoveryKeeper::commandFinished);
}

void RecoveryKeeper::commandStarted()
{
    if (m_commands++ > 0)
        return;
    m_changedInCommand = false;
    // Changes not written yet belong to the commands before this one: keep the exchange as it stands now, so that a
    // write asked for half way through this command still writes a whole state.
    if (m_timer.isActive() && !m_finished && !m_path.isEmpty())
        m_beforeCommand = m_snapshot();
}

void RecoveryKeeper::commandFinished()
{
    if (m_commands == 0 || --m_commands > 0)
        return;
    const bool unwritten = m_beforeCommand.has_value() || m_changedInCommand;
    m_beforeCommand.reset();
    m_changedInCommand = false;
    if (unwritten && !m_finished && !m_path.isEmpty() && (!m_timer.isActive() || m_timer.interval() != 0))
        m_timer.start(0);
}

void RecoveryKeeper::exchangeChanged()
{
    emit changed();
    if (m_finished || m_path.isEmpty())
        return;
    if (m_commands > 0) {
        m_changedInCommand = true;
        return;
    }
    // A queued zero-time timer fires once the present turn of the event loop is over, so a command that makes a
    // thousand changes costs one write.
    if (!m_timer.isActive() || m_timer.interval() != 0)
        m_timer.start(0);
}

void RecoveryKeeper::selectionChanged()
{
    if (m_finished || m_path.isEmpty())
        return;
    if (m_commands > 0) {
        m_changedInCommand = true;
        return;
    }
    if (!m_timer.isActive())
        m_timer.start(SelectionDelayMs);
}

bool RecoveryKeeper::writeNow()
{
    m_timer.stop();
    if (m_finished || m_path.isEmpty())
        return false;
    if (m_commands > 0) {
        // Half a command is never kept: the file gets the exchange as it stood before the command, unless it holds
        // that already, and the command's changes are written once it is over.
        m_changedInCommand = true;
        if (!m_beforeCommand)
            return false;
        const RecoveryState before = std::move(*m_beforeCommand);
        m_beforeCommand.reset();
        writeState(before);
        return false;
    }
    return writeState(m_snapshot());
}

bool RecoveryKeeper::writeState(const RecoveryState& state)
{
    ++m_writes;
    if (!state.hasNames()) {
        removeOwnFile();
        return !taken(m_path);
    }
    QString reason;
    if (!writePrivateFile(m_path, recoveryText(state), &reason)) {
        // The next change tries again, and so does a timer meanwhile: room may come free without any change.
        m_failing = true;
        m_timer.start(RetryDelayMs);
        emit keepingFailed(reason);
        return false;
    }
    if (std::exchange(m_failing, false))
        emit keepingResumed();
    return true;
}

void RecoveryKeeper::finish()
{
    m_timer.stop();
    m_finished = true;
    m_keep = false;
    removeOwnFile();
}

void RecoveryKeeper::keepOnExit()
{
    m_keep = true;
    writeNow();
}

void RecoveryKeeper::keepUnchanged()
{
    m_timer.stop();
    m_keep = true;
    m_finished = true;
}

void RecoveryKeeper::removeOwnFile()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}
