#include "RecoveryKeeper.h"

#include "files/TextFiles.h"
#include "session/Session.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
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

bool RecoveryKeeper::claimSlot()
{
    if (m_lock || !QDir().mkpath(m_folder))
        return false;
    for (int slot = 1; slot <= MaxSlots; ++slot) {
        auto lock = lockFor(m_folder, slot);
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            m_path = QDir(m_folder).filePath(FilePattern.arg(slot));
            return true;
        }
    }
    return false;
}

QStringList RecoveryKeeper::claimLeftFiles()
{
    static const QRegularExpression name(QStringLiteral("^exchange-([1-9][0-9]{0,5})\\.recovery$"));
    QList<int> numbers;
    for (const QString& file : QDir(m_folder).entryList(QDir::Files | QDir::Hidden)) {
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
        if (!QFile::exists(candidate)) {
            aside = candidate;
            break;
        }
    }
    if (aside.isEmpty() || !QFile::rename(path, aside))
        aside.clear();
    releaseLeftFile(path);
    return aside;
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
}

void RecoveryKeeper::exchangeChanged()
{
    emit changed();
    if (m_finished || m_path.isEmpty())
        return;
    // A queued zero-time timer fires once the present turn of the event loop is over, so a command that makes a
    // thousand changes costs one write.
    if (!m_timer.isActive() || m_timer.interval() != 0)
        m_timer.start(0);
}

void RecoveryKeeper::selectionChanged()
{
    if (m_finished || m_path.isEmpty() || m_timer.isActive())
        return;
    m_timer.start(SelectionDelayMs);
}

bool RecoveryKeeper::writeNow()
{
    m_timer.stop();
    if (m_finished || m_path.isEmpty())
        return false;
    const RecoveryState state = m_snapshot();
    ++m_writes;
    if (!state.hasNames()) {
        removeOwnFile();
        return !QFile::exists(m_path);
    }
    QString reason;
    if (!saveWholeFile(m_path, recoveryText(state), &reason)) {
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
