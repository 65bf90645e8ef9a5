#include "LinkLauncher.h"

#include "Module1.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

int LinkLauncher::open(const QString& target)
{
    const QUrl url(target, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return ShellResult::FileNotFound;
    if (defaultProgram(url.scheme().toLower()).isEmpty())
        return ShellResult::NoAssociation;
    return launch(url) ? ShellResult::Success : ShellResult::AssociationIncomplete;
}

XdgLinkLauncher::XdgLinkLauncher(QString xdgMime) : m_xdgMime(std::move(xdgMime)) {}

QString XdgLinkLauncher::defaultProgram(const QString& scheme)
{
    QProcess query;
    query.setProgram(m_xdgMime);
    query.setArguments(
        {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    query.setStandardInputFile(QProcess::nullDevice());
    query.setStandardErrorFile(QProcess::nullDevice());
    query.start();
    // The answer comes from a few small files; a query that takes longer than this has gone wrong.
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

bool XdgLinkLauncher::launch(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
