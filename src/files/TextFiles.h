#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// Whether a save first clears away the temporary files an earlier save of the same file left behind when it never
// ended. That means reading through the folder; a caller saving many files into one folder does it once for all of
// them with removeStaleTemporaries() and saves each with AlreadyCleared.
enum class StaleTemporaries { Clear, AlreadyCleared };

// Who may read a file that is new: its owner alone (a file that holds pairs, and its temporary file), or whoever
// the system's defaults let. A replaced file keeps the permissions it had either way. A file that holds pairs is
// also never written through a link: a link at its name is replaced by the file.
enum class NewFileAccess { OwnerOnly, SystemDefault };

// Writes `bytes` as the whole file at `path`: the file is replaced only once the new content is complete, so a
// failure leaves any earlier file as it was. On failure returns false and sets `reason` to the system's reason.
bool saveWholeFile(const QString& path, const QByteArray& bytes, QString* reason,
                   StaleTemporaries stale = StaleTemporaries::Clear, NewFileAccess access = NewFileAccess::OwnerOnly);

// Whether a file could be saved at `path` now, found out before long work rather than after it; when not, sets
// `reason` to the system's reason. Nothing is written.
bool fileCanBeSaved(const QString& path, QString* reason, NewFileAccess access = NewFileAccess::OwnerOnly);

// Clears away, in one pass through `folder`, the temporary files that unfinished saves of any of `fileNames` left.
void removeStaleTemporaries(const QString& folder, const QStringList& fileNames);

// The whole content of the file at `path`, or nothing with `reason` set when it cannot be opened or read or is
// larger than `maxSize` bytes.
std::optional<QByteArray> readWholeFile(const QString& path, qint64 maxSize, QString* reason);

// The "Error" message boxes for a file that could not be saved or read.
void showSaveError(QWidget* owner, const QString& path, const QString& reason);
void showReadError(QWidget* owner, const QString& path, const QString& reason, const QString& consequence);
