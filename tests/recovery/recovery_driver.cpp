// A Tinselpick main window run as a process of its own, so that the recovery tests can kill it, signal it and start
// it again. It reads commands from standard input, one a line, and reports on standard output, one a line:
//
//   started <hex>   after start-up, with the exchange it holds (in the recovery file's own bytes, hex-encoded)
//   message <caption> <text-hex>   every message box, before it is answered
//   asking          the exit question is up and will wait until the program is ended
//   state <hex>     after "build", once the change has had its turn of the event loop
//
// Commands: "build <set>" enters a fixed exchange of awkward names, draws some and sets exclusions; "four" enters
// Ann, Bob, Cid and Dee and lets Ann draw; "deleteann" deletes Ann from the recipient pool; "exit" closes the window
// as File > Exit does. The one argument answers every Yes/No box ("yes" or "no"); "wait" makes the exit question
// wait for an answer that never comes; "alertwaits" answers yes and leaves every OK box open (reporting "asking"
// once the event loop has had a while).

#include "assets/Assets.h"
#include "forms/Form2.h"
#include "platform/Desktop.h"
#include "printing/Printer.h"
#include "recovery/RecoveryFormat.h"
#include "recovery/RecoveryKeeper.h"
#include "settings/CRegSettings.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <random>
#include <unistd.h>

namespace
{

void report(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class DriverDesktop : public Desktop
{
public:
    explicit DriverDesktop(QByteArray answer) : m_answer(std::move(answer)) {}

    Answer message(QWidget*, const Message& message) override
    {
        report("message " + message.caption.toUtf8().toHex() + ' ' + message.text.toUtf8().toHex());
        if (message.buttons == Buttons::Ok && m_answer == "alertwaits") {
            // Stays open, as a box the organiser has not read yet; the keeper's timers have their turns meanwhile.
            QEventLoop loop;
            QTimer::singleShot(1500, &loop, [] { report("asking"); });
            loop.exec();
            return Answer::Ok;
        }
        if (message.buttons == Buttons::Ok)
            return Answer::Ok;
        if (m_answer == "wait") {
            report("asking");
            QEventLoop loop;
            loop.exec();
            return Answer::No;
        }
        const bool yes = m_answer == "yes" || m_answer == "alertwaits";
        if (message.buttons == Buttons::OkCancel)
            return yes ? Answer::Ok : Answer::Cancel;
        return yes ? Answer::Yes : Answer::No;
    }
    QString inputBox(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> passwordBox(QWidget*, const QString&, const QString&) override { return {}; }
    QString openFileName(QWidget*, const FileDialog&) override { return {}; }
    QString saveFileName(QWidget*, const FileDialog&) override { return {}; }
    QString folderName(QWidget*, const FileDialog&) override { return {}; }
    std::uint32_t random() override { return m_generator(); }
    int openLink(QWidget*, const QString&) override { return 31; }
    bool showHelp(QWidget*, const QString&) override { return false; }
    std::unique_ptr<Printer> defaultPrinter() override { return nullptr; }
    bool printersInstalled() override { return false; }
    std::unique_ptr<Printer> choosePrinter(QWidget*) override { return nullptr; }

private:
    QByteArray m_answer;
    std::mt19937 m_generator{20261213u};
};

QStringList namesOfSet(const QByteArray& set)
{
    QStringList names = {
        QStringLiteral("<b>Ann</b>"),         QStringLiteral("Bob\tBobson"),    QStringLiteral("Cid \\u0041 \\\\"),
        QStringLiteral("Dee\nDeer\r\n"),      QStringLiteral("Zo\u00eb > Zed"), QString(32767, QLatin1Char('L')),
        QStringLiteral("&amp; \x01\x1f\x7f"),
    };
    for (QString& name : names)
        name.prepend(QString::fromUtf8(set) + QLatin1Char(' '));
    for (int i = 0; i < 40; ++i)
        names.append(QStringLiteral("%1 participant %2").arg(QString::fromUtf8(set)).arg(i));
    return names;
}

void build(Form2& window, const QByteArray& set)
{
    const QStringList names = namesOfSet(set);
    Session& session = window.session();
    session.enterNames(names);
    Exclusions exclusions;
    exclusions.addPair(names.at(0), names.at(1));
    exclusions.addPair(names.at(6), names.at(0));
    session.setExclusions(exclusions);
    for (int i = 0; i < 5; ++i) {
        session.selectGiver(0);
        window.pick();
    }
    session.selectGiver(2);
    session.selectRecipient(4);
    session.selectResult(1);
}

QByteArray stateLine(const char* key, const Form2& window)
{
    return key + QByteArray(" ") + recoveryText(window.recoveryState()).toHex();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tinselpick"));
    loadAssets();
    DriverDesktop desktop(argc > 1 ? QByteArray(argv[1]) : QByteArray("no"));
    Desktop::install(&desktop);
    {
        CRegSettings settings;
        settings.Company(QStringLiteral("Quillmere"));
        settings.AppName(QStringLiteral("Tinselpick"));
        settings.SaveSetting(QStringLiteral("Options"), QStringLiteral("Show splash"), QStringLiteral("0"));
    }

    Form2 window;
    window.Form_Load();
    window.show();
    report(stateLine("started", window));

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&commands, &QSocketNotifier::activated, &window, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            // The test has gone: so does the driver.
            commands.setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        pending.append(buffer, got);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            if ((words.at(0) == "build" && words.size() == 2) || words.at(0) == "four") {
                const int writes = window.recovery()->writes();
                if (words.at(0) == "four") {
                    window.session().enterNames({"Ann", "Bob", "Cid", "Dee"});
                    window.session().selectGiver(0);
                    window.pick();
                } else {
                    build(window, words.at(1));
                }
                // Report once the keeper has had its turn and written the change.
                auto* wait = new QTimer(&window);
                QObject::connect(wait, &QTimer::timeout, &window, [wait, writes, &window] {
                    if (window.recovery()->writes() == writes)
                        return;
                    report(stateLine("state", window));
                    wait->deleteLater();
                });
                wait->start(5);
            } else if (words.at(0) == "deleteann") {
                window.session().selectRecipient(int(window.session().recipients().indexOf("Ann")));
                window.findChild<QAction*>("mnueditrecipdel")->trigger();
            } else if (words.at(0) == "exit") {
                window.close();
            }
        }
    });
    return app.exec();
}
