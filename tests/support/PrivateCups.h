#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>

#include <cups/cups.h>

#include <memory>

// A CUPS server of the test's own, never the machine's: its configuration, spool, logs and socket live in a
// temporary folder, and CUPS_SERVER (with CUPS_SERVERROOT, so no system-wide client setting reaches us) points at
// it for as long as it runs. Its queues take PDF and pass every job byte for byte to a file of its own, so a test
// can read exactly what the print system received.
class PrivateCups
{
public:
    // The CUPS scheduler, or an empty text where it is not installed.
    static QString scheduler()
    {
        return QStandardPaths::findExecutable(
            QStringLiteral("cupsd"),
            {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/local/sbin")});
    }

    ~PrivateCups() { stop(); }

    // Starts the server; false with `error` set when it did not come up.
    bool start(QString* error)
    {
        m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tinselpick-cups-XXXXXX"));
        if (!m_folder->isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        const QString root = m_folder->path();
        // The scheduler's helpers run as its own user and must reach the spool through this folder.
        QFile::setPermissions(root, QFile::permissions(root) | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::ExeOther);
        for (const char* sub : {"spool/tmp", "cache", "state", "out"})
            QDir(root).mkpath(QString::fromLatin1(sub));
        m_socket = root + QStringLiteral("/cups.sock");
        write(root + QStringLiteral("/cups-files.conf"),
              QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\n"
                             "StateDir %1/state\nErrorLog %1/error_log\nAccessLog %1/access_log\n"
                             "PageLog %1/page_log\nFileDevice Yes\nSystemGroup root\n")
                  .arg(root));
        write(root + QStringLiteral("/cupsd.conf"),
              QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing Off\nDefaultAuthType None\n"
                             "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                             "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n")
                  .arg(m_socket));
        write(root + QStringLiteral("/client.conf"), QByteArray());
        write(root + QStringLiteral("/passthrough.ppd"), passThroughPpd());

        m_scheduler.setProcessChannelMode(QProcess::MergedChannels);
        m_scheduler.start(scheduler(),
                          {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                           QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
        if (!m_scheduler.waitForStarted()) {
            *error = QStringLiteral("cupsd did not start: ") + m_scheduler.errorString();
            return false;
        }
        const QDeadlineTimer deadline(20000);
        while (!QFileInfo(m_socket).exists() && !deadline.hasExpired() && m_scheduler.state() == QProcess::Running)
            m_scheduler.waitForFinished(50);
        if (!QFileInfo(m_socket).exists()) {
            *error = QStringLiteral("cupsd did not open its socket: ") + QString::fromLocal8Bit(m_scheduler.readAll());
            return false;
        }
        m_oldServer = qgetenv("CUPS_SERVER");
        m_oldRoot = qgetenv("CUPS_SERVERROOT");
        qputenv("CUPS_SERVER", m_socket.toLocal8Bit());
        qputenv("CUPS_SERVERROOT", root.toLocal8Bit());
        m_environmentSet = true;
        // A default chosen in the environment would hide the server's.
        qunsetenv("PRINTER");
        qunsetenv("LPDEST");
        // Anything that asked libcups before (Qt's print support does on its own) left it on the system's server.
        cupsSetServer(nullptr);
        return true;
    }

    void stop()
    {
        if (m_scheduler.state() != QProcess::NotRunning) {
            thaw();
            m_scheduler.terminate();
            if (!m_scheduler.waitForFinished(10000)) {
                m_scheduler.kill();
                m_scheduler.waitForFinished();
            }
        }
        if (m_environmentSet) {
            qputenv("CUPS_SERVER", m_oldServer);
            qputenv("CUPS_SERVERROOT", m_oldRoot);
            cupsSetServer(nullptr);
            m_environmentSet = false;
        }
    }

    // Ends the scheduler at once, as a crash would, leaving the clients pointed at its socket.
    void halt()
    {
        m_scheduler.kill();
        m_scheduler.waitForFinished();
    }
    // Freezes the scheduler: connections are still taken, but nothing is ever answered; thaw() lets it go on.
    void freeze() { ::kill(pid_t(m_scheduler.processId()), SIGSTOP); }
    void thaw() { ::kill(pid_t(m_scheduler.processId()), SIGCONT); }

    QString socket() const { return m_socket; }

    // (Re)creates the queue `name`, accepting jobs, not the default; its jobs land in jobFile(name).
    bool addQueue(const QString& name, QString* error)
    {
        run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name}, nullptr);
        QFile::remove(jobFile(name));
        return run(QStringLiteral("lpadmin"),
                   {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                    QStringLiteral("file://") + jobFile(name), QStringLiteral("-P"),
                    m_folder->filePath(QStringLiteral("passthrough.ppd"))},
                   error);
    }
    bool makeDefault(const QString& name, QString* error)
    {
        return run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name}, error);
    }
    bool reject(const QString& name, const QString& reason, QString* error)
    {
        return run(QStringLiteral("cupsreject"), {QStringLiteral("-r"), reason, name}, error);
    }
    // Stops the queue, as an operator does when the paper jams: it still takes jobs, and holds them.
    bool disable(const QString& name, const QString& reason, QString* error)
    {
        return run(QStringLiteral("cupsdisable"), {QStringLiteral("-r"), reason, name}, error);
    }

    QString jobFile(const QString& name) const { return m_folder->filePath(QStringLiteral("out/%1.pdf").arg(name)); }

    // Runs a CUPS command against this server; false with `error` (when given) set on failure.
    bool run(const QString& program, const QStringList& arguments, QString* error)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        const bool ok =
            process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (!ok && error != nullptr)
            *error = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                     QString::fromLocal8Bit(process.readAll()) + process.errorString();
        return ok;
    }

private:
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    static void write(const QString& path, const QString& text) { write(path, text.toUtf8()); }

    // A printer that takes PDF as it comes (gziptoany copies what is not compressed) on A5 paper by default, a size
    // no locale starts from, so a test sees whether the queue's own paper was used.
    static QByteArray passThroughPpd()
    {
        return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
               "*LanguageEncoding: ISOLatin1\n*PCFileName: \"TINSEL.PPD\"\n*Manufacturer: \"Tinselpick\"\n"
               "*Product: \"(Tinselpick Test Printer)\"\n*ModelName: \"Tinselpick Test Printer\"\n"
               "*ShortNickName: \"Tinselpick Test Printer\"\n*NickName: \"Tinselpick Test Printer\"\n"
               "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
               "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n*TTRasterizer: Type42\n"
               "*cupsFilter: \"application/pdf 0 gziptoany\"\n"
               "*OpenUI *PageSize/Page Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
               "*DefaultPageSize: A5\n*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
               "*PageSize A5/A5: \"<</PageSize[420 595]>>setpagedevice\"\n*CloseUI: *PageSize\n"
               "*OpenUI *PageRegion/Page Region: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n"
               "*DefaultPageRegion: A5\n*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
               "*PageRegion A5/A5: \"<</PageSize[420 595]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
               "*DefaultImageableArea: A5\n*ImageableArea A4/A4: \"18 18 577 824\"\n"
               "*ImageableArea A5/A5: \"18 18 402 577\"\n*DefaultPaperDimension: A5\n"
               "*PaperDimension A4/A4: \"595 842\"\n*PaperDimension A5/A5: \"420 595\"\n";
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_socket;
    QProcess m_scheduler;
    QByteArray m_oldServer;
    QByteArray m_oldRoot;
    bool m_environmentSet = false;
};
