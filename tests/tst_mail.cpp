// Sending the slips by e-mail, against a real SMTP server the test starts on a loopback port (STARTTLS with a
// certificate of the test's own making, AUTH), and the mail program through a stand-in xdg-email. Under Wine the
// servers are started on the Linux side by a keeper the test run starts first (support/mail_servers.py), which the
// test asks for each server it needs.
#include "PdfText.h"
#include "ScriptedDesktop.h"
#include "TestHelpers.h"
#include "forms/Form2.h"
#include "forms/FrmMail.h"
#include "forms/FrmMailReport.h"
#include "mail/SlipMail.h"
#include "mail/SmtpConnection.h"
#include "mail/SmtpSettings.h"
#include "printing/ExchangeDetails.h"
#include "shell/MailProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace
{

const QString Python = QStringLiteral("/usr/bin/python3");
// A path of the Linux side as the test sees it: under Wine, the whole Linux file system is drive Z:.
QString hostPath(const QString& path)
{
#ifdef Q_OS_WIN
    // Only a path that starts with a slash gets the drive letter, so "/tmp/servers" becomes
    // "Z:/tmp/servers", while an empty or relative path comes back unchanged; an unset keeper
    // variable therefore still reads as empty.
    if (path.startsWith('/'))
        return "Z:" + path;
#endif
    return path;
}

// What "Send again" asks of the organiser of the test's server.
const QString PasswordPrompt =
    QStringLiteral("The password of organiser on localhost, to send the messages that were not sent:");
// The title the password box is expected to carry; tests pass it with PasswordPrompt to
// expectPassword, so the scripted desktop answers only a box with both.
const QString Caption = QStringLiteral("E-mail Slips");

// Every row's result in a report, after its summary.
QStringList reportLines(FrmMailReport* report)
{
    // The summary comes first, then column 2 of each row in table order; for five givers all sent
    // this gives the summary followed by five "Sent".
    QStringList lines = {report->findChild<QLabel*>("LabelSummary")->text()};
    auto* table = report->findChild<QTableWidget*>("Table1");
    for (int row = 0; row < table->rowCount(); ++row)
        lines.append(table->item(row, 2)->text());
    return lines;
}

// Runs `step` on the first modal dialog of type Dialog to open within a minute, looking every 20 ms: a sending
// opens its progress and then its report, each in its own time.
// The lookouts still waiting; a test that ends early stops its own, so none of them acts in a later test.
QList<QPointer<QTimer>> lookouts;

// Deletes the lookout timers that are still alive, so none of them fires in a later test. A timer
// already gone through deleteLater reads as null through its QPointer, and deleting null does
// nothing, so stopping twice is harmless.
void stopLookouts()
{
    for (const QPointer<QTimer>& timer : std::as_const(lookouts))
        delete timer.data();
    lookouts.clear();
}

// Each lookout is an unparented timer whose lambda owns the elapsed clock. Because opening a
// dialog runs a modal loop, a caller must register the lookout for a dialog before the click or
// trigger that opens it; that is why steps call whenOpen before clicking Send or Send again.
template <typename Dialog> void whenOpen(std::function<void(Dialog*)> step)
{
    auto* timer = new QTimer;
    lookouts.append(timer);
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, step] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // A modal widget of another type counts as no dialog here: the lookout keeps polling until
        // the right type shows or 60000 ms have passed.
        if (dialog == nullptr && clock->elapsed() < 60000)
            return;
        // The timer is stopped before the step runs: the step clicks buttons that open further
        // modal dialogs, and their event loops would otherwise fire this lookout again and repeat
        // the step.
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (dialog == nullptr) {
            // qFail records the failure without a dialog to act on; the test itself continues once
            // the modal state it waits in ends.
            QTest::qFail("the expected dialog did not open", __FILE__, __LINE__);
            return;
        }
        // A step that fails half way leaves its dialog open: it is closed, so that the test ends rather than waits.
        QPointer<Dialog> opened = dialog;
        // The QPointer shows whether the step itself closed or deleted the dialog; only a dialog
        // still open after a failed step is rejected, which ends its exec.
        step(dialog);
        if (opened && opened->isVisible() && QTest::currentTestFailed())
            opened->reject();
    });
    timer->start(20);
}

// One message as the server stored it: its JSON record, and the text of its first attachment,
// empty when there is none.
struct Stored {
    QJsonObject record;
    QString pdfText;
};

// The keeper of the servers, when the tests run under Wine; empty when each test starts its own.
QString keeperFolder()
{
    // Empty when TINSELPICK_MAIL_SERVERS is unset, which selects the local start path throughout.
    return hostPath(qEnvironmentVariable("TINSELPICK_MAIL_SERVERS"));
}

// The SMTP server of one test, stopped with it.
class MailServer
{
public:
    // Either path leaves port() at 0 when anything fails, which each test checks with port() > 0
    // before going on.
    explicit MailServer(const QStringList& options = {})
    {
        if (!keeperFolder().isEmpty())
            askKeeper(options);
        else
            start(options);
    }

    // With a keeper, an empty file named after the request's ident is written into requests/ as
    // its stop request. A locally started server has its input closed and gets 5 s to end before
    // it is killed.
    ~MailServer()
    {
        if (!m_ident.isEmpty()) {
            QFile stop(QDir(keeperFolder()).filePath("requests/" + m_ident + ".stop"));
            if (stop.open(QIODevice::WriteOnly))
                stop.close();
        }
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished();
            }
        }
    }

    int port() const { return m_port; }
    QString certificate() const { return m_cert; }
    QString store() const { return m_store; }

    // STARTTLS to localhost on this server's port, as organiser; no password is kept here, each
    // sending takes its own.
    SmtpSettings settings() const
    {
        SmtpSettings smtp;
        smtp.server = "localhost";
        smtp.port = m_port;
        smtp.security = SmtpSettings::Security::StartTls;
        smtp.user = "organiser";
        smtp.sender = "organiser@example.org";
        return smtp;
    }

    // Reads every .json in the store in name order; a file that cannot be opened is skipped, so
    // the count can fall short of what was sent.
    QList<Stored> messages() const
    {
        QList<Stored> found;
        const QDir dir(store());
        for (const QString& name : dir.entryList({"*.json"}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            Stored stored{QJsonDocument::fromJson(file.readAll()).object(), {}};
            const QJsonArray attachments = stored.record["attachments"].toArray();
            if (!attachments.isEmpty())
                stored.pdfText = attachments.first().toObject()["text"].toString();
            found.append(stored);
        }
        return found;
    }

    // What a --plain server was sent, once its one connection has ended; empty if it does not end within 10 s.
    QByteArray seen() const
    {
        QFile file(QDir(store()).filePath("seen.txt"));
        // At most 500 waits of 20 ms, which is the 10 s limit: the file is looked for until it
        // exists.
        for (int i = 0; i < 500 && !file.exists(); ++i)
            QTest::qWait(20);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    void start(const QStringList& options)
    {
        if (!m_folder.isValid())
            return;
        m_cert = m_folder.filePath("cert.pem");
        const QString key = m_folder.filePath("key.pem");
        const int made =
            QProcess::execute("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                          "-nodes", "-keyout", key, "-out", m_cert, "-days", "2", "-subj",
                                          "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
        if (made != 0)
            return;
        m_store = m_folder.filePath("store");
        QDir().mkpath(m_store);
        m_process.setProgram(Python);
        m_process.setArguments(
            QStringList{QFINDTESTDATA("support/smtp_server.py"), "--cert", m_cert, "--key", key, "--store", m_store} +
            options);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        // The server's first line of output is taken as its port; waitForReadyRead allows it 20 s
        // to print it.
        if (!m_process.waitForStarted() || !m_process.waitForReadyRead(20000))
            return;
        // toInt gives 0 for text that is not a number, which the tests then see as a server that
        // did not start.
        m_port = m_process.readLine().trimmed().toInt();
    }

    // Asks the keeper for a server with `options` and waits up to 20 s for its answer.
    void askKeeper(const QStringList& options)
    {
        // The counter numbers the servers of this process and the process id tells processes
        // apart, so "4711-1" and "4711-2" are different requests.
        static int asked = 0;
        m_ident = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(++asked);
        const QDir folder(keeperFolder());
        const QString request = folder.filePath("requests/" + m_ident);
        {
            // The request is written under .tmp and renamed afterwards, so a file named .json in
            // requests/ is whole from the moment it exists.
            QFile file(request + ".tmp");
            if (!file.open(QIODevice::WriteOnly))
                return;
            file.write(QJsonDocument(QJsonObject{{"options", QJsonArray::fromStringList(options)}}).toJson());
        }
        if (!QFile::rename(request + ".tmp", request + ".json"))
            return;
        QFile reply(folder.filePath("replies/" + m_ident + ".json"));
        // Up to 1000 waits of 20 ms, the 20 s of the comment above.
        for (int i = 0; i < 1000 && !reply.exists(); ++i)
            QTest::qWait(20);
        if (!reply.open(QIODevice::ReadOnly))
            return;
        const QJsonObject answer = QJsonDocument::fromJson(reply.readAll()).object();
        m_port = answer["port"].toInt();
        // The keeper answers with Linux paths; hostPath maps them so the test can open them under
        // Wine.
        m_store = hostPath(answer["store"].toString());
        m_cert = hostPath(answer["certificate"].toString());
    }

    // Holds the certificate, key and store of a locally started server; QTemporaryDir removes the
    // folder when the server object goes.
    QTemporaryDir m_folder;
    QString m_cert;
    QString m_store;
    QProcess m_process;
    QString m_ident;
    int m_port = 0;
};

// Whether the tests can have an SMTP server of their own: started here, or by the keeper under Wine.
bool serverCanRun()
{
    // Under the keeper, its "ready" file is the sign that servers can be asked for.
    if (!keeperFolder().isEmpty())
        return QFileInfo::exists(QDir(keeperFolder()).filePath("ready"));
#ifdef Q_OS_WIN
    // Without a keeper no server can run on Windows, and the SMTP tests skip.
    return false;
#else
    // Locally the server needs python3 with aiosmtpd importable and openssl on PATH; pdftotext is
    // needed to read the attached slips back.
    return QFileInfo(Python).isExecutable() && QProcess::execute(Python, {"-c", "import aiosmtpd"}) == 0 &&
           !QStandardPaths::findExecutable("openssl").isEmpty() &&
           !QStandardPaths::findExecutable("pdftotext").isEmpty();
#endif
}

} // namespace

class TestMail : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void messageTexts();
    void everyGiverGetsTheirOwnSlip();
    void failuresAreReportedAndSentOnceOnSendAgain_data();
    void failuresAreReportedAndSentOnceOnSendAgain();
    void cancelStopsAndSendAgainSendsTheRest();
    void sendAgainAsksForThePasswordAgain();
    void noEncryptionIsRefused();
    void oneGiverFromTheResults();
    void mailProgramGetsOneMessagePerGiver();
    void noMailProgramIsExplained();

private:
    // Names with addresses, all drawn; the last name has no address when `everyone` is false.
    void exchange(const QStringList& names, bool everyone = true);
    // Runs File > E-mail slips... through the server with `password`; `report` then sees the report.
    void sendThroughServer(const MailServer& server, const QString& password,
                           std::function<void(FrmMailReport*)> report);
    static QString address(const QString& name) { return name.toLower() + "@example.org"; }

    // Answers the prompts the tests expect; pending() lists expectations never used, which cleanup
    // turns into a failure.
    std::unique_ptr<ScriptedDesktop> m_desktop;
    std::unique_ptr<Form2> m_window;
};

void TestMail::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestMail::init()
{
    // Each test starts with a new desktop and window, and with no saved exchange details, so a
    // title saved by one test cannot reach another's subject.
    m_desktop = std::make_unique<ScriptedDesktop>();
    m_window = std::make_unique<Form2>();
    m_window->Settings.DeleteSetting(QStringLiteral("Exchange details"), QString());
}

void TestMail::cleanup()
{
    // Lookouts stop first, so none acts on the windows being torn down.
    stopLookouts();
    // Pending prompts are read before the desktop goes, and checked only at the end: a failing
    // QVERIFY returns, and placing it last lets the window and desktop be released first.
    const QStringList pending = m_desktop->pending();
    // The window is destroyed with its results marked saved and its details emptied, and before
    // the desktop it was made under.
    m_window->ResultsSaved = true;
    m_window->session().setDetails({});
    m_window.reset();
    m_desktop.reset();
    QVERIFY2(pending.isEmpty(), qPrintable(pending.join("; ")));
}

void TestMail::exchange(const QStringList& names, bool everyone)
{
    m_window->session().enterNames(names);
    ParticipantDetails details;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // With everyone false only the last name is skipped: for four names, Ann, Bob and Cid get
        // an address and a wish, Dee gets nothing.
        if (everyone || i + 1 < names.size())
            details.set(names.at(i), {address(names.at(i)), "wish of " + names.at(i)});
    }
    m_window->session().setDetails(details);
    // A QVERIFY here returns from this helper only; the calling test goes on even if the draw did
    // not complete.
    QVERIFY(m_window->AutoPickAll().completed);
    // Cleared so that each test can check whether a sending marked the results as saved.
    m_window->ResultsSaved = false;
}

void TestMail::sendThroughServer(const MailServer& server, const QString& password,
                                 std::function<void(FrmMailReport*)> report)
{
    // The server's settings and certificate are put in place before the menu runs, as the mail
    // dialog reads them when it opens.
    QVERIFY(server.settings().save(m_window->Settings));
    m_window->trustMailCertificates(server.certificate());
    // Registered before the menu is triggered, and the report lookout before Send is clicked,
    // because each of these opens a modal dialog that blocks until closed.
    whenOpen<FrmMail>([password, report](FrmMail* dialog) {
        dialog->findChild<QLineEdit*>("TextPassword")->setText(password);
        whenOpen<FrmMailReport>(report);
        dialog->findChild<QPushButton*>("CmdSend")->click();
    });
    trigger(m_window.get(), "mnufilemail");
}

void TestMail::messageTexts()
{
    ExchangeDetails details;
    // Without a title the subject is the plain phrase; with one, it follows " - ".
    QCOMPARE(slipMailSubject(details), QString("Your gift exchange"));
    details.title = "Office party\r\nBcc: eve@example.org";
    details.spendingLimit = "20 euros";
    // The title's CR LF becomes one space in the subject, so a title cannot start a header line of
    // its own; the body below keeps it as written.
    QCOMPARE(slipMailSubject(details), QString("Your gift exchange - Office party Bcc: eve@example.org"));
    QCOMPARE(slipMailBody({"Ann", "Bob"}, "books", details),
             QString("Hello Ann,\n\nyou are giving a gift to: Bob\n\nBob wishes for: books\n\nOffice party\r\n"
                     "Bcc: eve@example.org\nSpending limit: 20 euros\n\nYour slip is attached, to print or keep. "
                     "Please keep it a secret!\n"));
}

void TestMail::everyGiverGetsTheirOwnSlip()
{
    // Skipped rather than failed when a tool for the server, for reading PDFs, or the SMTP library
    // is missing.
    if (!serverCanRun() || !SmtpConnection::available())
        QSKIP("python3-aiosmtpd, openssl, pdftotext or libcurl is missing");
    MailServer server;
    QVERIFY(server.port() > 0);
    const QStringList names = {"Ann", "Bob", "Cid", "Dee", "Eve"};
    exchange(names);
    ExchangeDetails details;
    details.title = "Office party";
    details.spendingLimit = "20 euros";
    QVERIFY(details.save(m_window->Settings));
    QStringList reported;
    sendThroughServer(server, "secret", [&reported](FrmMailReport* report) {
        reported = reportLines(report);
        report->reject();
    });
    // Four givers all sent gives the summary and five "Sent" rows here, one per giver.
    QCOMPARE(reported, QStringList({"All 5 messages were sent.", "Sent", "Sent", "Sent", "Sent", "Sent"}));
    // A sending that reached every giver counts as keeping the results.
    QVERIFY(m_window->ResultsSaved);

    const QList<Stored> messages = server.messages();
    QCOMPARE(messages.size(), names.size());
    QStringList to;
    for (const Stored& message : messages) {
        const QJsonArray rcpt = message.record["to"].toArray();
        QCOMPARE(rcpt.size(), 1);
        to.append(rcpt.first().toString());
        QVERIFY(message.record["tls"].toBool());
        QCOMPARE(message.record["from"].toString(), QString("organiser@example.org"));
        QCOMPARE(message.record["subject"].toString(), QString("Your gift exchange - Office party"));
        const QString giver = names.at(names.indexOf(QRegularExpression(
            "^" + rcpt.first().toString().section('@', 0, 0) + "$", QRegularExpression::CaseInsensitiveOption)));
        const int pair = m_window->session().findPairByGiver(giver);
        const QString recipient = m_window->session().results().at(pair).recipient;
        const QString body = message.record["body"].toString();
        QVERIFY2(body.contains("Hello " + giver + ",") && body.contains("you are giving a gift to: " + recipient) &&
                     body.contains(recipient + " wishes for: wish of " + recipient) &&
                     body.contains("Spending limit: 20 euros"),
                 qPrintable(body));
        QVERIFY2(message.pdfText.contains(giver + ", you are giving a gift to: " + recipient),
                 qPrintable(message.pdfText));
        // The slip is attached under the giver's name, as "Bob.pdf".
        QCOMPARE(message.record["attachments"].toArray().first().toObject()["name"].toString(), giver + ".pdf");
        // Nobody else of the exchange is named, in the message or in its slip.
        for (const QString& other : names) {
            if (other != giver && other != recipient) {
                QVERIFY2(!body.contains(other), qPrintable(other + " in " + body));
                QVERIFY2(!message.pdfText.contains(other), qPrintable(other + " in " + message.pdfText));
            }
        }
    }
    // Sorted because the store's order says nothing of the order of the names.
    to.sort();
    QCOMPARE(to, QStringList(
                     {"ann@example.org", "bob@example.org", "cid@example.org", "dee@example.org", "eve@example.org"}));
}

void TestMail::failuresAreReportedAndSentOnceOnSendAgain_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("failedFirst");
    QTest::addColumn<int>("failedAgain");

    // Bob's address is refused in both rounds, so one message fails each time with the server's
    // 550 in its text.
    QTest::newRow("a refused recipient") << QStringList{"--refuse", "bob@example.org"} << "secret"
                                         << "550" << 1 << 1;
    // A connection dropped by the server loses one message, which Send again then delivers; any
    // reason text is accepted, since every text contains the empty string.
    QTest::newRow("a dropped connection") << QStringList{"--drop-at", "2"} << "secret"
                                          << "" << 1 << 0;
}

void TestMail::failuresAreReportedAndSentOnceOnSendAgain()
{
    QFETCH(QStringList, options);
    QFETCH(QString, password);
    QFETCH(QString, reason);
    QFETCH(int, failedFirst);
    QFETCH(int, failedAgain);
    if (!serverCanRun() || !SmtpConnection::available())
        QSKIP("python3-aiosmtpd, openssl, pdftotext or libcurl is missing");
#ifdef Q_OS_WIN
    // Only the dropped-connection row is skipped under Wine; the refused-recipient row still runs.
    if (QLatin1String(QTest::currentDataTag()) == QLatin1String("a dropped connection"))
        QSKIP("under Wine a connection the server drops loses the message after it too (two are reported not sent, "
              "both truthfully, and Send again sends them); whether Windows itself does the same is not known");
#endif
    MailServer server(options);
    QVERIFY(server.port() > 0);
    const QStringList names = {"Ann", "Bob", "Cid", "Dee"};
    exchange(names);
    // Send again asks for the password through the desktop; the scripted answer is the one the
    // server accepts.
    m_desktop->expectPassword(PasswordPrompt, Caption, QString("secret"));

    QList<int> failures;
    QStringList reasons;
    // Counts the rows not reading "Sent" in one report and keeps their texts, so both reports add
    // one count each.
    const auto count = [&failures, &reasons](FrmMailReport* report) {
        auto* table = report->findChild<QTableWidget*>("Table1");
        int failed = 0;
        for (int row = 0; row < table->rowCount(); ++row) {
            const QString result = table->item(row, 2)->text();
            if (result != "Sent") {
                ++failed;
                reasons.append(result);
            }
        }
        failures.append(failed);
    };
    // In the first report Send again must be offered; the lookout for the second report is set
    // before the click that opens it.
    sendThroughServer(server, password, [count](FrmMailReport* report) {
        count(report);
        auto* retry = report->findChild<QPushButton*>("CmdRetry");
        QVERIFY(!retry->isHidden());
        whenOpen<FrmMailReport>([count](FrmMailReport* again) {
            count(again);
            again->reject();
        });
        retry->click();
    });
    QCOMPARE(failures, QList<int>({failedFirst, failedAgain}));
    // Each failure text must read as a failure and carry the row's reason.
    for (const QString& text : reasons)
        QVERIFY2(text.startsWith("Not sent: ") && text.contains(reason), qPrintable(text));
    // Results count as saved only when nothing is left unsent after Send again.
    QCOMPARE(m_window->ResultsSaved, failedAgain == 0);

    // Nothing was sent twice, and what the server took went to the right giver.
    QStringList to;
    for (const Stored& message : server.messages())
        to.append(message.record["to"].toArray().first().toString());
    // Equal counts before and after removing duplicates show that no giver got two messages, even
    // after a retry.
    QCOMPARE(to.size(), names.size() - failedAgain);
    to.removeDuplicates();
    QCOMPARE(to.size(), names.size() - failedAgain);
}

void TestMail::cancelStopsAndSendAgainSendsTheRest()
{
    if (!serverCanRun() || !SmtpConnection::available())
        QSKIP("python3-aiosmtpd, openssl, pdftotext or libcurl is missing");
    // The server takes 0.4 s over each message, leaving time to cancel while the first is on its
    // way.
    MailServer server({"--delay", "0.4"});
    QVERIFY(server.port() > 0);
    const QStringList names = {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay"};
    exchange(names);
    m_desktop->expectPassword(PasswordPrompt, Caption, QString("secret"));
    QList<int> sent;
    const auto count = [&sent](FrmMailReport* report) {
        auto* table = report->findChild<QTableWidget*>("Table1");
        int done = 0;
        for (int row = 0; row < table->rowCount(); ++row)
            done += table->item(row, 2)->text() == "Sent" ? 1 : 0;
        sent.append(done);
    };
    QVERIFY(server.settings().save(m_window->Settings));
    m_window->trustMailCertificates(server.certificate());
    whenOpen<FrmMail>([count](FrmMail* dialog) {
        dialog->findChild<QLineEdit*>("TextPassword")->setText("secret");
        // Cancel while the first message is on its way (the server takes its time over each).
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer] {
            QProgressDialog* progress = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == "MailProgress")
                    progress = qobject_cast<QProgressDialog*>(widget);
            }
            if (progress == nullptr)
                return;
            timer->deleteLater();
            timer->stop();
            progress->cancel();
        });
        lookouts.append(timer);
        timer->start(10);
        whenOpen<FrmMailReport>([count](FrmMailReport* report) {
            count(report);
            whenOpen<FrmMailReport>([count](FrmMailReport* again) {
                count(again);
                again->reject();
            });
            report->findChild<QPushButton*>("CmdRetry")->click();
        });
        dialog->findChild<QPushButton*>("CmdSend")->click();
    });
    trigger(m_window.get(), "mnufilemail");
    // Exactly two reports: the cancelled sending, with fewer than six sent, and Send again, which
    // sends the rest so all six read "Sent".
    QCOMPARE(sent.size(), 2);
    QVERIFY2(sent.at(0) < names.size(), qPrintable(QString::number(sent.at(0))));
    QCOMPARE(sent.at(1), int(names.size()));
    QVERIFY(m_window->ResultsSaved);
    QStringList to;
    for (const Stored& message : server.messages())
        to.append(message.record["to"].toArray().first().toString());
    QCOMPARE(to.size(), names.size());
    to.removeDuplicates();
    QCOMPARE(to.size(), names.size());
}

void TestMail::sendAgainAsksForThePasswordAgain()
{
    if (!serverCanRun() || !SmtpConnection::available())
        QSKIP("python3-aiosmtpd, openssl, pdftotext or libcurl is missing");
    MailServer server;
    QVERIFY(server.port() > 0);
    const QStringList names = {"Ann", "Bob", "Cid", "Dee"};
    exchange(names);
    // A cancelled password box sends nothing and shows the same report again; then the right password sends.
    m_desktop->expectPassword(PasswordPrompt, Caption, std::nullopt);
    m_desktop->expectPassword(PasswordPrompt, Caption, QString("secret"));
    QList<QStringList> reports;
    // "wrong" makes the server refuse the login, so no message leaves in the first round.
    sendThroughServer(server, "wrong", [&reports](FrmMailReport* report) {
        reports.append(reportLines(report));
        whenOpen<FrmMailReport>([&reports](FrmMailReport* same) {
            reports.append(reportLines(same));
            whenOpen<FrmMailReport>([&reports](FrmMailReport* last) {
                reports.append(reportLines(last));
                // With nothing left to send, Send again is not offered.
                QVERIFY(last->findChild<QPushButton*>("CmdRetry")->isHidden());
                last->reject();
            });
            same->findChild<QPushButton*>("CmdRetry")->click();
        });
        report->findChild<QPushButton*>("CmdRetry")->click();
    });
    QCOMPARE(reports.size(), 3);
    QCOMPARE(reports.at(0).first(), QString("0 of the 4 messages were sent; 4 were not."));
    for (const QString& line : reports.at(0).mid(1))
        QVERIFY2(line.startsWith("Not sent: The server did not accept the user name and password."), qPrintable(line));
    // The cancelled password box leaves the report exactly as it was.
    QCOMPARE(reports.at(1), reports.at(0));
    QCOMPARE(reports.at(2), QStringList({"All 4 messages were sent.", "Sent", "Sent", "Sent", "Sent"}));
    QVERIFY(m_window->ResultsSaved);
    QStringList to;
    for (const Stored& message : server.messages())
        to.append(message.record["to"].toArray().first().toString());
    to.sort();
    QCOMPARE(to, QStringList({"ann@example.org", "bob@example.org", "cid@example.org", "dee@example.org"}));
}

void TestMail::noEncryptionIsRefused()
{
    if (!serverCanRun() || !SmtpConnection::available())
        QSKIP("python3-aiosmtpd, openssl, pdftotext or libcurl is missing");
    // A server that offers no STARTTLS: the connection is given up before any password or message goes.
    MailServer plain({"--plain"});
    QVERIFY(plain.port() > 0);
    SmtpSettings smtp = plain.settings();
    // Never set, so only the server's missing STARTTLS can stop the sending.
    std::atomic_bool cancel{false};
    // The attachment content is a bare PDF header; the sending is given up before any content
    // would go.
    SlipMail mail{"Ann", "ann@example.org", "Your gift exchange", "Hello", "Ann.pdf", "%PDF-1.4"};
    const QString failure = SmtpConnection(smtp, "secret").send(mail, cancel);
    QVERIFY2(failure.startsWith("The server offers no encrypted connection."), qPrintable(failure));
    const QByteArray seen = plain.seen();
    // The transcript shows the greeting was made but neither a login nor a sender was ever sent.
    QVERIFY2(seen.contains("EHLO") && !seen.contains("AUTH") && !seen.contains("MAIL"), seen.constData());
}

void TestMail::oneGiverFromTheResults()
{
    if (!serverCanRun() || !SmtpConnection::available())
        QSKIP("python3-aiosmtpd, openssl, pdftotext or libcurl is missing");
    MailServer server;
    QVERIFY(server.port() > 0);
    exchange({"Ann", "Bob", "Cid"});
    // While the recipients are hidden, too: nothing of the pair is shown.
    trigger(m_window.get(), "mnuviewhide");
    m_window->session().selectResult(1);
    QVERIFY(server.settings().save(m_window->Settings));
    m_window->trustMailCertificates(server.certificate());
    QString summary;
    whenOpen<FrmMail>([&summary](FrmMail* dialog) {
        dialog->findChild<QLineEdit*>("TextPassword")->setText("secret");
        whenOpen<FrmMailReport>([&summary](FrmMailReport* report) {
            summary = report->findChild<QLabel*>("LabelSummary")->text();
            report->reject();
        });
        dialog->findChild<QPushButton*>("CmdSend")->click();
    });
    trigger(m_window.get(), "mnurespopmail");
    QCOMPARE(summary, QString("The message was sent."));
    const QList<Stored> messages = server.messages();
    QCOMPARE(messages.size(), 1);
    const QString giver = m_window->session().results().at(1).giver;
    QCOMPARE(messages.first().record["to"].toArray().first().toString(), address(giver));
    // One giver's message does not keep all the results.
    QVERIFY(!m_window->ResultsSaved);
}

void TestMail::mailProgramGetsOneMessagePerGiver()
{
#ifndef Q_OS_UNIX
    QSKIP("xdg-email is the Linux mail program path");
#endif
    QTemporaryDir bin;
    const QString log = bin.filePath("calls.log");
    {
        QFile stand(bin.filePath("xdg-email"));
        QVERIFY(stand.open(QIODevice::WriteOnly));
        // Records each call's arguments as a line of JSON, and keeps a copy of the attachment as the mail program
        // would read it.
        stand.write("#!/usr/bin/python3\n"
                    "import json, os, shutil, sys\n"
                    "args = sys.argv[1:]\n"
                    "with open(" +
                    QJsonDocument(QJsonArray{log}).toJson(QJsonDocument::Compact).mid(1).chopped(1) +
                    ", 'a') as f: f.write(json.dumps(args) + '\\n')\n"
                    "attached = args[args.index('--attach') + 1]\n"
                    "shutil.copy(attached, os.path.join(" +
                    QJsonDocument(QJsonArray{bin.path()}).toJson(QJsonDocument::Compact).mid(1).chopped(1) +
                    ", 'copy-' + os.path.basename(attached)))\n");
        stand.close();
        // Read, write and run for the owner alone, enough for the program under test to start it.
        QVERIFY(stand.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ":" + oldPath);
    const QStringList names = {"Ann", "Bob", "Cid", "Dee"};
    // Dee has no address, so three messages are handed over, not four.
    exchange(names, false);
    QString summary;
    whenOpen<FrmMail>([&summary](FrmMail* dialog) {
        QVERIFY(dialog->findChild<QRadioButton*>("OptProgram")->isEnabled());
        dialog->findChild<QRadioButton*>("OptProgram")->setChecked(true);
        whenOpen<FrmMailReport>([&summary](FrmMailReport* report) {
            summary = report->findChild<QLabel*>("LabelSummary")->text();
            QVERIFY(report->findChild<QPushButton*>("CmdRetry")->isHidden());
            report->reject();
        });
        dialog->findChild<QPushButton*>("CmdSend")->click();
    });
    trigger(m_window.get(), "mnufilemail");
    // PATH is set back right after the sending, before anything is checked.
    qputenv("PATH", oldPath);
    QCOMPARE(summary, QString("3 of the 3 messages were opened in your mail program. Send each one as it is, without "
                              "opening its attachment: nothing is sent until you send it there."));
    // The mail program's hand-over does not mean the messages were sent.
    QVERIFY(!m_window->ResultsSaved);
    QFile calls(log);
    QVERIFY(calls.open(QIODevice::ReadOnly));
    QStringList seen;
    for (const QByteArray& line : calls.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        QStringList args;
        for (const QJsonValue& value : QJsonDocument::fromJson(line).array())
            args.append(value.toString());
        // Eight arguments in a fixed order: --utf8, --subject and its text, --body and its text,
        // --attach and the file, then the address.
        QCOMPARE(args.size(), 8);
        QCOMPARE(args.at(0), QString("--utf8"));
        QCOMPARE(args.at(1), QString("--subject"));
        QCOMPARE(args.at(2), QString("Your gift exchange"));
        QCOMPARE(args.at(3), QString("--body"));
        QCOMPARE(args.at(5), QString("--attach"));
        const QString to = args.at(7);
        seen.append(to);
        const QString giver = names.at(names.indexOf(
            QRegularExpression("^" + to.section('@', 0, 0) + "$", QRegularExpression::CaseInsensitiveOption)));
        const QString recipient =
            m_window->session().results().at(m_window->session().findPairByGiver(giver)).recipient;
        QVERIFY2(args.at(4).contains("you are giving a gift to: " + recipient + "\n"), qPrintable(args.at(4)));
        QVERIFY(args.at(6).endsWith("/" + giver + ".pdf"));
        // Readable by the organiser alone.
        QCOMPARE(QFileInfo(args.at(6)).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFileDevice::Permissions());
        const QString text = pdfText(bin.filePath("copy-" + giver + ".pdf"));
        QVERIFY2(text.contains(giver + ", you are giving a gift to: " + recipient), qPrintable(text));
    }
    seen.sort();
    QCOMPARE(seen, QStringList({"ann@example.org", "bob@example.org", "cid@example.org"}));
}

void TestMail::noMailProgramIsExplained()
{
#ifdef Q_OS_WIN
    // Run with MAPI32.DLL switched off (WINEDLLOVERRIDES="mapi32="), as on a computer without a mail program.
    const QString expected = "No mail program on this computer takes messages from other programs (Simple MAPI). Set "
                             "a default mail program in Windows' settings, or send the slips through a mail server "
                             "instead.";
    // Under Windows only a run without Simple MAPI can check this message.
    if (MailProgram::available())
        QSKIP("Simple MAPI is there; the test run without it checks this");
#else
    const QString expected = "xdg-email (from xdg-utils) is not installed, so no mail program can be opened.";
    QTemporaryDir nothing;
    const QByteArray oldPath = qgetenv("PATH");
    // PATH points at an empty folder, so no xdg-email can be found; the scope guard restores PATH
    // even when a QVERIFY returns early.
    qputenv("PATH", nothing.path().toUtf8());
    const auto restore = qScopeGuard([&oldPath] { qputenv("PATH", oldPath); });
    QVERIFY(!MailProgram::available());
#endif
    exchange({"Ann", "Bob", "Cid"});
    QString shown;
    bool enabled = true;
    whenOpen<FrmMail>([&shown, &enabled](FrmMail* dialog) {
        enabled = dialog->findChild<QRadioButton*>("OptProgram")->isEnabled();
        shown = dialog->findChild<QLabel*>("LabelProgram")->text();
        // Cancelled after reading, so no sending starts.
        dialog->findChild<QPushButton*>("CmdCancel")->click();
    });
    trigger(m_window.get(), "mnufilemail");
    QVERIFY(!enabled);
    QCOMPARE(shown, expected);
    // Nothing is started when a message is handed over all the same; the organiser reads the same sentence.
    QCOMPARE(MailProgram::compose("ann@example.org", "Your gift exchange", "Hello", "Ann.pdf"), expected);
}

// Runs the slots above in order as one test application; init and cleanup run around each of them.
QTEST_MAIN(TestMail)
#include "tst_mail.moc"
