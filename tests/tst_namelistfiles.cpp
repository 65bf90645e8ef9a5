#include "ScriptedDesktop.h"
#include "StoreAndFiles.h"
#include "forms/Form2.h"
#include "forms/Form3.h"
#include "output/NameListFormat.h"
#include "output/TextFiles.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{

const QStringList TextFilters = {"Text Files (*.txt)", "All Files (*)"};
const Desktop::Message OverwriteQuestion{"Please Confirm",
                                         "This will overwrite any names you currently have in the list.",
                                         Desktop::Icon::Exclamation, Desktop::Buttons::OkCancel};

Desktop::Message duplicateEntry(const QString& name)
{
    return {"Duplicate Entry", "\"" + name + "\" is already in the list. Skipping.", Desktop::Icon::Exclamation,
            Desktop::Buttons::Ok};
}

Desktop::Message fileSaved(const QString& path)
{
    return {"File Saved", "Name list was successfully saved to\r\n\r\n\"" + path + "\"", Desktop::Icon::Information,
            Desktop::Buttons::Ok};
}

} // namespace

class TestNameListFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reader_data();
    void reader();
    void readerKeepsToTheLimit();
    void writerIsByteExact();
    void everyNameSurvivesSaveAndImport();

    void saveWritesTheListAndRemembersTheFile();
    void importReplacesTheListAfterAsking();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void fileThatCannotBeReadChangesNothing_data();
    void fileThatCannotBeReadChangesNothing();
    void fileThatCannotBeWrittenIsTold();
    void importReportsNamesPastTheLimitOnce();
    void sampleListLiesBesideTheProgram();

private:
    std::unique_ptr<ScriptedDesktop> m_desktop;
    std::unique_ptr<Form2> m_window;
    std::unique_ptr<Form3> m_dialog;
    std::unique_ptr<QTemporaryDir> m_folder;
    void setNames(const QStringList& names) { m_dialog->appendNames(names); }
};

void TestNameListFiles::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestNameListFiles::init()
{
    clearProgramStore();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_desktop = std::make_unique<ScriptedDesktop>();
    m_window = std::make_unique<Form2>();
    m_dialog = std::make_unique<Form3>(m_window.get());
}

void TestNameListFiles::cleanup()
{
    VERIFY_SCRIPT_DONE(*m_desktop);
    m_dialog.reset();
    m_window.reset();
    m_desktop.reset();
    m_folder.reset();
}

void TestNameListFiles::reader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("duplicates");

    const QStringList annBob = {"Ann", "Bob"};
    QTest::newRow("as written") << QByteArray("Ann\r\n\r\nBob\r\n\r\n") << annBob << QStringList();
    QTest::newRow("by hand, CR LF") << QByteArray("Ann\r\nBob\r\n") << annBob << QStringList();
    QTest::newRow("no final break") << QByteArray("Ann\r\nBob") << annBob << QStringList();
    QTest::newRow("lone CR") << QByteArray("Ann\rBob\r") << annBob << QStringList();
    QTest::newRow("lone LF") << QByteArray("Ann\nBob\n") << annBob << QStringList();
    QTest::newRow("LF CR is two breaks") << QByteArray("Ann\n\rBob") << annBob << QStringList();
    QTest::newRow("empty lines anywhere")
        << QByteArray("\r\n\nAnn\r\r\n\n\nBob\r\n\r\n\r\n") << annBob << QStringList();
    QTest::newRow("blanks are kept") << QByteArray("  \r\n Ann \r\n\tBob\r\n") << QStringList{"  ", " Ann ", "\tBob"}
                                     << QStringList();
    QTest::newRow("duplicates, other capitals")
        << QByteArray("Ann\r\nBob\r\nAnn\r\nann\r\nBob \r\nAnn") << QStringList{"Ann", "Bob", "ann", "Bob "}
        << QStringList{"Ann", "Ann"};
    QTest::newRow("utf-8") << QByteArray("Zo\xC3\xAB\r\n\xC5\x81ukasz\r\n") << QStringList{"Zoë", "Łukasz"}
                           << QStringList();
    QTest::newRow("utf-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                              "Ann\r\nZo\xC3\xAB")
                                                << QStringList{"Ann", "Zoë"} << QStringList();
    QTest::newRow("windows-1252") << QByteArray("Zo\xEB\r\nRen\xE9"
                                                "e\r\n\x80"
                                                "uro\r\nS\x9A"
                                                "a")
                                  << QStringList{"Zoë", "Renée", "€uro", "Sša"} << QStringList();
    QTest::newRow("nul byte") << QByteArray("A\0nn\r\nBob", 9) << QStringList{QString("A") + QChar(0) + "nn", "Bob"}
                              << QStringList();
    QTest::newRow("empty file") << QByteArray() << QStringList() << QStringList();
    QTest::newRow("only empty lines") << QByteArray("\r\n\r\n\n\r") << QStringList() << QStringList();
}

void TestNameListFiles::reader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QFETCH(QStringList, duplicates);

    const NameListReading reading = readNameList(bytes, Session::MaxNames);
    QCOMPARE(reading.names, names);
    QCOMPARE(reading.duplicates, duplicates);
    QCOMPARE(reading.leftOut, 0);
}

void TestNameListFiles::readerKeepsToTheLimit()
{
    const NameListReading reading = readNameList("A\nB\nC\nA\nD\nC\n", 2);
    QCOMPARE(reading.names, (QStringList{"A", "B"}));
    QCOMPARE(reading.duplicates, QStringList{"A"});
    QCOMPARE(reading.leftOut, 3);
}

void TestNameListFiles::writerIsByteExact()
{
    QCOMPARE(writeNameList({"Ann", "Bob"}), QByteArray("Ann\r\n\r\nBob\r\n\r\n"));
    QCOMPARE(writeNameList({}), QByteArray());
    // Blanks are part of the name; text the system encoding holds goes out without a byte-order mark.
    QCOMPARE(writeNameList({" Zoë "}), " " + ZoeInSystemEncoding + " \r\n\r\n");
}

void TestNameListFiles::everyNameSurvivesSaveAndImport()
{
    const QStringList names = {"Ann",     "  ",         " Bob ", "Zoë", "Łukasz", "李小龙",
                               "🎁 Santa", "<b>Ann</b>", "A > B", "ann", "\"Q\"",  "Tab\there"};
    QCOMPARE(readNameList(writeNameList(names), Session::MaxNames).names, names);
    // A name that starts with a byte-order mark keeps it.
    const QStringList marked = {QChar(0xFEFF) + QString("Ann"), "Bob"};
    QCOMPARE(readNameList(writeNameList(marked), Session::MaxNames).names, marked);
}

void TestNameListFiles::saveWritesTheListAndRemembersTheFile()
{
    setNames({"Ann", "Bob"});
    const QString first = m_folder->filePath("names.txt");
    m_desktop->expectSaveFile({"Select file name...", TextFilters, programFolder()}, first);
    m_desktop->expect(fileSaved(QDir::toNativeSeparators(first)), Desktop::Answer::Ok);
    m_dialog->Command7_Click();
    QCOMPARE(readBytes(first), QByteArray("Ann\r\n\r\nBob\r\n\r\n"));
    QCOMPARE(lastUsedFolder(), first);

    // The next dialog opens in that file's folder; saving again replaces the file, it never grows.
    QVERIFY(QDir(m_folder->path()).mkdir("other"));
    const QString second = m_folder->filePath("other/again.txt");
    m_desktop->expectSaveFile({"Select file name...", TextFilters, m_folder->path()}, second);
    m_desktop->expect(fileSaved(QDir::toNativeSeparators(second)), Desktop::Answer::Ok);
    m_dialog->Command7_Click();
    QCOMPARE(lastUsedFolder(), second);

    m_desktop->expectSaveFile({"Select file name...", TextFilters, m_folder->filePath("other")}, first);
    m_desktop->expect(fileSaved(QDir::toNativeSeparators(first)), Desktop::Answer::Ok);
    m_dialog->Command7_Click();
    QCOMPARE(readBytes(first), QByteArray("Ann\r\n\r\nBob\r\n\r\n"));
}

void TestNameListFiles::importReplacesTheListAfterAsking()
{
    const QString path = m_folder->filePath("group.txt");
    writeBytes(path, "Cid\r\n\r\nDee\r\nCid\nEve\r\nCid");
    setNames({"Ann", "Bob"});

    m_desktop->expect(OverwriteQuestion, Desktop::Answer::Ok);
    m_desktop->expectOpenFile({"Select file to import...", TextFilters, programFolder()}, path);
    m_desktop->expect(duplicateEntry("Cid"), Desktop::Answer::Ok);
    m_desktop->expect(duplicateEntry("Cid"), Desktop::Answer::Ok);
    m_dialog->Command6_Click();
    QCOMPARE(m_dialog->names(), (QStringList{"Cid", "Dee", "Eve"}));
    QCOMPARE(lastUsedFolder(), path);

    // With the list emptied there is no question.
    m_dialog.reset(new Form3(m_window.get()));
    m_desktop->expectOpenFile({"Select file to import...", TextFilters, m_folder->path()}, path);
    m_desktop->expect(duplicateEntry("Cid"), Desktop::Answer::Ok);
    m_desktop->expect(duplicateEntry("Cid"), Desktop::Answer::Ok);
    m_dialog->Command6_Click();
    QCOMPARE(m_dialog->names(), (QStringList{"Cid", "Dee", "Eve"}));
}

void TestNameListFiles::cancelChangesNothing_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("import: the question") << "question";
    QTest::newRow("import: the open dialog") << "open";
    QTest::newRow("save: the save dialog") << "save";
}

void TestNameListFiles::cancelChangesNothing()
{
    QFETCH(QString, where);
    setNames({"Ann", "Bob"});
    if (where == "question") {
        m_desktop->expect(OverwriteQuestion, Desktop::Answer::Cancel);
        m_dialog->Command6_Click();
    } else if (where == "open") {
        m_desktop->expect(OverwriteQuestion, Desktop::Answer::Ok);
        m_desktop->expectOpenFile({"Select file to import...", TextFilters, programFolder()}, QString());
        m_dialog->Command6_Click();
    } else {
        m_desktop->expectSaveFile({"Select file name...", TextFilters, programFolder()}, QString());
        m_dialog->Command7_Click();
    }
    QCOMPARE(m_dialog->names(), (QStringList{"Ann", "Bob"}));
    QCOMPARE(lastUsedFolder(), QString("<none>"));
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestNameListFiles::fileThatCannotBeReadChangesNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("gone since it was chosen") << "gone.txt";
    QTest::newRow("a folder") << "folder.txt";
}

void TestNameListFiles::fileThatCannotBeReadChangesNothing()
{
    QFETCH(QString, file);
    QVERIFY(QDir(m_folder->path()).mkdir("folder.txt"));
    const QString path = m_folder->filePath(file);
    QString reason;
    QVERIFY(!readWholeFile(path, 1024, &reason));
    QVERIFY(!reason.isEmpty());

    setNames({"Ann", "Bob"});
    m_desktop->expect(OverwriteQuestion, Desktop::Answer::Ok);
    m_desktop->expectOpenFile({"Select file to import...", TextFilters, programFolder()}, path);
    m_desktop->expect({"Error",
                       "The file \"" + QDir::toNativeSeparators(path) + "\" could not be read.\n\n" + reason +
                           "\n\nThe list of names has not been changed.",
                       Desktop::Icon::Critical, Desktop::Buttons::Ok},
                      Desktop::Answer::Ok);
    m_dialog->Command6_Click();
    QCOMPARE(m_dialog->names(), (QStringList{"Ann", "Bob"}));
}

void TestNameListFiles::fileThatCannotBeWrittenIsTold()
{
    // A "folder" that is a file: nothing can be created in it, whoever the user is.
    writeBytes(m_folder->filePath("notafolder"), "Zed\r\n\r\n");
    const QString path = m_folder->filePath("notafolder/names.txt");
    QString reason;
    QVERIFY(!saveWholeFile(path, "x", &reason));

    setNames({"Ann"});
    m_desktop->expectSaveFile({"Select file name...", TextFilters, programFolder()}, path);
    m_desktop->expect({"Error",
                       "The file \"" + QDir::toNativeSeparators(path) + "\" could not be saved.\n\n" + reason +
                           "\n\nAny earlier file of that name is left as it was.",
                       Desktop::Icon::Critical, Desktop::Buttons::Ok},
                      Desktop::Answer::Ok);
    m_dialog->Command7_Click();
    QCOMPARE(readBytes(m_folder->filePath("notafolder")), QByteArray("Zed\r\n\r\n"));
}

void TestNameListFiles::importReportsNamesPastTheLimitOnce()
{
    QByteArray bytes;
    for (int i = 0; i < Session::MaxNames + 5; ++i)
        bytes += "Name " + QByteArray::number(i) + "\r\n";
    const QString path = m_folder->filePath("crowd.txt");
    writeBytes(path, bytes);

    m_desktop->expectOpenFile({"Select file to import...", TextFilters, programFolder()}, path);
    m_desktop->expect({"Alert", "The list can hold at most 32767 names: 5 more names in the file were left out.",
                       Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
                      Desktop::Answer::Ok);
    m_dialog->Command6_Click();
    QCOMPARE(m_dialog->names().size(), Session::MaxNames);
    QCOMPARE(m_dialog->names().constLast(), QString("Name 32766"));
}

void TestNameListFiles::sampleListLiesBesideTheProgram()
{
    // The build puts the sample next to the program; the tests run one folder below it.
    const QString sample = QDir(QCoreApplication::applicationDirPath()).filePath("../samplenames.txt");
    QVERIFY2(QFile::exists(sample), qPrintable(sample));
    const QByteArray bytes = readBytes(sample);
    const NameListReading reading = readNameList(bytes, Session::MaxNames);
    QVERIFY(reading.names.size() >= 15);
    QVERIFY(reading.duplicates.isEmpty());
    QCOMPARE(writeNameList(reading.names), bytes); // in the program's own format, byte for byte
}

QTEST_MAIN(TestNameListFiles)
#include "tst_namelistfiles.moc"
