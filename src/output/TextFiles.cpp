/*
 * Reads and writes whole files for the program's output and reports failures in message boxes.
 * saveWholeFile writes through QSaveFile, so a failed save leaves any earlier file as it was,
 * which is what showSaveError tells the user. readWholeFile refuses anything past a byte limit.
 * Both put into *reason a text meant for showSaveError or showReadError.
 */
#include "TextFiles.h"

#include "platform/Desktop.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

// `reason` must not be null, and it is set only when false is returned.
bool saveWholeFile(const QString& path, const QByteArray& bytes, QString* reason)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *reason = file.errorString();
        return false;
    }
    // A short write counts as a failure, and cancelWriting drops the temporary file so the target
    // is not replaced.
    if (file.write(bytes) != bytes.size()) {
        *reason = file.errorString();
        file.cancelWriting();
        return false;
    }
    // commit is the step that replaces the target, so until it succeeds the old file is intact.
    if (!file.commit()) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

std::optional<QByteArray> readWholeFile(const QString& path, qint64 maxSize, QString* reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return std::nullopt;
    }
    // This refuses early a file whose size is known; the loop below still enforces the limit for
    // one whose size is not.
    if (file.size() > maxSize) {
        *reason = QStringLiteral("The file is larger than %1 MB.").arg(maxSize / (1024 * 1024));
        return std::nullopt;
    }
    // Read in pieces up to one byte past the limit, so a file that grows (or a device without a size, such as
    // /dev/zero) can neither slip through nor fill the memory.
    QByteArray bytes;
    constexpr qint64 Piece = 1024 * 1024;
    // With a limit of 3 MB, the reads ask for 1 MB, 1 MB, 1 MB and then at most 1 byte. If that
    // byte arrives, the size passes the limit and the read is refused.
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
