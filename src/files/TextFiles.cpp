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

#include <algorithm>
#include <filesystem>
#include <system_error>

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

// Writes all of `bytes` to the open `file` and makes sure they left our buffers: a write that fell short (a full
// disk, a size limit) is an error, never a shorter file.
bool writeAll(QFile& file, const QByteArray& bytes, QString* reason)
{
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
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

// Writing the file in place gives up the safety of the temporary file, so it is kept for a file the system lets us
// change in a folder that will not take a new file, and only where the disk cannot run out of room half way.
bool mayWriteInPlace(const QString& target, const QDir& folder, qint64 size)
{
    const QFileInfo info(target);
    if (!info.isFile())
        return false;
    const QStorageInfo storage(folder.path());
    return !storage.isValid() || storage.bytesTotal() <= 0 || storage.bytesAvailable() > size;
}

bool writeInPlace(const QString& target, const QByteArray& bytes, QString* reason)
{
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *reason = file.errorString();
        return false;
    }
    return writeAll(file, bytes, reason);
}

} // namespace

bool saveWholeFile(const QString& path, const QByteArray& bytes, QString* reason, StaleTemporaries stale,
                   NewFileAccess access)
{
    // A link is kept: the file it points to is the one replaced.
    QString target = QFileInfo(path).absoluteFilePath();
    if (const QFileInfo link(target); link.isSymLink() && !link.symLinkTarget().isEmpty())
        target = link.symLinkTarget();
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
        if (QFileInfo(target).isFile()) {
            QFile probe(target);
            if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
                *reason = probe.errorString();
                return false;
            }
            probe.close();
            if (mayWriteInPlace(target, folder, bytes.size()))
                return writeInPlace(target, bytes, reason);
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
    // The new file keeps the permissions of the one it replaces.
    if (targetInfo.exists())
        temporary.setPermissions(QFile::permissions(target));
    std::error_code error;
    std::filesystem::rename(temporary.fileName().toStdU16String(), target.toStdU16String(), error);
    if (error) {
        *reason = QString::fromLocal8Bit(error.message());
        return giveUp();
    }
    return true;
}

bool fileCanBeSaved(const QString& path, QString* reason)
{
    QSaveFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
        *reason = probe.errorString();
        return false;
    }
    probe.cancelWriting();
    return true;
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
    Desktop::current().message(owner, {QStringLiteral("Error"),
                                       QStringLiteral("The file \"%1\" could not be saved.\n\n%2\n\nAny earlier file "
                                                      "of that name is left as it was.")
                                           .arg(QDir::toNativeSeparators(path), reason),
                                       Desktop::Icon::Critical, Desktop::Buttons::Ok});
}

void showReadError(QWidget* owner, const QString& path, const QString& reason, const QString& consequence)
{
    Desktop::current().message(owner, {QStringLiteral("Error"),
                                       QStringLiteral("The file \"%1\" could not be read.\n\n%2\n\n%3")
                                           .arg(QDir::toNativeSeparators(path), reason, consequence),
                                       Desktop::Icon::Critical, Desktop::Buttons::Ok});
}
