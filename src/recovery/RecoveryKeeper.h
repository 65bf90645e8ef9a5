#pragma once

#include "RecoveryFormat.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QLockFile;
class Session;

// Keeps the exchange in progress in a file of its own, so that a crash, a kill or a power cut loses none of it.
//
// Each running copy of the program takes a slot in the folder: a lock held for as long as it runs, and the recovery
// file beside it. A recovery file whose lock nobody holds was left by a copy that ended without its normal shutdown;
// the next copy to start claims it and offers it back.
//
// The file is rewritten whole after the exchange changes, at most once per turn of the event loop, however many
// changes the turn made; a change of selection alone waits a moment longer, so stepping through a long pool does
// not rewrite the file at every key press. An exchange without names leaves no file.
//
// The file only ever holds the exchange between whole commands: while the session has a command under way (which
// may show a message, and so turn the event loop, half way through), a write asked for by the timer or by a signal
// writes the exchange as it stood when the command started, and the command's own changes follow once it is over.
//
// The folder is private (0700 when this program makes it) and so are the files (0600 when new). A link, a folder or
// anything but a plain file at a recovery file's name is never written through nor read: it is not this program's.
class RecoveryKeeper : public QObject
{
    Q_OBJECT
public:
    using Snapshot = std::function<RecoveryState()>;

    // `snapshot` returns the exchange as it stands now.
    RecoveryKeeper(QString folder, Snapshot snapshot, QObject* parent = nullptr);
    // Removes this copy's file unless keepOnExit() was called: only an end that never reaches here (a crash, a kill,
    // a power cut) or a deliberate keep leaves it for the next start.
    ~RecoveryKeeper() override;

    // The folder of the per-user data where the program keeps its recovery files.
    static QString standardFolder();

    // Takes the first slot no running copy holds. False, keeping nothing, when the folder cannot be made or every
    // slot is taken.
    bool claimSlot();
    // This copy's recovery file; empty before claimSlot() succeeded.
    QString filePath() const { return m_path; }

    // Recovery files that copies no longer running left behind, lowest slot first (this copy's own, if its previous
    // holder crashed, among them). Each stays locked by this copy until it is settled by one of the three below.
    QStringList claimLeftFiles();
    // Removes a claimed file: its exchange was restored, or the organiser did not want it back.
    void discardLeftFile(const QString& path);
    // Renames a claimed file that could not be read, so that it is neither lost nor offered again. Returns the new
    // path, or an empty text when it could not be renamed. A link is renamed itself; what it points to is left alone.
    QString setAsideLeftFile(const QString& path);
    // Leaves a claimed file exactly where it is, for a program that can read it (a later version's). When it is in
    // this copy's own slot, this copy moves to another slot first, so that it never writes over it. False when no
    // other slot was free: then this copy keeps nothing.
    bool leaveLeftFile(const QString& path);
    // Whether `path` is a plain file, not a link, a folder or a device: only such a file is read or offered back.
    static bool isPlainFile(const QString& path);
    // Lets go of every claimed file still unsettled; the next start offers them again.
    void releaseLeftFiles();

    // Starts following the session's lists, selections and exclusions.
    void watch(const Session& session);
    // Something outside the session's lists changed (whether the results were saved): write at the next turn.
    void exchangeChanged();
    void selectionChanged();

    // Writes the file now (or removes it when the exchange has no names). Returns whether the file now matches the
    // exchange.
    bool writeNow();
    // The program ends without keeping the exchange: the file goes and nothing is written from now on.
    void finish();
    // The program is about to end without its normal shutdown but on purpose (a signal, a logout): writes now and
    // leaves the file for the next start. Later changes are still written.
    void keepOnExit();
    // The same without writing: the file stays exactly as it is, and nothing is written from now on.
    void keepUnchanged();

    // Writes made so far.
    int writes() const { return m_writes; }

    // A session command started or finished (Session::commandStarted and commandFinished, once watched).
    void commandStarted();
    void commandFinished();

signals:
    // The exchange itself changed (not just a selection).
    void changed();
    // A write failed (a full disk, a size limit): the file holds an earlier state, or none. The keeper tries again
    // after every change and every little while until a write succeeds, and then says keepingResumed().
    void keepingFailed(const QString& reason);
    void keepingResumed();

private:
    void removeOwnFile();
    void releaseLeftFile(const QString& path);
    bool takeSlot(int firstSlot, bool onlyWithoutFile);
    bool writeState(const RecoveryState& state);

    QString m_folder;
    Snapshot m_snapshot;
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    // Claimed files of other slots and their locks.
    std::map<QString, std::unique_ptr<QLockFile>> m_claimed;
    QTimer m_timer;
    bool m_finished = false;
    bool m_keep = false;
    int m_writes = 0;
    // Session commands under way, and what stands in for the exchange meanwhile: the state when the outermost one
    // started, while it still differs from the file.
    int m_commands = 0;
    std::optional<RecoveryState> m_beforeCommand;
    bool m_changedInCommand = false;
    bool m_failing = false;
};
