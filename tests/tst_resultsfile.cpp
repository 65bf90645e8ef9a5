#include "ChildProcess.h"
#include "ScriptedDesktop.h"
#include "StoreAndFiles.h"
#include "TestHelpers.h"
#include "files/ResultsFormat.h"
#include "files/TextFiles.h"
#include "forms/Form2.h"
#include "platform/ProgramFolder.h"
#include "printing/PaintPrinter.h"
#include "printing/PrintListView.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

#ifdef RECOVERY_DRIVER
#include <sys/resource.h>
#endif

namespace
{

const QStringList TextFilters = {"Text Files (*.txt)", "All Files (*)"};
const QByteArray Heading = "Tinselpick Results\r\n================\r\nGiver > Recipient\r\n================\r\n\r\n";
const Desktop::Message NotAllPicked{
    "Confirm", "All names have not been picked yet. Are you sure you want to save the results to a file?",
    Desktop::Icon::Question, Desktop::Buttons::OkCancel};
const Desktop::Message Saved{"", "File saved successfully.", Desktop::Icon::Information, Desktop::Buttons::Ok};

// Prints a results table of `rows` pairs into the PDF file `path`, as printing without a printer does; false with
// `reason` set when the file was not saved.
bool printTableAsPdf(const QString& path, int rows, QString* reason)
{
    QStandardItemModel table(0, 2);
    table.setHorizontalHeaderLabels({"Giver", "Recipient"});
    for (int i = 0; i < rows; ++i)
        table.appendRow({new QStandardItem(QStringLiteral("Giver %1").arg(i)),
                         new QStandardItem(QStringLiteral("Recipient %1").arg(i))});
    const auto printer = PaintPrinter::pdfFile(path);
    const bool saved = printer->startDoc() && PrintListView(*printer, table) && printer->endDoc();
    *reason = printer->errorString();
    return saved;
}

} // namespace

class TestResultsFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void format_data();
    void format();
    void savesAllPairsWithoutAQuestionWhenEveryoneHasPicked();
    void changedResultsAreNoLongerSaved_data();
    void changedResultsAreNoLongerSaved();
    void asksWhileNamesAreLeft();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void failureIsToldAndNothingIsMarkedSaved_data();
    void failureIsToldAndNothingIsMarkedSaved();
    void writerKeepsTheEarlierFile_data();
    void writerKeepsTheEarlierFile();
    void writableFileInALockedFolderIsReplaced_data();
    void writableFileInALockedFolderIsReplaced();
    void staleTemporariesOfOursAreCleared();
    void nameAsLongAsAFolderAllows();
    void programOutlivesTheFileSizeLimit();
    void newFilesOfPairsArePrivate();
    void pairsAreNeverWrittenThroughALink_data();
    void pairsAreNeverWrittenThroughALink();

private:
    std::unique_ptr<ScriptedDesktop> m_desktop;
    std::unique_ptr<Form2> m_window;
    std::unique_ptr<QTemporaryDir> m_folder;
    Session& session() { return m_window->session(); }
    // Ann, Bob and Cid have drawn; Dee has not.
    void drawSome(bool everyone);
    // The names in the temporary folder.
    QStringList filesInFolder() const
    {
        return QDir(m_folder->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    }
};

void TestResultsFile::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestResultsFile::init()
{
    clearProgramStore();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_desktop = std::make_unique<ScriptedDesktop>();
    m_window = std::make_unique<Form2>();
}

void TestResultsFile::cleanup()
{
    VERIFY_SCRIPT_DONE(*m_desktop);
    m_window->ResultsSaved = true; // no exit question on the way out
    m_window.reset();
    m_desktop.reset();
    m_folder.reset();
}

void TestResultsFile::drawSome(bool everyone)
{
    session().enterNames(everyone ? QStringList{"Ann", "Bob", "Cid"} : QStringList{"Ann", "Bob", "Cid", "Dee"});
    m_desktop->queueRandom({0.0, 0.0, 0.0});
    pickFirstGivers(m_window.get(), 3);
    QCOMPARE(session().givers().isEmpty(), everyone);
}

void TestResultsFile::format_data()
{
    QTest::addColumn<QList<ResultPair>>("results");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("no results") << QList<ResultPair>{} << Heading;
    QTest::newRow("two pairs") << QList<ResultPair>{{"Ann", "Bob"}, {"Bob", "Cid"}}
                               << Heading + "Ann > Bob\r\nBob > Cid\r\n";
    QTest::newRow("names as stored") << QList<ResultPair>{{" A > B ", "Zoë"}, {"<b>x</b>", "  "}}
                                     << Heading + " A > B  > " + ZoeInSystemEncoding + "\r\n<b>x</b> >   \r\n";
}

void TestResultsFile::format()
{
    QFETCH(QList<ResultPair>, results);
    QFETCH(QByteArray, expected);
    QCOMPARE(writeResults(results), expected);
}

void TestResultsFile::savesAllPairsWithoutAQuestionWhenEveryoneHasPicked()
{
    drawSome(true);
    QByteArray expected = Heading;
    for (const ResultPair& pair : session().results())
        expected += (pair.giver + " > " + pair.recipient + "\r\n").toUtf8();

    const QString path = m_folder->filePath("results.txt");
    m_desktop->expectSaveFile({"Select file name...", TextFilters, programFolder()}, path);
    m_desktop->expect(Saved, Desktop::Answer::Ok);
    trigger(m_window.get(), "mnufilesave");
    QCOMPARE(readBytes(path), expected);
    QVERIFY(m_window->ResultsSaved);
    QCOMPARE(lastUsedFolder(), path);

    // The button runs the same command; the file is replaced, never appended to.
    m_desktop->expectSaveFile({"Select file name...", TextFilters, m_folder->path()}, path);
    m_desktop->expect(Saved, Desktop::Answer::Ok);
    m_window->findChild<QPushButton*>("CmdSave")->click();
    QCOMPARE(readBytes(path), expected);
}

void TestResultsFile::changedResultsAreNoLongerSaved_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("stillSaved");

    QTest::newRow("nothing") << "" << true;
    QTest::newRow("all returned and drawn again") << "redraw" << false;
    QTest::newRow("one pair returned") << "return" << false;
    QTest::newRow("a selection") << "select" << true;
}

// The saved file holds the results as they were: once they change, quitting must ask again.
void TestResultsFile::changedResultsAreNoLongerSaved()
{
    QFETCH(QString, change);
    QFETCH(bool, stillSaved);

    drawSome(false);
    const QString path = m_folder->filePath("results.txt");
    m_desktop->expect(NotAllPicked, Desktop::Answer::Ok);
    m_desktop->expectSaveFile({"Select file name...", TextFilters, programFolder()}, path);
    m_desktop->expect(Saved, Desktop::Answer::Ok);
    trigger(m_window.get(), "mnufilesave");
    QVERIFY(m_window->ResultsSaved);

    if (change == "redraw") {
        session().returnAllPairs();
        session().recordPair("Ann", "Dee");
    } else if (change == "return") {
        session().returnPair(0);
    } else if (change == "select") {
        session().selectResult(1);
    }
    QCOMPARE(m_window->ResultsSaved, stillSaved);
}

void TestResultsFile::asksWhileNamesAreLeft()
{
    drawSome(false);
    const QString path = m_folder->filePath("so far.txt");
    m_desktop->expect(NotAllPicked, Desktop::Answer::Ok);
    m_desktop->expectSaveFile({"Select file name...", TextFilters, programFolder()}, path);
    m_desktop->expect(Saved, Desktop::Answer::Ok);
    trigger(m_window.get(), "mnufilesave");
    QVERIFY(readBytes(path).startsWith(Heading + "Ann > "));
    QCOMPARE(readBytes(path).count("\r\n"), 5 + 3);
    QVERIFY(m_window->ResultsSaved);
}

void TestResultsFile::cancelChangesNothing_data()
{
    QTest::addColumn<bool>("atQuestion");
    QTest::newRow("the question") << true;
    QTest::newRow("the save dialog") << false;
}

void TestResultsFile::cancelChangesNothing()
{
    QFETCH(bool, atQuestion);
    drawSome(false);
    m_desktop->expect(NotAllPicked, atQuestion ? Desktop::Answer::Cancel : Desktop::Answer::Ok);
    if (!atQuestion)
        m_desktop->expectSaveFile({"Select file name...", TextFilters, programFolder()}, QString());
    trigger(m_window.get(), "mnufilesave");
    QVERIFY(!m_window->ResultsSaved);
    QCOMPARE(lastUsedFolder(), QString("<none>"));
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestResultsFile::failureIsToldAndNothingIsMarkedSaved_data()
{
    QTest::addColumn<int>("participants");
    QTest::addColumn<qint64>("sizeLimit"); // negative: a folder stands where the file should go

    QTest::newRow("a directory in the way") << 3 << qint64(-1);
    // Under and over the 16 KiB a file keeps in its buffer before anything reaches the disk.
    QTest::newRow("a full disk, small file") << 3 << qint64(64);
    QTest::newRow("a full disk, large file") << 2000 << qint64(16 * 1024);
}

void TestResultsFile::failureIsToldAndNothingIsMarkedSaved()
{
    QFETCH(int, participants);
    QFETCH(qint64, sizeLimit);

    QStringList names;
    for (int i = 0; i < participants; ++i)
        names.append(QStringLiteral("Participant %1").arg(i));
    session().enterNames(names);
    QVERIFY(m_window->AutoPickAll().completed);
    const QString path = m_folder->filePath("results.txt");
    const QByteArray earlier = "Tinselpick Results\r\n(last year's)\r\n";
    if (sizeLimit < 0)
        QVERIFY(QDir(m_folder->path()).mkdir("results.txt"));
    else
        writeBytes(path, earlier);

    const auto expectError = [this, path](const QString& reason) {
        m_desktop->expectSaveFile({"Select file name...", TextFilters, programFolder()}, path);
        m_desktop->expect({"Error",
                           "The file \"" + QDir::toNativeSeparators(path) + "\" could not be saved.\n\n" + reason +
                               "\n\nAny earlier file of that name is left as it was.",
                           Desktop::Icon::Critical, Desktop::Buttons::Ok},
                          Desktop::Answer::Ok);
    };
    if (sizeLimit < 0) {
        QString reason;
        QVERIFY(!saveWholeFile(path, "x", &reason));
        expectError(reason);
        trigger(m_window.get(), "mnufilesave");
        QVERIFY(!m_window->ResultsSaved);
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(lastUsedFolder(), path); // the choice is remembered all the same
    } else {
        // The command runs in a child whose files cannot grow past the limit; it answers what the user saw.
        SKIP_WITHOUT_CHILD_PROCESSES();
        const QByteArray answer = inChildProcess(
            [&]() -> QByteArray {
                QString reason;
                if (saveWholeFile(m_folder->filePath("probe"), writeResults(session().results()), &reason))
                    return "the probe was saved";
                expectError(reason);
                trigger(m_window.get(), "mnufilesave");
                return QByteArray(m_window->ResultsSaved ? "saved" : "not saved") + " with " +
                       QByteArray::number(m_desktop->pending().size()) + " prompts left, reason " + reason.toUtf8();
            },
            sizeLimit);
        QVERIFY2(answer.startsWith("not saved with 0 prompts left, reason "), answer.constData());
        QVERIFY2(answer.size() > int(strlen("not saved with 0 prompts left, reason ")), answer.constData());
        QCOMPARE(readBytes(path), earlier);
        QCOMPARE(filesInFolder(), QStringList{"results.txt"});
    }
}

void TestResultsFile::writerKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<qint64>("sizeLimit");
    QTest::addColumn<QString>("expectedReason"); // the system's, for a write that stops part of the way

    const QString tooLarge = QString::fromLocal8Bit(strerror(EFBIG));
    QTest::newRow("a full disk, small file") << "text" << 4000 << qint64(1024) << tooLarge;
    QTest::newRow("a full disk, large file") << "text" << (1 << 20) << qint64(64 * 1024) << tooLarge;
    QTest::newRow("a PDF over a file on a full disk") << "pdf" << 0 << qint64(1024) << tooLarge;
    QTest::newRow("a file the system refuses") << "system" << 10 << qint64(-1) << QString();
}

// Whatever stops a write half way, the writer says so with the system's reason and the earlier file stays as it was,
// with nothing of ours left beside it.
void TestResultsFile::writerKeepsTheEarlierFile()
{
    QFETCH(QString, kind);
    QFETCH(int, bytes);
    QFETCH(qint64, sizeLimit);
    QFETCH(QString, expectedReason);

    if (kind == "system") {
        const QString path = QStringLiteral("/proc/version");
        if (!QFileInfo::exists(path))
            QSKIP("this system has no /proc/version");
        const QByteArray before = readBytes(path);
        QString reason;
        QVERIFY(!saveWholeFile(path, QByteArray(bytes, 'x'), &reason));
        QVERIFY(!reason.isEmpty());
        // Not the reason for a temporary file that could not be made beside it.
        QVERIFY2(!reason.contains("No such file"), qPrintable(reason));
        QCOMPARE(readBytes(path), before);
        return;
    }

    const QString path = m_folder->filePath(kind == "pdf" ? "results.pdf" : "results.txt");
    const QByteArray earlier = "the earlier file\r\n";
    writeBytes(path, earlier);
    SKIP_WITHOUT_CHILD_PROCESSES();
    const QByteArray answer = inChildProcess(
        [&]() -> QByteArray {
            QString reason;
            bool saved = false;
            if (kind == "pdf") {
                saved = printTableAsPdf(path, 200, &reason);
            } else {
                saved = saveWholeFile(path, QByteArray(bytes, 'x'), &reason);
            }
            return (saved ? "saved: " : "refused: ") + reason.toUtf8();
        },
        sizeLimit);
    QCOMPARE(QString::fromUtf8(answer), "refused: " + expectedReason);
    QCOMPARE(readBytes(path), earlier);
    QCOMPARE(filesInFolder(), QStringList{QFileInfo(path).fileName()});
}

void TestResultsFile::writableFileInALockedFolderIsReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("sizeLimit");
    QTest::addColumn<QString>("expected"); // "saved", or the reason it was not

    const QString tooLarge = QString::fromLocal8Bit(strerror(EFBIG));
    QTest::newRow("text") << "text" << qint64(-1) << "saved";
    QTest::newRow("text past the size limit") << "text" << qint64(4096) << tooLarge;
    QTest::newRow("PDF") << "pdf" << qint64(-1) << "saved";
    QTest::newRow("PDF past the size limit") << "pdf" << qint64(1024) << tooLarge;
}

// A folder that takes no new file, holding a file anybody may change: the file is written where it stands, and a
// write that cannot fit leaves it as it was, byte for byte, never cut short.
void TestResultsFile::writableFileInALockedFolderIsReplaced()
{
    QFETCH(QString, kind);
    QFETCH(qint64, sizeLimit);
    QFETCH(QString, expected);

    // Root may create files anywhere, so the save runs as an ordinary user; the folders on the way must let that
    // user through.
    QVERIFY(QFile::setPermissions(m_folder->path(),
                                  QFile::permissions(m_folder->path()) | QFile::ExeOther | QFile::ReadOther));
    const QString locked = m_folder->filePath("locked");
    QVERIFY(QDir(m_folder->path()).mkdir("locked"));
    const QString path = locked + (kind == "pdf" ? "/results.pdf" : "/results.txt");
    const QByteArray earlier = "the earlier file\r\n";
    writeBytes(path, earlier);
    QVERIFY(QFile::setPermissions(path, QFile::Permissions(0x6666)));
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));

    QByteArray text;
    for (int i = 0; i < 500; ++i)
        text += "Participant number " + QByteArray::number(i) + " > Somebody else\r\n";
    const int nobody = 65534;
    SKIP_WITHOUT_CHILD_PROCESSES();
    const QByteArray answer = inChildProcess(
        [&]() -> QByteArray {
            QString reason;
            bool saved = false;
            if (kind == "pdf") {
                saved = printTableAsPdf(path, 50, &reason);
            } else {
                saved = saveWholeFile(path, text, &reason);
            }
            return saved ? "saved" : reason.toUtf8();
        },
        sizeLimit, nobody);
    QVERIFY(QFile::setPermissions(locked, QFile::permissions(locked) | QFile::WriteOwner));
    QCOMPARE(QString::fromUtf8(answer), expected);
    if (expected != "saved")
        QCOMPARE(readBytes(path), earlier);
    else if (kind == "pdf")
        QVERIFY(readBytes(path).startsWith("%PDF-"));
    else
        QCOMPARE(readBytes(path), text);
    QCOMPARE(QDir(locked).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{QFileInfo(path).fileName()});
}

void TestResultsFile::staleTemporariesOfOursAreCleared()
{
    // What a save killed half way leaves beside its target, and files that only look alike, which are not ours.
    const QStringList stale = {"results.txt.tinselpick-Ab3dE9", "results.txt.tinselpick-000000"};
    const QStringList kept = {"results.txt.tinselpick-Ab3dE", "results.txt.tinselpick-Ab3dE9.keep",
                              "other.txt.tinselpick-Ab3dE9", "results.txt.backup", "results.txt.tinselpick-Ab-dE9"};
    for (const QString& name : stale + kept)
        writeBytes(m_folder->filePath(name), "half a file");

    QString reason;
    QVERIFY2(saveWholeFile(m_folder->filePath("results.txt"), "whole\r\n", &reason), qPrintable(reason));
    QStringList expected = kept;
    expected.append("results.txt");
    expected.sort();
    QCOMPARE(filesInFolder(), expected);
}

// The temporary file's name must fit where the target's does: a name of 255 bytes leaves no room for a mark.
// A results file holds every pair: new, it is its owner's alone; replaced, it keeps the permissions it had. A name
// list holds no pair and is made the system's usual way.
void TestResultsFile::newFilesOfPairsArePrivate()
{
#ifdef Q_OS_WIN
    QSKIP("Windows keeps no owner-only permission bits: a file is kept private by its folder's access rights");
#endif
    drawSome(true);
    const QString path = m_folder->filePath("results.txt");
    m_desktop->expectSaveFile({"Select file name...", TextFilters, programFolder()}, path);
    m_desktop->expect(Saved, Desktop::Answer::Ok);
    trigger(m_window.get(), "mnufilesave");
    // The user bits repeat the owner's on this system.
    const auto others = ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    const auto own = QFile::ReadOwner | QFile::WriteOwner;
    QCOMPARE(QFile::permissions(path) & others, own);

    const auto shared = own | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(path, shared));
    QString reason;
    QVERIFY(saveWholeFile(path, "again", &reason));
    QCOMPARE(QFile::permissions(path) & others, shared);

    QFile usual(m_folder->filePath("usual"));
    QVERIFY(usual.open(QIODevice::WriteOnly));
    usual.close();
    const QString list = m_folder->filePath("names.txt");
    QVERIFY(saveWholeFile(list, "Ann\r\n", &reason, StaleTemporaries::Clear, NewFileAccess::SystemDefault));
    QCOMPARE(QFile::permissions(list), QFile::permissions(usual.fileName()));
}

void TestResultsFile::pairsAreNeverWrittenThroughALink_data()
{
    QTest::addColumn<QString>("kind");     // what is written: "results", "pdf" (results printed to a file), "names"
    QTest::addColumn<bool>("dangling");    // whether the link points at nothing yet
    QTest::addColumn<bool>("throughLink"); // whether the write goes where the link points

    QTest::newRow("results at a link to a file") << "results" << false << false;
    QTest::newRow("results at a dangling link") << "results" << true << false;
    QTest::newRow("results PDF at a link to a file") << "pdf" << false << false;
    QTest::newRow("results PDF at a dangling link") << "pdf" << true << false;
    // A name list holds no pair: a link the user made for it is kept, as always.
    QTest::newRow("name list at a link") << "names" << false << true;
}

// A link at the chosen name could send the pairs anywhere, into a file other people read: the link is replaced by
// a private file of its own, and what it pointed to is left alone (or, dangling, never made).
void TestResultsFile::pairsAreNeverWrittenThroughALink()
{
    QFETCH(QString, kind);
    QFETCH(bool, dangling);
    QFETCH(bool, throughLink);
#ifdef Q_OS_WIN
    QSKIP("QFile::link makes a shortcut file on Windows, not a link the system follows");
#endif
    const QString outside = m_folder->filePath("elsewhere.txt");
    const QByteArray untouched = "somebody else's file\r\n";
    if (!dangling)
        writeBytes(outside, untouched);
    const QString path = m_folder->filePath("chosen.txt");
    QVERIFY(QFile::link(outside, path));

    QString reason;
    bool saved = false;
    if (kind == "pdf")
        saved = printTableAsPdf(path, 5, &reason);
    else
        saved = saveWholeFile(path, "Ann > Bob\r\n", &reason, StaleTemporaries::Clear,
                              kind == "names" ? NewFileAccess::SystemDefault : NewFileAccess::OwnerOnly);
    QVERIFY2(saved, qPrintable(reason));

    const QByteArray written = kind == "pdf" ? readBytes(path).left(5) : readBytes(path);
    QCOMPARE(written, kind == "pdf" ? QByteArray("%PDF-") : QByteArray("Ann > Bob\r\n"));
    QCOMPARE(QFileInfo(path).isSymLink(), throughLink);
    if (throughLink) {
        QCOMPARE(readBytes(outside), QByteArray("Ann > Bob\r\n"));
        return;
    }
    QCOMPARE(QFileInfo::exists(outside), !dangling);
    if (!dangling)
        QCOMPARE(readBytes(outside), untouched);
    const auto others = ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    QCOMPARE(QFile::permissions(path) & others, QFile::ReadOwner | QFile::WriteOwner);
}

void TestResultsFile::nameAsLongAsAFolderAllows()
{
    const QString name = QString(251, QChar(u'r')) + ".txt";
    const QString stale = QString(200, QChar(u'r')) + ".tinselpick-Ab3dE9";
    writeBytes(m_folder->filePath(stale), "half a file");
    QString reason;
    QVERIFY2(saveWholeFile(m_folder->filePath(name), "whole\r\n", &reason), qPrintable(reason));
    QCOMPARE(readBytes(m_folder->filePath(name)), QByteArray("whole\r\n"));
    QCOMPARE(filesInFolder(), QStringList{name});
}

// Under a file-size limit a write past it would end the program at once by default, with the exchange in it: the
// program itself must outlive it. Its recovery file, with a name of 32,767 characters, is far past 8 KiB.
void TestResultsFile::programOutlivesTheFileSizeLimit()
{
#ifndef RECOVERY_DRIVER
    QSKIP("this system has no file-size limit");
#else
    QProcess driver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", m_folder->path());
    environment.insert("XDG_DATA_HOME", m_folder->filePath("data"));
    environment.insert("XDG_CONFIG_HOME", m_folder->filePath("config"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    driver.setProcessEnvironment(environment);
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver.setChildProcessModifier([] {
        const rlimit limit{8192, 8192};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    driver.start(RECOVERY_DRIVER, {"yes"});
    QStringList told; // the captions and texts of the messages the program showed
    const auto await = [&driver, &told](const QByteArray& key) {
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && driver.state() != QProcess::NotRunning) {
            while (driver.canReadLine()) {
                const QByteArray line = driver.readLine().trimmed();
                const QList<QByteArray> words = line.split(' ');
                if (words.at(0) == "message" && words.size() == 3)
                    told.append(QString::fromUtf8(QByteArray::fromHex(words.at(1))) + ": " +
                                QString::fromUtf8(QByteArray::fromHex(words.at(2))));
                if (words.at(0) == key)
                    return true;
            }
            driver.waitForReadyRead(1000);
        }
        return false;
    };
    QVERIFY(await("started"));
    driver.write("build x\n");
    QVERIFY2(await("state"), "the program ended while keeping the exchange");
    driver.write("build y\n");
    QVERIFY2(await("state"), "the program ended while keeping the exchange");
    // Told once that the exchange is not kept safe, with the system's reason, however often the writing fails.
    const QString tooLarge = QString::fromLocal8Bit(strerror(EFBIG));
    QCOMPARE(told.filter("recovery file could not be written").size(), 1);
    QVERIFY2(told.filter("recovery file could not be written").constFirst().startsWith("Alert: ") &&
                 told.filter("recovery file could not be written").constFirst().contains(tooLarge),
             qPrintable(told.join(" | ")));
    driver.write("exit\n");
    QVERIFY(driver.waitForFinished(30000));
    QCOMPARE(driver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(driver.exitCode(), 0);
#endif
}

QTEST_MAIN(TestResultsFile)
#include "tst_resultsfile.moc"
