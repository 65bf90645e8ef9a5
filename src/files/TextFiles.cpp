#include "TextFiles.h"

#include "platform/Desktop.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace
{

// Our temporary files carry the target's name (or its start) and this mark, so that one left behind by a save that
// never ended (the program was killed half way) is known as ours and cleared away by the next save to the same file.
const QString TemporaryMark = QStringLiteral(".tinselpick-");
constexpr int TemporaryTail = 6;

// The part of the target's name a temporary file starts with: all of it, unless the mark would then push the name
// past what a folder can hold (255 bytes on most systems); a long name is shortened whole characters at a time.
QString temporaryStem(QString target)
{
    constexpr qsizetype MostBytes = 200;
    while (target.toUtf8().size() > MostBytes)
        target.chop(target.size() >= 2 && target.back().isLowSurrogate() ? 2 : 1);
    return target;
}

bool isOurTemporary(const QString& fileName, const QString& target)
{
    static const QRegularExpression tail(QStringLiteral("^[A-Za-z0-9]{%1}$").arg(TemporaryTail));
    return fileName.size() == target.size() + TemporaryMark.size() + TemporaryTail && fileName.startsWith(target) &&
           QStringView(fileName).mid(target.size()).startsWith(TemporaryMark) &&
           tail.match(fileName.right(TemporaryTail)).hasMatch();
}

// The file name whose temporary file `fileName` would be, or nothing when it is no temporary file of ours.
std::optional<QString> temporaryOf(const QString& fileName)
{
    const qsizetype stem = fileName.size() - TemporaryMark.size() - TemporaryTail;
    if (stem < 1)
        return std::nullopt;
    const QString target = fileName.left(stem);
    if (!isOurTemporary(fileName, target))
        return std::nullopt;
    return target;
}

QString temporaryName(const QDir& folder, const QString& target)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString tail;
    for (int i = 0; i < TemporaryTail; ++i)
        tail += letters.at(QRandomGenerator::global()->bounded(int(letters.size())));
    return folder.filePath(target + TemporaryMark + tail);
}

// The system's reason for the last failed call, in its own words ("No space left on device", "File too large").
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes all of `bytes` to the open, unbuffered `file` from its current position. A write that falls short (a disk
// that fills, a size limit) is tried again for the rest, so that the call that fails outright gives the system's
// reason: the short write itself sets no error.
bool writeBytes(QFile& file, const char* bytes, qint64 size, QString* reason)
{
    qint64 done = 0;
    while (done < size) {
        errno = 0;
        const qint64 written = file.write(bytes + done, size - done);
        if (written <= 0) {
            *reason = file.error() != QFileDevice::NoError ? file.errorString() : systemReason(errno ? errno : EIO);
            return false;
        }
        done += written;
    }
    return true;
}

// Writes all of `bytes` to the open `file` and closes it, making sure they left our buffers.
bool writeAll(QFile& file, const QByteArray& bytes, QString* reason)
{
    if (!writeBytes(file, bytes.constData(), bytes.size(), reason))
        return false;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

// Where the system caps the size of the files this process writes, the cap; a write past it fails.
std::optional<qint64> fileSizeLimit()
{
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return qint64(std::min<rlim_t>(limit.rlim_cur, rlim_t(std::numeric_limits<qint64>::max())));
#endif
    return std::nullopt;
}

// Writing the file in place gives up the safety of the temporary file, so it is kept for a file the system lets us
// change in a folder that will not take a new file, and only when the new content can be seen to fit: within the
// file-size limit, and, where it is longer than the old, within the room left on the disk.
bool mayWriteInPlace(const QString& target, const QDir& folder, qint64 size, qint64 oldSize, QString* reason)
{
    if (!QFileInfo(target).isFile())
        return false;
    if (const auto limit = fileSizeLimit(); limit && size > *limit) {
        *reason = systemReason(EFBIG);
        return false;
    }
    const QStorageInfo storage(folder.path());
    if (size > oldSize && storage.isValid() && storage.bytesTotal() > 0 && storage.bytesAvailable() <= size - oldSize) {
        *reason = systemReason(ENOSPC);
        return false;
    }
    return true;
}

// The file whose earlier content a failed save could not put back, for the message that must not say it is intact.
QString& damagedFile()
{
    static QString path;
    return path;
}

// Replaces the content of the existing file `target` where it stands. The new bytes are written over the old ones
// and the file is cut to their length only once they are all there; when the writing fails half way (a quota, a
// disk filled meanwhile), the old bytes, kept in memory, are written back, so the file is never left cut short.
bool writeInPlace(const QString& target, const QDir& folder, const QByteArray& bytes, QString* reason)
{
    QFile file(target);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        *reason = file.errorString();
        return false;
    }
    const QByteArray old = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return false;
    }
    if (!mayWriteInPlace(target, folder, bytes.size(), old.size(), reason))
        return false;
    if (file.seek(0) && writeBytes(file, bytes.constData(), bytes.size(), reason) && file.resize(bytes.size()) &&
        file.flush()) {
        file.close();
        return true;
    }
    if (reason->isEmpty())
        *reason = file.errorString();
    QString restoreReason;
    if (file.seek(0) && writeBytes(file, old.constData(), old.size(), &restoreReason) && file.resize(old.size()) &&
        file.flush())
        return false;
    damagedFile() = QFileInfo(target).absoluteFilePath();
    *reason += QStringLiteral("\n\nThe earlier content could not be written back either (%1): the file is damaged.")
                   .arg(restoreReason.isEmpty() ? file.errorString() : restoreReason);
    return false;
}

// The file a save to `path` really writes. A name list saved at a link's name goes where the link points, as the
// user set it up. A file that holds pairs never does: a link could send the pairs anywhere, so the link itself is
// what gets replaced.
QString saveTarget(const QString& path, NewFileAccess access)
{
    QString target = QFileInfo(path).absoluteFilePath();
    if (access == NewFileAccess::OwnerOnly)
        return target;
    if (const QFileInfo link(target); link.isSymLink() && !link.symLinkTarget().isEmpty())
        target = link.symLinkTarget();
    return target;
}

QString linkRefusal()
{
    return QStringLiteral("There is a link at that name. A file that holds pairs is never written through a link, "
                          "and this folder does not let it be replaced.");
}

} // namespace

bool saveWholeFile(const QString& path, const QByteArray& bytes, QString* reason, StaleTemporaries stale,
                   NewFileAccess access)
{
    const QString target = saveTarget(path, access);
    if (damagedFile() == target)
        damagedFile().clear();
    const QFileInfo targetInfo(target);
    const QDir folder = targetInfo.absoluteDir();
    const QString name = temporaryStem(targetInfo.fileName());
    if (stale == StaleTemporaries::Clear)
        removeStaleTemporaries(folder.path(), {targetInfo.fileName()});

    // Made private from the start, so that not even a temporary file a killed save leaves can be read by others.
    const QFile::Permissions created = access == NewFileAccess::OwnerOnly
                                           ? QFile::ReadOwner | QFile::WriteOwner
                                           : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                 QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    QFile temporary;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary.setFileName(temporaryName(folder, name));
        if (temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered, created) ||
            !temporary.exists())
            break;
    }
    if (!temporary.isOpen()) {
        // The folder takes no new file. The file itself may still be writable; if not, its own refusal is the
        // reason the user needs (a folder's refusal would only say that some other name could not be made).
        if (targetInfo.isSymLink()) {
            *reason = linkRefusal();
            return false;
        }
        if (QFileInfo(target).isFile()) {
            QFile probe(target);
            if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
                *reason = probe.errorString();
                return false;
            }
            probe.close();
            return writeInPlace(target, folder, bytes, reason);
        }
        *reason = temporary.errorString();
        return false;
    }

    const auto giveUp = [&] {
        temporary.close();
        temporary.remove();
        return false;
    };
    if (!writeAll(temporary, bytes, reason))
        return giveUp();
    // The new file keeps the permissions of the one it replaces (not those of whatever a replaced link pointed to).
    if (targetInfo.exists() && !targetInfo.isSymLink())
        temporary.setPermissions(QFile::permissions(target));
    std::error_code error;
    std::filesystem::rename(temporary.fileName().toStdU16String(), target.toStdU16String(), error);
    if (error) {
        *reason = QString::fromLocal8Bit(error.message());
        return giveUp();
    }
    return true;
}

bool fileCanBeSaved(const QString& path, QString* reason, NewFileAccess access)
{
    const QString target = saveTarget(path, access);
    if (QFileInfo(target).isSymLink()) {
        // Only the link itself may be replaced, which takes a new file in its folder (a save file would follow the
        // link to look).
        QTemporaryFile probe(QFileInfo(target).absolutePath() + QStringLiteral("/.tinselpick-probe-XXXXXX"));
        if (probe.open())
            return true;
        *reason = linkRefusal();
        return false;
    }
    QSaveFile probe(target);
    if (probe.open(QIODevice::WriteOnly)) {
        probe.cancelWriting();
        return true;
    }
    // A folder that takes no new file still lets a file the system lets us change be written in place, as
    // saveWholeFile() does; the file's own refusal is then the reason.
    if (QFileInfo(target).isFile()) {
        QFile existing(target);
        if (existing.open(QIODevice::WriteOnly | QIODevice::Append))
            return true;
        *reason = existing.errorString();
        return false;
    }
    *reason = probe.errorString();
    return false;
}

void removeStaleTemporaries(const QString& folder, const QStringList& fileNames)
{
    QSet<QString> stems;
    for (const QString& fileName : fileNames)
        stems.insert(temporaryStem(fileName));
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        if (const auto target = temporaryOf(entries.fileName()); target && stems.contains(*target))
            QFile::remove(entries.filePath());
    }
}

std::optional<QByteArray> readWholeFile(const QString& path, qint64 maxSize, QString* reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return std::nullopt;
    }
    if (file.size() > maxSize) {
        *reason = QStringLiteral("The file is larger than %1 MB.").arg(maxSize / (1024 * 1024));
        return std::nullopt;
    }
    // Read in pieces up to one byte past the limit, so a file that grows (or a device without a size, such as
    // /dev/zero) can neither slip through nor fill the memory.
    QByteArray bytes;
    constexpr qint64 Piece = 1024 * 1024;
    while (bytes.size() <= maxSize) {
        const QByteArray piece = file.read(std::min(Piece, maxSize + 1 - bytes.size()));
        if (file.error() != QFileDevice::NoError) {
            *reason = file.errorString();
            return std::nullopt;
        }
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (bytes.size() > maxSize) {
        *reason = QStringLiteral("The file is larger than %1 MB.").arg(maxSize / (1024 * 1024));
        return std::nullopt;
    }
    return bytes;
}

void showSaveError(QWidget* owner, const QString& path, const QString& reason)
{
    // Only a save that could not put the earlier content back leaves the file changed; the reason then says so.
    const bool damaged = !damagedFile().isEmpty() && (damagedFile() == saveTarget(path, NewFileAccess::OwnerOnly) ||
                                                      damagedFile() == saveTarget(path, NewFileAccess::SystemDefault));
    const QString text =
        damaged
            ? QStringLiteral("The file \"%1\" could not be saved.\n\n%2").arg(QDir::toNativeSeparators(path), reason)
            : QStringLiteral("The file \"%1\" could not be saved.\n\n%2\n\nAny earlier file of that name is left as "
                             "it was.")
                  .arg(QDir::toNativeSeparators(path), reason);
    Desktop::current().message(owner, {QStringLiteral("Error"), text, Desktop::Icon::Critical, Desktop::Buttons::Ok});
}

void showReadError(QWidget* owner, const QString& path, const QString& reason, const QString& consequence)
{
    Desktop::current().message(owner, {QStringLiteral("Error"),
                                       QStringLiteral("The file \"%1\" could not be read.\n\n%2\n\n%3")
                                           .arg(QDir::toNativeSeparators(path), reason, consequence),
                                       Desktop::Icon::Critical, Desktop::Buttons::Ok});
}
