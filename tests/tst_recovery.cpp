/*
 * Tests the crash-recovery feature at three levels. Pure functions: recoveryText and
 * readRecoveryText must round-trip every RecoveryState exactly and refuse damaged or senseless
 * text with a fixed message. In-process tests drive a Form2 window whose message boxes, random
 * draws and file dialogs are scripted through ScriptedDesktop; each event-loop turn is followed by
 * reading the keeper's file back. Out-of-process tests start the driver through Child, exchange
 * one-line commands and replies over its stdin and stdout, then kill or signal it and check what
 * the next start offers back. init wipes the store file and the recovery folder, so no test sees
 * another's left exchange.
 */
#include "ScriptedDesktop.h"
#include "StoreAndFiles.h"
#include "TestHelpers.h"
#include "forms/Form2.h"
#include "platform/ProgramFolder.h"
#include "recovery/RecoveryFormat.h"
#include "recovery/RecoveryKeeper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{

// The question asked when the window is left with unsaved results. exitQuestion and logout queue
// it as a scripted box; signalDoesNotWaitOnAQuestion compares the driver's reported text with its
// text.
const Desktop::Message ExitQuestion{"Please Confirm",
                                    "You have results which have not been saved or printed. Exit anyway?",
                                    Desktop::Icon::Exclamation, Desktop::Buttons::YesNo};

// Builds the start-up question for a left exchange. counts is the text in the parentheses: for
// example "4 names, 2 pairs drawn" for smallExchange and "3 names, 1 pair drawn" for the two-giver
// state in leftExchangeIsOfferedBack_data.
Desktop::Message offer(const QString& counts)
{
    return {"Please Confirm",
            "Tinselpick was closed unexpectedly while an exchange was in progress (" + counts + "). Restore it?",
            Desktop::Icon::Question, Desktop::Buttons::YesNo};
}

QString slotFile(const QString& folder, int slot)
{
    // Each running copy keeps its exchange in a numbered slot file in the folder; for example,
    // slot 2 gives "<folder>/exchange-2.recovery". The first copy to start takes slot 1.
    return QDir(folder).filePath(QStringLiteral("exchange-%1.recovery").arg(slot));
}

// The textbook bit-by-bit CRC-32, to seal hand-made damage so that only the layout is wrong.
QByteArray sealed(QByteArray body)
{
    // This is the standard reflected CRC-32: start from all ones, feed each byte low bit first
    // against polynomial 0xEDB88320, and invert the result at the end.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : std::as_const(body)) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    // The check line is "check ", eight lowercase hex digits padded with zeros, and a newline: 15
    // bytes in all. For a CRC of 0x1a2b it reads "check 00001a2b\n".
    return body + "check " + QByteArray::number(crc ^ 0xFFFFFFFFu, 16).rightJustified(8, '0') + '\n';
}

QByteArray bodyOf(const QByteArray& text)
{
    // Strips the 15-byte check line (6 + 8 + 1) that sealed appends. This lets a test edit the
    // body and reseal it, so the reader meets a valid check and only the edit is wrong. The input
    // must end in such a line, as recoveryText's output does.
    return text.left(text.size() - 15);
}

std::optional<RecoveryState> stateIn(const QString& path)
{
    // Yields nullopt both when the file cannot be opened and when the reader refuses its text. A
    // comparison such as stateIn(path) == before therefore fails in either case.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readRecoveryText(file.readAll()).state;
}

RecoveryState smallExchange()
{
    // A draw in progress that exercises the selections, one exclusion, the saved flag and markup
    // inside a name. selectedRecipient is left at its default, which the text shows as -1 (see
    // "selected 1 -1 0" below).
    RecoveryState state;
    state.givers = {"Cid", "Dee"};
    state.recipients = {"Ann", "<i>Bob</i>"};
    state.results = {{"Ann", "Cid"}, {"<i>Bob</i>", "Dee"}};
    state.selectedGiver = 1;
    state.selectedResult = 0;
    state.exclusions.addPair("Ann", "<i>Bob</i>");
    state.resultsSaved = true;
    return state;
}

// One main window in a process of its own (tests/recovery/recovery_driver.cpp), with a home folder of the test's.
class Child
{
public:
    // HOME and the XDG folders all point into the test's own home folder, so the driver's recovery
    // files land there, apart from the test process and from other tests. The offscreen platform
    // needs no display. stderr is forwarded to the test log, while stdout is kept for await to
    // parse. answer is the driver's single argument; for example, "yes" restores an offered
    // exchange in killedProgramGivesTheExchangeBack.
    Child(const QString& home, const QByteArray& answer)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        environment.insert("XDG_DATA_HOME", home + "/data");
        environment.insert("XDG_CONFIG_HOME", home + "/config");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(RECOVERY_DRIVER, {QString::fromLatin1(answer)});
    }
    // Kills a driver that is still running and waits for it, so a test that fails early leaves no
    // process behind.
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // The rest of the first line starting with `key`, skipping "message" lines (kept in messages()); empty with a
    // test failure when none comes in time.
    QByteArray await(const QByteArray& key)
    {
        // Gives the driver up to 60 seconds per awaited key, checked between reads.
        QDeadlineTimer deadline(60s);
        while (!deadline.hasExpired()) {
            // Only whole lines are taken; chopped(1) drops the newline. A line splits at its first
            // space, so "state 0a1b" gives word "state" and rest "0a1b", and a line with no space
            // is all word.
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().chopped(1);
                const qsizetype space = line.indexOf(' ');
                const QByteArray word = space < 0 ? line : line.left(space);
                const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1);
                // The second field of a "message" line is hex-encoded UTF-8 text. It is recorded
                // before the key check, so an awaited key such as "asking" finds messages()
                // already holding the box that prompted it.
                if (word == "message") {
                    const QList<QByteArray> parts = rest.split(' ');
                    m_messages.append(QString::fromUtf8(QByteArray::fromHex(parts.value(1))));
                }
                if (word == key)
                    return rest;
            }
            // A finished driver can say nothing more, so this stops waiting at once instead of
            // running out the deadline.
            if (m_process.state() == QProcess::NotRunning)
                break;
            // Blocks up to one second for more output, then loops back to the deadline check.
            m_process.waitForReadyRead(1000);
        }
        qWarning("the driver never said \"%s\"", key.constData());
        return "<none>";
    }
    // An exchange as the driver reported it.
    RecoveryState awaitState(const QByteArray& key)
    {
        // The reply is the hex of a recovery text, parsed by the same reader as the files. A text
        // that is refused becomes an empty RecoveryState.
        return readRecoveryText(QByteArray::fromHex(await(key))).state.value_or(RecoveryState{});
    }
    void send(const QByteArray& command)
    {
        // Commands are newline-ended lines. Waiting until the bytes are written means the driver
        // has the command before the test goes on to await its reply.
        m_process.write(command + '\n');
        m_process.waitForBytesWritten();
    }
    // Sends a raw POSIX signal to the driver's pid, bypassing QProcess, so that the driver's own
    // signal handling is what gets tested.
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }
    bool finished()
    {
        // True only if the driver ended by itself within 30 seconds with exit code 0. A process
        // ended by the signal's default action counts as a crash exit, so this shows the driver
        // caught the signal and exited normally.
        return m_process.waitForFinished(30000) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }
    void killHard()
    {
        // SIGKILL cannot be caught, so the driver writes nothing more. Only what was already on
        // disk is left for the next start.
        signal(SIGKILL);
        m_process.waitForFinished(30000);
    }
    const QStringList& messages() const { return m_messages; }

private:
    QProcess m_process;
    QStringList m_messages;
};

} // namespace

// Qt test class: each private slot is a test, and QtTest wraps each one in init and cleanup. The
// _data slots supply rows that the matching test reads with QFETCH.
class TestRecovery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formatReadsBackExactly_data();
    void formatReadsBackExactly();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();

    void everyChangeIsKept();
    void autoPickAllWritesOnce();
    void anExchangeWithoutNamesLeavesNoFile();
    void exitQuestion_data();
    void exitQuestion();
    void leftExchangeIsOfferedBack_data();
    void leftExchangeIsOfferedBack();
    void damagedFileIsSetAside();
    void logout_data();
    void logout();
    void halfACommandIsNeverKept_data();
    void halfACommandIsNeverKept();
    void filesArePrivate();
    void aKilledWriteLeavesAPrivateTemporary();
    void linksAreNotOurs();
    void aNewerVersionsFileIsLeftAlone();
    void anExchangeThatMakesNoSenseIsSetAside();

    void killedProgramGivesTheExchangeBack();
    void signalsEndCleanlyKeepingTheExchange_data();
    void signalsEndCleanlyKeepingTheExchange();
    void signalDoesNotWaitOnAQuestion_data();
    void signalDoesNotWaitOnAQuestion();
    void twoRunningCopiesKeepSeparateFiles();
    void endedWithAMessageOpenMidCommand_data();
    void endedWithAMessageOpenMidCommand();

private:
    // A fresh scripted desktop is made in each init and dropped after the window in cleanup.
    std::unique_ptr<ScriptedDesktop> m_desktop;
    std::unique_ptr<Form2> m_window;
    // The recovery folder under the test-mode standard paths. It is fixed once in initTestCase and
    // wiped before each test.
    QString m_folder;
    Session& session() { return m_window->session(); }
    void startWindow();
    // Runs pending events once. Deferred recovery writes happen here, so tests turn the loop
    // before reading the file.
    void turn() { QCoreApplication::processEvents(); }
};

void TestRecovery::initTestCase()
{
    // Test mode moves the standard locations into a ".qttest" folder, and the QVERIFY stops the
    // run if the recovery folder is not there. This keeps the wiping in init away from real user
    // data.
    QStandardPaths::setTestModeEnabled(true);
    m_folder = RecoveryKeeper::standardFolder();
    QVERIFY(m_folder.contains(".qttest"));
}

void TestRecovery::init()
{
    // With no store file and no recovery folder, startWindow finds no left exchange unless the
    // test itself writes one. removeRecursively also succeeds when the folder is already gone.
    QFile::remove(programStoreFile());
    QVERIFY(QDir(m_folder).removeRecursively());
    switchOffStartupScreen();
    m_desktop = std::make_unique<ScriptedDesktop>();
}

void TestRecovery::cleanup()
{
    // Tear down first, so that a failed check cannot leave this test's window to the next one.
    const QStringList pending = m_desktop->pending();
    m_window.reset();
    m_desktop.reset();
    QVERIFY2(pending.isEmpty(), qPrintable(pending.join("; ")));
}

void TestRecovery::startWindow()
{
    // Form_Load runs the start-up path, where a left exchange is offered, set aside or left alone.
    // Tests must therefore queue the matching box before calling startWindow.
    m_window = std::make_unique<Form2>();
    m_window->Form_Load();
    turn();
}

void TestRecovery::formatReadsBackExactly_data()
{
    QTest::addColumn<RecoveryState>("state");

    // The rows cover an empty state, markup, non-Latin scripts, line breaks and escape-like text,
    // invalid UTF-16, names of 32,767 characters, 32,767 names, and pools that differ in content.
    QTest::newRow("nothing") << RecoveryState{};
    QTest::newRow("an exchange half drawn") << smallExchange();
    {
        RecoveryState state;
        state.givers = {"<b>Ann</b>", "<script>x</script>", "&amp;",        "Bob > Cid",
                        " spaced ",   "Zo\u00eb",           "\u674e\u96f7", "\U0001F384 tree"};
        state.recipients = state.givers;
        QTest::newRow("markup and other scripts") << state;
    }
    {
        RecoveryState state;
        state.givers = {"Ann\nBob", "Cid\r\nDee", "Eve\r", "\n", "tab\there", "\\", "\\n", "\\u0041", "end\\"};
        QString controls;
        // Collects every control character from 1 to 0x1F plus DEL into one name; NUL is left out.
        for (char16_t c = 1; c < 0x20; ++c)
            controls += QChar(c);
        controls += QChar(0x7f);
        state.givers.append(controls);
        state.recipients = {state.givers.constLast()};
        state.results = {{"Ann\nBob", "tab\there"}, {"\\u0041", "\t"}};
        QTest::newRow("line breaks, controls and escapes") << state;
    }
    {
        RecoveryState state;
        // A lone high surrogate, a lone low surrogate after a letter, the noncharacter U+FFFF, and
        // a leading byte-order mark. These must all come back unchanged, though none is
        // well-formed UTF-16 text on its own.
        state.givers = {QString(QChar(0xD800)), QStringLiteral("a") + QChar(0xDC00), QString(QChar(0xFFFF)),
                        QString(QChar(0xFEFF)) + "bom"};
        state.recipients = state.givers;
        QTest::newRow("unpaired surrogates and special characters") << state;
    }
    {
        RecoveryState state;
        // 32,767 is also the largest pool count the reader accepts; the row "a count beyond the
        // pools" shows that 32,768 is refused.
        state.givers = {QString(32767, QChar(0x00e9)), QString(32767, QLatin1Char('\\'))};
        state.recipients = {QString(32767, QLatin1Char('\n')), QString(32767, QLatin1Char('\r'))};
        QTest::newRow("32,767-character names") << state;
    }
    {
        RecoveryState state;
        // Even i (0 to 32,766) give 16,384 result pairs, and odd i give 16,383 givers, copied as
        // recipients. The selections are then set to the last giver, the first recipient and the
        // last result, to check the upper ends of each range.
        for (int i = 0; i < 32767; ++i) {
            const QString name = QStringLiteral("Name\t%1 <b>").arg(i);
            if (i % 2 == 0)
                state.results.append({name, QStringLiteral("other %1").arg(i)});
            else
                state.givers.append(name);
        }
        state.recipients = state.givers;
        state.selectedGiver = int(state.givers.size()) - 1;
        state.selectedRecipient = 0;
        state.selectedResult = int(state.results.size()) - 1;
        QTest::newRow("32,767 names") << state;
    }
    {
        // A repeated name lets the rules move the lists apart (a rename made "Bob > Bob", a delete of one of two
        // Anns took one name from one pool only): the session holds such exchanges, so the file does too.
        RecoveryState state;
        state.givers = {"Ann", "Ann", "Cid"};
        state.recipients = {"Ann", "Dee"};
        state.results = {{"Bob", "Bob"}, {"Dee", "Eve"}, {"Eve", "Dee"}};
        QTest::newRow("repeated names, lists apart") << state;
    }
}

void TestRecovery::formatReadsBackExactly()
{
    QFETCH(RecoveryState, state);
    const QByteArray text = recoveryText(state);
    const RecoveryReading reading = readRecoveryText(text);
    QVERIFY2(reading.state, qPrintable(reading.error));
    // Compares list by list first, so a failure points at the list that differs; the final
    // equality then covers the selections, exclusions and saved flag.
    QCOMPARE(reading.state->givers, state.givers);
    QVERIFY(reading.state->recipients == state.recipients);
    QVERIFY(reading.state->results == state.results);
    QVERIFY(*reading.state == state);
}

void TestRecovery::damagedFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    // good is a valid text to damage in controlled ways. Rows built with sealed carry a correct
    // check, so the reader must catch the layout fault itself. Rows without sealed are caught by
    // the check.
    const QByteArray good = recoveryText(smallExchange());
    const QString damaged = "The file is damaged.";
    QTest::newRow("empty") << QByteArray() << "It is not a recovery file of Tinselpick.";
    QTest::newRow("another file") << QByteArray("Tinselpick Results\r\n") << "It is not a recovery file of Tinselpick.";
    // A version number above the reader's own is refused with its own message, not as damage.
    // aNewerVersionsFileIsLeftAlone relies on this to leave such a file in place.
    QTest::newRow("a later version") << sealed(bodyOf(good).replace("recovery 1\n", "recovery 3\n"))
                                     << "It was written by a later version of Tinselpick.";
    // Half of the bytes ends mid-body with no check line.
    QTest::newRow("cut short in the names") << good.left(good.size() / 2) << damaged;
    // Only the final newline of the check line is missing.
    QTest::newRow("check line cut") << good.chopped(1) << damaged;
    QTest::newRow("one byte changed") << QByteArray(good).replace("Dee", "Dex") << damaged;
    // Turning every LF into CRLF also changes the check line itself, so the text no longer reads
    // as valid.
    QTest::newRow("line ends converted") << QByteArray(good).replace("\n", "\r\n") << damaged;
    QTest::newRow("more names claimed than there are")
        << sealed(bodyOf(good).replace("givers 2\n", "givers 3\n")) << damaged;
    QTest::newRow("fewer names claimed than there are")
        << sealed(bodyOf(good).replace("givers 2\n", "givers 1\n")) << damaged;
    // One more than the 32,767 a pool may hold.
    QTest::newRow("a count beyond the pools")
        << sealed(bodyOf(good).replace("givers 2\n", "givers 32768\n")) << damaged;
    QTest::newRow("a count with a sign") << sealed(bodyOf(good).replace("givers 2\n", "givers +2\n")) << damaged;
    // "selected 1 -1 0" is smallExchange's giver, recipient and result selection. Raising the
    // giver to 2 points past a pool of two.
    QTest::newRow("a selection past the end")
        << sealed(bodyOf(good).replace("selected 1 -1 0\n", "selected 2 -1 0\n")) << damaged;
    QTest::newRow("a result without its tab") << sealed(bodyOf(good).replace("Ann\tCid", "Ann Cid")) << damaged;
    // "\nCid\n" is the line of the first giver name; it is rewritten to contain an unknown escape,
    // backslash-q.
    QTest::newRow("an unknown escape") << sealed(bodyOf(good).replace("\nCid\n", "\nC\\q\n")) << damaged;
    QTest::newRow("an escape cut short") << sealed(bodyOf(good).replace("\nCid\n", "\nC\\u12\n")) << damaged;
    // Any bytes between the last section and the check line make the text invalid, even when
    // sealed.
    QTest::newRow("more after the exclusions") << sealed(bodyOf(good) + "more\n") << damaged;

    // Whole and undamaged, but no exchange the session could have held.
    RecoveryState lopsided;
    lopsided.givers = {"Ann", "Bob", "Cid"};
    lopsided.results = {{"Zed", "Zed"}};
    QTest::newRow("three givers, no recipients")
        << recoveryText(lopsided)
        << "Its giver pool holds 3 names and its recipient pool 0, but the two "
           "pools always hold as many.";
    RecoveryState self;
    self.results = {{"Ann", "Bob"}, {"Zed", "Zed"}};
    QTest::newRow("somebody drawing themself") << recoveryText(self) << "Its results have somebody drawing themself.";
    RecoveryState mutual;
    mutual.givers = {"Cid"};
    mutual.recipients = {"Dee"};
    mutual.results = {{"Ann", "Bob"}, {"Bob", "Ann"}};
    // The first pair draws the second's giver and the second draws the first's, which is refused
    // as two people drawing each other.
    QTest::newRow("two drawing each other")
        << recoveryText(mutual) << "Its results have two people drawing each other.";
}

void TestRecovery::damagedFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const RecoveryReading reading = readRecoveryText(bytes);
    // Every refusal must leave no state, give the exact message, and set a refusal kind other than
    // None.
    QVERIFY(!reading.state);
    QCOMPARE(reading.error, error);
    QVERIFY(reading.refusal != RecoveryReading::Refusal::None);
}

void TestRecovery::everyChangeIsKept()
{
    startWindow();
    const QString path = m_window->recovery()->filePath();
    QVERIFY(!path.isEmpty());
    // Turns the loop, then compares the file's contents with the window's current state; a missing
    // or unreadable file counts as not kept.
    const auto kept = [&] {
        turn();
        const auto state = stateIn(path);
        return state && *state == m_window->recoveryState();
    };

    session().enterNames({"Ann", "<b>Bob</b>", "Cid", "Dee"});
    QVERIFY(kept());
    // A change of selection alone is written a moment later.
    session().selectGiver(2);
    QTRY_VERIFY_WITH_TIMEOUT(kept(), 5000);
    // Fixes the next random draw, so the pick is the same on every run.
    m_desktop->queueRandom({0.0});
    QVERIFY(m_window->pick());
    QVERIFY(kept());
    QVERIFY(
        session().renameInPool(Session::Pool::Recipient, 0, [](const QString&) { return QStringLiteral("Ann 2"); }));
    QVERIFY(kept());
    Exclusions exclusions;
    exclusions.addPair("Ann 2", "Dee");
    session().setExclusions(exclusions);
    QVERIFY(kept());
    session().returnPair(0);
    QVERIFY(kept());
    session().deleteFromPool(Session::Pool::Giver, 0, {});
    QVERIFY(kept());
    // Repeats the comparison on the givers so that a failure prints the lists that differ.
    QCOMPARE(stateIn(path)->givers, session().givers());

    // Saving the results changes no list, yet the file must say they are saved.
    m_desktop->queueRandom({0.0});
    session().selectGiver(0);
    QVERIFY(m_window->pick());
    const QTemporaryDir folder;
    m_desktop->expect({"Confirm",
                       "All names have not been picked yet. Are you sure you want to save the results to a file?",
                       Desktop::Icon::Question, Desktop::Buttons::OkCancel},
                      Desktop::Answer::Ok);
    m_desktop->expectSaveFile({"Select file name...", {"Text Files (*.txt)", "All Files (*)"}, programFolder()},
                              folder.filePath("results.txt"));
    m_desktop->expect({"", "File saved successfully.", Desktop::Icon::Information, Desktop::Buttons::Ok},
                      Desktop::Answer::Ok);
    // Fires the menu action with this object name, as a user's click would.
    trigger(m_window.get(), "mnufilesave");
    QVERIFY(m_window->ResultsSaved);
    QVERIFY(kept());
    QVERIFY(stateIn(path)->resultsSaved);
}

void TestRecovery::autoPickAllWritesOnce()
{
    startWindow();
    QStringList names;
    // 32,767 participants; auto pick must write the file once for the whole run, not once per
    // pair.
    for (int i = 0; i < 32767; ++i)
        names.append(QStringLiteral("Participant %1").arg(i));
    session().enterNames(names);
    turn();
    // Counts writes only after the names have been flushed, so the enterNames write is not
    // counted.
    const int before = m_window->recovery()->writes();
    m_desktop->expect({"Please Confirm", "Automatically pick all names remaining in the list?", Desktop::Icon::Question,
                       Desktop::Buttons::OkCancel},
                      Desktop::Answer::Ok);
    trigger(m_window.get(), "mnufileauto");
    QCOMPARE(session().results().size(), 32767);
    // Two turns give a deferred write every chance to happen before the count is checked.
    turn();
    turn();
    QCOMPARE(m_window->recovery()->writes(), before + 1);
    QCOMPARE(stateIn(m_window->recovery()->filePath())->results, session().results());
}

void TestRecovery::anExchangeWithoutNamesLeavesNoFile()
{
    startWindow();
    const QString path = m_window->recovery()->filePath();
    // With no names in the window, no file is made at start-up.
    QVERIFY(!QFile::exists(path));
    Exclusions exclusions;
    exclusions.addPair("Ann", "Bob");
    // Exclusions alone are not enough to create a file; names are.
    session().setExclusions(exclusions);
    turn();
    QVERIFY(!QFile::exists(path));

    session().enterNames({"Ann", "Bob", "Cid"});
    turn();
    QVERIFY(QFile::exists(path));
    m_desktop->expect({"Please Confirm", "Clear all results and names from the giver and recipient pools?",
                       Desktop::Icon::Question, Desktop::Buttons::OkCancel},
                      Desktop::Answer::Ok);
    // Clearing the pools leaves an exchange without names again, so the file is removed.
    trigger(m_window.get(), "mnueditclearpools");
    turn();
    QVERIFY(!QFile::exists(path));
}

void TestRecovery::exitQuestion_data()
{
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<Desktop::Answer>("answer");
    QTest::addColumn<bool>("fileKept");

    // fileKept also tells whether the window must still be visible after the Exit command.
    QTest::newRow("No: the exchange goes on") << true << Desktop::Answer::No << true;
    QTest::newRow("Yes: the normal end") << true << Desktop::Answer::Yes << false;
    QTest::newRow("nothing unsaved: no question") << false << Desktop::Answer::Yes << false;
}

void TestRecovery::exitQuestion()
{
    QFETCH(bool, unsaved);
    QFETCH(Desktop::Answer, answer);
    QFETCH(bool, fileKept);

    startWindow();
    session().enterNames({"Ann", "Bob", "Cid"});
    m_desktop->queueRandom({0.0});
    pickFirstGivers(m_window.get(), 1);
    // ResultsSaved alone decides whether leaving asks the exit question.
    m_window->ResultsSaved = !unsaved;
    turn();
    const QString path = m_window->recovery()->filePath();
    QVERIFY(QFile::exists(path));

    if (unsaved)
        m_desktop->expect(ExitQuestion, answer);
    // The window is shown so that isVisible reports whether Exit really closed it.
    m_window->show();
    trigger(m_window.get(), "mnufileexit");
    QCOMPARE(m_window->isVisible(), fileKept);
    QCOMPARE(QFile::exists(path), fileKept);
    if (fileKept) {
        // The exchange goes on and is still kept.
        m_desktop->queueRandom({0.0});
        pickFirstGivers(m_window.get(), 1);
        turn();
        // The earlier pick plus this one make two results, showing writing continues after the
        // declined exit.
        QCOMPARE(stateIn(path)->results.size(), 2);
        // Marks results as saved so that destroying the window asks nothing.
        m_window->ResultsSaved = true;
    }
    // A normal end of the window removes its file in every row.
    m_window.reset();
    QVERIFY(!QFile::exists(path));
}

void TestRecovery::leftExchangeIsOfferedBack_data()
{
    QTest::addColumn<RecoveryState>("state");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<Desktop::Answer>("answer");

    QTest::newRow("Yes") << smallExchange() << 1 << "4 names, 2 pairs drawn" << Desktop::Answer::Yes;
    QTest::newRow("No") << smallExchange() << 1 << "4 names, 2 pairs drawn" << Desktop::Answer::No;
    RecoveryState one;
    one.givers = {"Ann", "Bob"};
    one.recipients = {"Bob", "Cid"};
    one.results = {{"Cid", "Ann"}};
    QTest::newRow("another copy's file, Yes") << one << 3 << "3 names, 1 pair drawn" << Desktop::Answer::Yes;
    QTest::newRow("another copy's file, No") << one << 3 << "3 names, 1 pair drawn" << Desktop::Answer::No;
}

void TestRecovery::leftExchangeIsOfferedBack()
{
    QFETCH(RecoveryState, state);
    QFETCH(int, slot);
    QFETCH(QString, counts);
    QFETCH(Desktop::Answer, answer);

    QVERIFY(QDir().mkpath(m_folder));
    // The file is written before the window starts, because the offer is made in Form_Load.
    writeBytes(slotFile(m_folder, slot), recoveryText(state));
    m_desktop->expect(offer(counts), answer);
    startWindow();
    VERIFY_SCRIPT_DONE(*m_desktop);

    const QString own = m_window->recovery()->filePath();
    // Whatever slot the left file came from, this window claims slot 1. A restored exchange is
    // rewritten there, and after No nothing is kept.
    QCOMPARE(own, slotFile(m_folder, 1));
    if (answer == Desktop::Answer::Yes) {
        QVERIFY(m_window->recoveryState() == state);
        QCOMPARE(m_window->ResultsSaved, state.resultsSaved);
        QVERIFY(stateIn(own) == state);
    } else {
        QVERIFY(m_window->recoveryState() == RecoveryState{});
        QVERIFY(!QFile::exists(own));
    }
    // A left file in another slot is removed once offered, whatever the answer.
    if (slot != 1)
        QVERIFY(!QFile::exists(slotFile(m_folder, slot)));

    // Offered once: a second window in this process (a second running copy) is not asked again.
    Form2 second;
    // A second window in the same process is not offered the exchange again.
    second.Form_Load();
    QVERIFY(second.recoveryState() == RecoveryState{});
    // Lets teardown close the window without the exit question.
    m_window->ResultsSaved = true;
}

void TestRecovery::damagedFileIsSetAside()
{
    QVERIFY(QDir().mkpath(m_folder));
    const QString path = slotFile(m_folder, 1);
    // The zero check does not match the body, so the file counts as damaged.
    const QByteArray damaged = bodyOf(recoveryText(smallExchange())) + "check 00000000\n";
    writeBytes(path, damaged);
    m_desktop->expect({"Alert",
                       "The exchange kept when Tinselpick was last closed unexpectedly could not be read; it has been "
                       "set aside as \"" +
                           QDir::toNativeSeparators(path + ".damaged") + "\".",
                       Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
                      Desktop::Answer::Ok);
    startWindow();
    QVERIFY(m_window->recoveryState() == RecoveryState{});
    // It is renamed to ".damaged" with its bytes unchanged, and the slot name is freed.
    QCOMPARE(readBytes(path + ".damaged"), damaged);
    QVERIFY(!QFile::exists(path));
    m_window.reset();

    // Set aside means never offered again, and a second damaged file does not overwrite the first.
    writeBytes(path, "nonsense");
    m_desktop->expect({"Alert",
                       "The exchange kept when Tinselpick was last closed unexpectedly could not be read; it has been "
                       "set aside as \"" +
                           QDir::toNativeSeparators(path + ".damaged-2") + "\".",
                       Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
                      Desktop::Answer::Ok);
    startWindow();
    QCOMPARE(readBytes(path + ".damaged"), damaged);
    QCOMPARE(readBytes(path + ".damaged-2"), QByteArray("nonsense"));
}

void TestRecovery::logout_data()
{
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<bool>("mayAsk");
    QTest::addColumn<Desktop::Answer>("answer");
    // agreed is what agreeToSessionEnd must return; it is false only when asking is allowed and
    // the answer is No.
    QTest::addColumn<bool>("agreed");

    QTest::newRow("unsaved, No cancels the logout") << true << true << Desktop::Answer::No << false;
    QTest::newRow("unsaved, Yes") << true << true << Desktop::Answer::Yes << true;
    QTest::newRow("unsaved, no asking allowed") << true << false << Desktop::Answer::Yes << true;
    QTest::newRow("nothing unsaved") << false << true << Desktop::Answer::Yes << true;
}

void TestRecovery::logout()
{
    QFETCH(bool, unsaved);
    QFETCH(bool, mayAsk);
    QFETCH(Desktop::Answer, answer);
    QFETCH(bool, agreed);

    startWindow();
    session().enterNames({"Ann", "Bob", "Cid"});
    m_desktop->queueRandom({0.0});
    pickFirstGivers(m_window.get(), 1);
    m_window->ResultsSaved = !unsaved;
    const RecoveryState state = m_window->recoveryState();
    const QString path = m_window->recovery()->filePath();

    // With asking forbidden, no box may appear, so none is queued and the logout is agreed at
    // once.
    if (unsaved && mayAsk)
        m_desktop->expect(ExitQuestion, answer);
    QCOMPARE(m_window->agreeToSessionEnd(mayAsk), agreed);
    VERIFY_SCRIPT_DONE(*m_desktop);
    if (!agreed) {
        // A refused logout keeps the window; it is marked as saved so that cleanup asks nothing.
        m_window->ResultsSaved = true;
        return;
    }
    // Written at once: the session may end the program before the event loop turns again.
    QVERIFY(stateIn(path) == state);
    // The session then closes the window: no second question, and the exchange stays for the next start.
    m_window->show();
    // After the session has agreed, closing asks nothing. Unlike a normal exit, destroying the
    // window keeps the file.
    QVERIFY(m_window->close());
    m_window.reset();
    QVERIFY(stateIn(path) == state);
}

void TestRecovery::killedProgramGivesTheExchangeBack()
{
    const QTemporaryDir home;
    RecoveryState before;
    {
        Child first(home.path(), "no");
        // "no" declines any offer, and in a fresh home folder the driver starts empty.
        QVERIFY(first.awaitState("started") == RecoveryState{});
        // "build a" makes the driver build an exchange that the checks below show holds 47 names,
        // 5 drawn pairs and a very long name.
        first.send("build a");
        before = first.awaitState("state");
        QVERIFY(before.hasNames());
        QCOMPARE(before.results.size(), 5);
        first.killHard();
    }
    // "yes" restores the offered exchange, which the driver reports as its started state.
    Child second(home.path(), "yes");
    const RecoveryState after = second.awaitState("started");
    QCOMPARE(second.messages(),
             QStringList{"Tinselpick was closed unexpectedly while an exchange was in progress (47 names, 5 pairs "
                         "drawn). Restore it?"});
    QVERIFY(after.givers == before.givers);
    QVERIFY(after.recipients == before.recipients);
    QVERIFY(after.results == before.results);
    QVERIFY(after == before);
    // The name is "a " followed by 32,767 letters: 32,769 characters.
    QVERIFY(before.givers.contains(QString(32767, QLatin1Char('L')).prepend("a ")));
}

void TestRecovery::signalsEndCleanlyKeepingTheExchange_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestRecovery::signalsEndCleanlyKeepingTheExchange()
{
    QFETCH(int, signal);
    const QTemporaryDir home;
    // The driver's recovery folder follows from the XDG_DATA_HOME that Child sets.
    const QString file = slotFile(home.path() + "/data/Tinselpick/recovery", 1);
    RecoveryState before;
    {
        Child first(home.path(), "no");
        first.await("started");
        first.send("build b");
        before = first.awaitState("state");
        first.signal(signal);
        // These signals must end the driver with a normal exit and code 0, keeping the exchange on
        // disk.
        QVERIFY(first.finished());
    }
    QVERIFY(stateIn(file) == before);

    // Offered back; No removes it, and a normal exit then leaves nothing.
    Child second(home.path(), "no");
    QVERIFY(second.awaitState("started") == RecoveryState{});
    // Exactly one box was shown: the offer, which was declined.
    QCOMPARE(second.messages().size(), 1);
    // Declining the offer removes the left file.
    QVERIFY(!QFile::exists(file));
    second.send("exit");
    QVERIFY(second.finished());
    // A normal exit of a copy with nothing drawn leaves the folder without any file.
    QVERIFY(QDir(home.path() + "/data/Tinselpick/recovery").entryList(QDir::Files).isEmpty());
}

void TestRecovery::signalDoesNotWaitOnAQuestion_data()
{
    QTest::addColumn<bool>("atStartUp");
    QTest::newRow("the exit question") << false;
    QTest::newRow("the offer of a left exchange") << true;
}

void TestRecovery::signalDoesNotWaitOnAQuestion()
{
    QFETCH(bool, atStartUp);
    const QTemporaryDir home;
    const QString file = slotFile(home.path() + "/data/Tinselpick/recovery", 1);
    // For the start-up case, a killed first copy leaves an exchange to be offered, and its bytes
    // are kept for comparison.
    if (atStartUp) {
        Child first(home.path(), "no");
        first.await("started");
        first.send("build c");
        first.await("state");
        first.killHard();
    }
    const QByteArray left = readBytes(file);

    // With "wait", the driver leaves its box open after reporting "asking", so the signal arrives
    // while a question is on screen.
    Child child(home.path(), "wait");
    RecoveryState before;
    if (!atStartUp) {
        child.await("started");
        child.send("build c");
        before = child.awaitState("state");
        // With built results unsaved, "exit" raises the exit question.
        child.send("exit");
    }
    child.await("asking");
    QCOMPARE(child.messages().constLast(), atStartUp ? offer("47 names, 5 pairs drawn").text : ExitQuestion.text);
    // SIGTERM must end the driver cleanly even though a box is open.
    child.signal(SIGTERM);
    QVERIFY(child.finished());
    if (atStartUp)
        QCOMPARE(readBytes(file), left);
    else
        QVERIFY(stateIn(file) == before);
}

void TestRecovery::twoRunningCopiesKeepSeparateFiles()
{
    const QTemporaryDir home;
    const QString folder = home.path() + "/data/Tinselpick/recovery";
    RecoveryState a;
    RecoveryState b;
    {
        Child first(home.path(), "no");
        Child second(home.path(), "no");
        first.await("started");
        // Both copies have started and claimed their slots, but which copy holds slot 1 is not
        // fixed.
        second.await("started");
        first.send("build a");
        second.send("build b");
        a = first.awaitState("state");
        b = second.awaitState("state");
        QVERIFY(a != b);
        const std::optional<RecoveryState> one = stateIn(slotFile(folder, 1));
        const std::optional<RecoveryState> two = stateIn(slotFile(folder, 2));
        QVERIFY(one && two);
        QVERIFY((*one == a && *two == b) || (*one == b && *two == a));
        // Swaps the two states so that a is always the exchange in slot 1.
        if (*one == b)
            std::swap(a, b);
        first.killHard();
        second.killHard();
    }
    // Each start offers one left exchange; a copy still running keeps its own.
    Child third(home.path(), "yes");
    QVERIFY(third.awaitState("started") == a);
    Child fourth(home.path(), "yes");
    QVERIFY(fourth.awaitState("started") == b);
    QCOMPARE(third.messages().size(), 1);
    QCOMPARE(fourth.messages().size(), 1);
}

void TestRecovery::halfACommandIsNeverKept_data()
{
    // command indexes the actions list below for 0 to 6; 7 is a direct pick instead of a menu
    // action.
    QTest::addColumn<int>("command");
    QTest::newRow("deleting a recipient who has drawn") << 0;
    QTest::newRow("deleting a giver who was drawn") << 1;
    QTest::newRow("renaming") << 2;
    QTest::newRow("returning the selected pair") << 3;
    QTest::newRow("returning every pair") << 4;
    QTest::newRow("clearing everything") << 5;
    QTest::newRow("auto pick all") << 6;
    QTest::newRow("a pick the warning is shown for") << 7;
}

// A message box turns the event loop, and a signal may end the program, while a command is half done. Whatever is
// written then (here: a write forced while each box is open) is the exchange as it stood before the command.
void TestRecovery::halfACommandIsNeverKept()
{
    QFETCH(int, command);
    startWindow();
    const QString path = m_window->recovery()->filePath();
    session().enterNames({"Ann", "Bob", "Cid", "Dee"});
    // A draw of 0.9 gives the first giver the last recipient, as the comparison below shows.
    m_desktop->queueRandom({0.9});
    pickFirstGivers(m_window.get(), 1);
    QCOMPARE(session().results(), (QList<ResultPair>{{"Ann", "Dee"}}));
    // Queues a box with the given caption and text, answered with Ok.
    const auto ask = [this](const QString& caption, const QString& text, Desktop::Icon icon = Desktop::Icon::Question,
                            Desktop::Buttons buttons = Desktop::Buttons::OkCancel) {
        m_desktop->expect({caption, text, icon, buttons}, Desktop::Answer::Ok);
    };
    const QString deleting = "Delete \"%1\" from participant list? (Will also be deleted from results if found.)";
    switch (command) {
    case 0:
        session().selectRecipient(0);
        ask("Confirm Delete", deleting.arg("Ann"));
        ask("Alert", "Ann has already picked Dee. Dee will be returned to the recipient pool.",
            Desktop::Icon::Information, Desktop::Buttons::Ok);
        break;
    case 1:
        session().selectGiver(2);
        ask("Confirm Delete", deleting.arg("Dee"));
        ask("Alert", "Dee has already been picked by Ann. Ann will be returned to the giver pool.",
            Desktop::Icon::Information, Desktop::Buttons::Ok);
        break;
    case 2:
        session().selectGiver(0);
        m_desktop->expectInput(
            "Make changes to the name below. Name will be changed in both pools and results if found.", "Edit Name",
            "Bob", "Bobby");
        break;
    case 3:
        session().selectResult(0);
        ask("Please Confirm", "Return selected names to the pools?");
        break;
    case 4:
        ask("Please Confirm", "Return all names to the pools?");
        break;
    case 5:
        ask("Please Confirm", "Clear all results and names from the giver and recipient pools?");
        break;
    case 6:
        ask("Please Confirm", "Automatically pick all names remaining in the list?");
        break;
    case 7:
        // Nobody but Bob may then draw Ann: Bob drawing Cid leaves no complete draw.
        session().setExclusions([] {
            Exclusions exclusions;
            exclusions.addPair("Cid", "Ann");
            return exclusions;
        }());
        session().selectGiver(0);
        m_desktop->queueRandom({0.9});
        ask("Please Confirm", "This pick would leave the others without a complete draw: somebody still to pick "
                              "could not be given a name. Pick anyway?");
        break;
    }
    turn();
    // Forces a write before the command, so the file holds the exact pre-command state to compare
    // against.
    m_window->recovery()->writeNow();
    const RecoveryState before = m_window->recoveryState();
    QVERIFY(stateIn(path) == before);

    int open = 0;
    bool whole = true;
    // The callback runs while each scripted box is open. It turns the loop and forces a write, and
    // whole stays true only if every such write still held the pre-command state.
    m_desktop->whilePromptOpen([&] {
        ++open;
        turn();
        m_window->recovery()->writeNow();
        whole = whole && stateIn(path) == before;
    });
    const char* actions[] = {"mnueditrecipdel", "mnueditgiverdel",   "mnueditgivered", "mnueditselback",
                             "mnueditallback",  "mnueditclearpools", "mnufileauto"};
    if (command < 7)
        trigger(m_window.get(), actions[command]);
    else
        QVERIFY(m_window->pick());
    // Removes the callback so that later boxes do not run it.
    m_desktop->whilePromptOpen({});
    VERIFY_SCRIPT_DONE(*m_desktop);
    // Shows the command really opened a box, so the check above was not skipped.
    QVERIFY(open > 0);
    QVERIFY2(whole, "the file held half a command while a box was open");

    // Once the command is over, the file follows it.
    const RecoveryState after = m_window->recoveryState();
    // The command must have changed the exchange, or the comparison during the boxes proves
    // nothing.
    QVERIFY(after != before);
    turn();
    QVERIFY(stateIn(path).value_or(RecoveryState{}) == after);
    // Lets cleanup close the window without the exit question.
    m_window->ResultsSaved = true;
}

namespace
{

int modeOf(const QString& path)
{
    struct stat status = {};
    // lstat reports a link's own mode rather than its target's. 07777 keeps the permission,
    // setuid, setgid and sticky bits. -1 means the path does not exist.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

} // namespace

void TestRecovery::filesArePrivate()
{
    startWindow();
    // The folder is open to its owner only, and a new file gets 0600.
    QCOMPARE(modeOf(m_folder), 0700);
    const QString path = m_window->recovery()->filePath();
    session().enterNames({"Ann", "Bob", "Cid"});
    turn();
    QCOMPARE(modeOf(path), 0600);
    // A file that is already there keeps the mode its owner gave it.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    session().enterName("Dee");
    turn();
    QVERIFY(stateIn(path) == m_window->recoveryState());
    QCOMPARE(modeOf(path), 0640);
}

void TestRecovery::aKilledWriteLeavesAPrivateTemporary()
{
    const QTemporaryDir home;
    const QString folder = home.filePath("recovery");
    RecoveryState state;
    // One hundred names in both pools make a text well over the 1,024-byte limit set below.
    for (int i = 0; i < 100; ++i)
        state.givers.append(QStringLiteral("Participant %1").arg(i));
    state.recipients = state.givers;
    // The write runs into a file-size limit, whose signal ends the process half way, as a kill would.
    const pid_t child = fork();
    if (child == 0) {
        RecoveryKeeper keeper(folder, [&state] { return state; });
        // Exit code 3 shows a failed claim. The parent then sees a normal exit, and WIFSIGNALED
        // fails.
        if (!keeper.claimSlot())
            _exit(3);
        const rlimit limit{rlim_t(1024), rlim_t(1024)};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The program ignores the signal (and so does this test once a window has started): here it must end the
        // process, as a kill would.
        std::signal(SIGXFSZ, SIG_DFL);
        keeper.writeNow();
        // _exit skips the exit handlers and static destructors copied from the test process.
        _exit(0);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // The write must have been cut short by the signal, not have finished.
    QVERIFY(WIFSIGNALED(status));
    const QStringList left = QDir(folder).entryList({"exchange-1.recovery.tinselpick-*"}, QDir::Files | QDir::Hidden);
    // Exactly one temporary is left beside the slot file, and it is already owner-only. No slot
    // file exists, so a half write is never seen under the slot's name.
    QCOMPARE(left.size(), 1);
    QCOMPARE(modeOf(QDir(folder).filePath(left.constFirst())), 0600);
    QVERIFY(!QFile::exists(slotFile(folder, 1)));

    // The next copy to take the slot clears it away.
    RecoveryKeeper next(folder, [&state] { return state; });
    // Claiming the slot clears the temporary left by the killed write.
    QVERIFY(next.claimSlot());
    QVERIFY(QDir(folder).entryList({"exchange-1.recovery.tinselpick-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

void TestRecovery::linksAreNotOurs()
{
    QVERIFY(QDir().mkpath(m_folder));
    const QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath("exchange.recovery");
    const QByteArray theirs = recoveryText(smallExchange());
    writeBytes(outside, theirs);
    const QString first = slotFile(m_folder, 1);
    // A symbolic link sits at slot 1's name, pointing to a file that holds a valid exchange.
    QVERIFY(QFile::link(outside, first));
    m_desktop->expect({"Alert",
                       "In place of the file where Tinselpick keeps an exchange there is a link or something else "
                       "that Tinselpick did not write; it has been set aside as \"" +
                           QDir::toNativeSeparators(first + ".damaged") +
                           "\". Nothing it points to has been read or changed.",
                       Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
                      Desktop::Answer::Ok);
    startWindow();
    VERIFY_SCRIPT_DONE(*m_desktop);
    QVERIFY(m_window->recoveryState() == RecoveryState{});
    // The link itself is moved to ".damaged" and stays a link, while its target is neither read
    // nor changed.
    QVERIFY(QFileInfo(first + ".damaged").isSymLink());
    QCOMPARE(readBytes(outside), theirs);

    // A link put at the file's name while the program runs is replaced, never written through; nor is one that
    // leads nowhere.
    const QString own = m_window->recovery()->filePath();
    const QString nowhere = elsewhere.filePath("not-yet");
    // The check runs once with a link to an existing file and once with a link to a path that does
    // not exist.
    for (const QString& target : {outside, nowhere}) {
        // Each name is "Name N", with N the current pool size, so every entry changes the state
        // and forces a write.
        session().enterName(QStringLiteral("Name %1").arg(session().givers().size()));
        turn();
        QVERIFY(QFile::remove(own));
        QVERIFY(QFile::link(target, own));
        session().enterName(QStringLiteral("Name %1").arg(session().givers().size()));
        turn();
        // The write replaced the link with a regular file rather than writing through it, and no
        // file appeared at the dangling target.
        QVERIFY(!QFileInfo(own).isSymLink());
        QVERIFY(stateIn(own) == m_window->recoveryState());
        QCOMPARE(readBytes(outside), theirs);
        QVERIFY(!QFileInfo::exists(nowhere));
    }
}

void TestRecovery::aNewerVersionsFileIsLeftAlone()
{
    QVERIFY(QDir().mkpath(m_folder));
    const QString first = slotFile(m_folder, 1);
    // A version-3 file with a valid check, which the reader refuses as written by a later version.
    const QByteArray newer = sealed(bodyOf(recoveryText(smallExchange())).replace("recovery 1\n", "recovery 3\n"));
    writeBytes(first, newer);
    m_desktop->expect({"Alert",
                       "The exchange kept when Tinselpick was last closed unexpectedly was written by a newer version "
                       "of Tinselpick, which can restore it. It has been left as it is in \"" +
                           QDir::toNativeSeparators(first) + "\".",
                       Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
                      Desktop::Answer::Ok);
    startWindow();
    VERIFY_SCRIPT_DONE(*m_desktop);
    QVERIFY(m_window->recoveryState() == RecoveryState{});
    // This copy keeps its exchange in a slot of its own, never over the newer file.
    QCOMPARE(m_window->recovery()->filePath(), slotFile(m_folder, 2));
    session().enterNames({"Ann", "Bob", "Cid"});
    turn();
    QVERIFY(stateIn(slotFile(m_folder, 2)) == m_window->recoveryState());
    m_window.reset();
    // Ending the window removes only its own slot 2. The newer file is untouched and not set
    // aside.
    QCOMPARE(readBytes(first), newer);
    QVERIFY(!QFile::exists(first + ".damaged"));
    QVERIFY(!QFile::exists(slotFile(m_folder, 2)));
}

void TestRecovery::anExchangeThatMakesNoSenseIsSetAside()
{
    QVERIFY(QDir().mkpath(m_folder));
    const QString first = slotFile(m_folder, 1);
    RecoveryState state;
    state.givers = {"Ann", "Bob", "Cid"};
    // Three givers and no recipients cannot be a real exchange, though the file is well-formed.
    state.results = {{"Zed", "Zed"}};
    writeBytes(first, recoveryText(state));
    m_desktop->expect({"Alert",
                       "The exchange kept when Tinselpick was last closed unexpectedly does not hold together; it has "
                       "been set aside as \"" +
                           QDir::toNativeSeparators(first + ".damaged") +
                           "\". Its giver pool holds 3 names and its recipient pool 0, but the two pools always hold "
                           "as many.",
                       Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
                      Desktop::Answer::Ok);
    startWindow();
    VERIFY_SCRIPT_DONE(*m_desktop);
    QVERIFY(m_window->recoveryState() == RecoveryState{});
    // The set-aside copy keeps the original bytes.
    QCOMPARE(readBytes(first + ".damaged"), recoveryText(state));
}

void TestRecovery::endedWithAMessageOpenMidCommand_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGKILL") << int(SIGKILL);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

// Ann drew somebody; deleting Ann from the recipient pool tells, in the middle of the command, who goes back into
// the hat. The program is ended while that message is open: the exchange comes back whole, never half deleted.
void TestRecovery::endedWithAMessageOpenMidCommand()
{
    QFETCH(int, signal);
    const QTemporaryDir home;
    RecoveryState before;
    {
        // With "alertwaits", the driver holds the information box open mid-command, reporting
        // "asking".
        Child first(home.path(), "alertwaits");
        first.await("started");
        // "four" builds an exchange with exactly one drawn pair, checked below.
        first.send("four");
        before = first.awaitState("state");
        QCOMPARE(before.results.size(), 1);
        first.send("deleteann");
        first.await("asking");
        QVERIFY(first.messages().constLast().startsWith("Ann has already picked "));
        if (signal == SIGKILL) {
            first.killHard();
        } else {
            first.signal(signal);
            QVERIFY(first.finished());
        }
    }
    // The command done whole: Ann gone, her recipient back in the hat.
    RecoveryState deleted = before;
    deleted.recipients.removeOne("Ann");
    deleted.recipients.append(before.results.constFirst().recipient);
    deleted.results.clear();

    Child second(home.path(), "yes");
    const RecoveryState after = second.awaitState("started");
    QCOMPARE(second.messages().size(), 1);
    const bool asBefore =
        after.givers == before.givers && after.recipients == before.recipients && after.results == before.results;
    const bool asDeleted =
        after.givers == deleted.givers && after.recipients == deleted.recipients && after.results == deleted.results;
    // After SIGKILL, only the state before the command may come back. After SIGTERM, either the
    // state before or the completed deletion is accepted, but never anything in between.
    QVERIFY2(signal == SIGKILL ? asBefore : asBefore || asDeleted, qPrintable(after.recipients.join(", ")));
}

// QTEST_MAIN creates the application and runs the slots. The moc include supplies the Q_OBJECT
// code for a class defined in a .cpp file.
QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
