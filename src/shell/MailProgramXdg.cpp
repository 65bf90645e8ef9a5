#include "MailProgram.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace
{

// xdg-email returns once the mail program has the message; a mail program that keeps it waiting longer is left to
// go on by itself.
constexpr int Answered = 20000;

} // namespace

bool MailProgram::available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty();
}

QString MailProgram::unavailable()
{
    if (available())
        return {};
    return QStringLiteral("xdg-email (from xdg-utils) is not installed, so no mail program can be opened.");
}

QString MailProgram::compose(const QString& to, const QString& subject, const QString& body,
                             const QString& attachmentPath)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        return unavailable();
    // Every part goes as an argument of its own, never through a shell or a link, so nothing in it can change the
    // command or the message.
    auto* process = new QProcess(QCoreApplication::instance());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->setProgram(program);
    process->setArguments({QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--body"),
                           body, QStringLiteral("--attach"), attachmentPath, to});
    process->setStandardInputFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted()) {
        const QString reason = process->errorString();
        process->deleteLater();
        return QStringLiteral("xdg-email could not be started: %1").arg(reason);
    }
    if (!process->waitForFinished(Answered))
        return {};
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
        return QStringLiteral("The mail program could not be opened (xdg-email ended with code %1).")
            .arg(process->exitCode());
    }
    return {};
}
