#include "ScriptedDesktop.h"
#include "StoreAndFiles.h"
#include "TestHelpers.h"
#include "forms/Form2.h"
#include "output/ResultsFormat.h"
#include "output/TextFiles.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{

const QStringList TextFilters = {"Text Files (*.txt)", "All Files (*)"};
const QByteArray Heading = "Tinselpick Results\r\n================\r\nGiver > Recipient\r\n================\r\n\r\n";
const Desktop::Message NotAllPicked{
    "Confirm", "All names have not been picked yet. Are you sure you want to save the results to a file?",
    Desktop::Icon::Question, Desktop::Buttons::OkCancel};
const Desktop::Message Saved{"", "File saved successfully.", Desktop::Icon::Information, Desktop::Buttons::Ok};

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
    void asksWhileNamesAreLeft();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void failureIsToldAndNothingIsMarkedSaved();

private:
    std::unique_ptr<ScriptedDesktop> m_desktop;
    std::unique_ptr<Form2> m_window;
    std::unique_ptr<QTemporaryDir> m_folder;
    Session& session() { return m_window->session(); }
    // Ann, Bob and Cid have drawn; Dee has not.
    void drawSome(bool everyone);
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

void TestResultsFile::failureIsToldAndNothingIsMarkedSaved()
{
    drawSome(true);
    // A folder stands where the file should go: it cannot be replaced by a file.
    const QString path = m_folder->filePath("results.txt");
    QVERIFY(QDir(m_folder->path()).mkdir("results.txt"));
    QString reason;
    QVERIFY(!saveWholeFile(path, "x", &reason));

    m_desktop->expectSaveFile({"Select file name...", TextFilters, programFolder()}, path);
    m_desktop->expect({"Error",
                       "The file \"" + QDir::toNativeSeparators(path) + "\" could not be saved.\n\n" + reason +
                           "\n\nAny earlier file of that name is left as it was.",
                       Desktop::Icon::Critical, Desktop::Buttons::Ok},
                      Desktop::Answer::Ok);
    trigger(m_window.get(), "mnufilesave");
    QVERIFY(!m_window->ResultsSaved);
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(lastUsedFolder(), path); // the choice is remembered all the same
}

QTEST_MAIN(TestResultsFile)
#include "tst_resultsfile.moc"
