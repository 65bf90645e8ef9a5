/*
 * Tests the name list file format and the dialog's Save and Import commands. The pure tests give
 * byte arrays to readNameList and check the names, duplicates, left-out count or refusal it
 * returns, and check writeNameList's exact bytes. The dialog tests press Form3's buttons while a
 * ScriptedDesktop answers each prompt and file dialog in a set order. Before every test, init
 * clears the program store, makes a new temporary folder and builds the desktop, the window and
 * the dialog, in that order. After every test, cleanup checks that every scripted prompt was used,
 * then destroys them in reverse order.
 */
#include "ChildProcess.h"
#include "ScriptedDesktop.h"
#include "StoreAndFiles.h"
#include "files/NameListFormat.h"
#include "files/TextFiles.h"
#include "forms/Form2.h"
#include "forms/Form3.h"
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

// Filters both file dialogs must offer, in this order; the scripted desktop compares them exactly.
const QStringList TextFilters = {"Text Files (*.txt)", "All Files (*)"};
// Asked before an import only while the list already holds names: the second half of
// importReplacesTheListAfterAsking imports into an empty list without it.
const Desktop::Message OverwriteQuestion{"Please Confirm",
                                         "This will overwrite any names you currently have in the list.",
                                         Desktop::Icon::Exclamation, Desktop::Buttons::OkCancel};

// The name is quoted exactly as read, so a repeat with a trailing blank would show that blank
// inside the quotes.
Desktop::Message duplicateEntry(const QString& name)
{
    return {"Duplicate Entry", "\"" + name + "\" is already in the list. Skipping.", Desktop::Icon::Exclamation,
            Desktop::Buttons::Ok};
}

// Callers pass the path through QDir::toNativeSeparators, so the expected text matches what the
// platform shows; two CR LF pairs separate it from the sentence.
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
    void readerRefuses_data();
    void readerRefuses();
    void readerKeepsToTheLimit();
    void writerIsByteExact();
    void everyNameSurvivesSaveAndImport();

    void saveWritesTheListAndRemembersTheFile();
    void importReplacesTheListAfterAsking();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void fileThatCannotBeReadChangesNothing_data();
    void fileThatCannotBeReadChangesNothing();
    void fileThatIsNoNameListChangesNothing_data();
    void fileThatIsNoNameListChangesNothing();
    void importSumsUpAStormOfDuplicates_data();
    void importSumsUpAStormOfDuplicates();
    void fileThatCannotBeWrittenIsTold_data();
    void fileThatCannotBeWrittenIsTold();
    void importReportsNamesPastTheLimitOnce();
    void sampleListLiesBesideTheProgram();

private:
    // Rebuilt for each test by init; every prompt scripted on it must be used before cleanup ends
    // the test.
    std::unique_ptr<ScriptedDesktop> m_desktop;
    // Built before the dialog, and passed to the dialog's constructor.
    std::unique_ptr<Form2> m_window;
    std::unique_ptr<Form3> m_dialog;
    // A fresh folder for each test, so the checks that it stays empty or holds one entry start
    // from nothing.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Appends, so on the fresh dialog from init the list ends up exactly equal to `names`.
    void setNames(const QStringList& names) { m_dialog->appendNames(names); }
};

void TestNameListFiles::initTestCase()
{
    // Makes QStandardPaths return test locations, so the settings behind lastUsedFolder are kept
    // apart from the user's real ones.
    QStandardPaths::setTestModeEnabled(true);
}

void TestNameListFiles::init()
{
    clearProgramStore();
    m_folder = std::make_unique<QTemporaryDir>();
    // A folder that could not be made would send every path below into the wrong place, so the
    // test stops here.
    QVERIFY(m_folder->isValid());
    m_desktop = std::make_unique<ScriptedDesktop>();
    m_window = std::make_unique<Form2>();
    m_dialog = std::make_unique<Form3>(m_window.get());
}

void TestNameListFiles::cleanup()
{
    // Fails the test while scripted prompts are still waiting, before anything is destroyed.
    VERIFY_SCRIPT_DONE(*m_desktop);
    // The dialog goes before the window it was built with, so it never outlives that window.
    m_dialog.reset();
    m_window.reset();
    m_desktop.reset();
    m_folder.reset();
}

// Each row gives the file's bytes, the names read and the duplicates reported. CR, LF and CR LF
// each count as one break, empty lines are dropped, blanks stay in a name, and duplicates compare
// exactly, including capitals and trailing blanks.
void TestNameListFiles::reader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("duplicates");

    const QStringList annBob = {"Ann", "Bob"};
    // The writer's own format, with an empty line after each name, reads back as the plain list.
    QTest::newRow("as written") << QByteArray("Ann\r\n\r\nBob\r\n\r\n") << annBob << QStringList();
    QTest::newRow("by hand, CR LF") << QByteArray("Ann\r\nBob\r\n") << annBob << QStringList();
    QTest::newRow("no final break") << QByteArray("Ann\r\nBob") << annBob << QStringList();
    QTest::newRow("lone CR") << QByteArray("Ann\rBob\r") << annBob << QStringList();
    QTest::newRow("lone LF") << QByteArray("Ann\nBob\n") << annBob << QStringList();
    // LF followed by CR is two breaks, which only adds an empty line that is dropped.
    QTest::newRow("LF CR is two breaks") << QByteArray("Ann\n\rBob") << annBob << QStringList();
    QTest::newRow("empty lines anywhere")
        << QByteArray("\r\n\nAnn\r\r\n\n\nBob\r\n\r\n\r\n") << annBob << QStringList();
    QTest::newRow("blanks are kept") << QByteArray("  \r\n Ann \r\n\tBob\r\n") << QStringList{"  ", " Ann ", "\tBob"}
                                     << QStringList();
    // Lines run Ann, Bob, Ann, ann, "Bob ", Ann: the third and sixth lines repeat a kept name
    // exactly, so "Ann" is reported twice, while "ann" and "Bob " are new names.
    QTest::newRow("duplicates, other capitals")
        << QByteArray("Ann\r\nBob\r\nAnn\r\nann\r\nBob \r\nAnn") << QStringList{"Ann", "Bob", "ann", "Bob "}
        << QStringList{"Ann", "Ann"};
    QTest::newRow("utf-8") << QByteArray("Zo\xC3\xAB\r\n\xC5\x81ukasz\r\n") << QStringList{"Zoë", "Łukasz"}
                           << QStringList();
    QTest::newRow("utf-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                              "Ann\r\nZo\xC3\xAB")
                                                << QStringList{"Ann", "Zoë"} << QStringList();
    // No line here is valid UTF-8, so each one is read as Windows-1252.
    QTest::newRow("windows-1252") << QByteArray("Zo\xEB\r\nRen\xE9"
                                                "e\r\n\x80"
                                                "uro\r\nS\x9A"
                                                "a")
                                  << QStringList{"Zoë", "Renée", "€uro", "Sša"} << QStringList();
    // The length is given because of the NUL bytes: 2 for the mark plus 8 characters of 2 bytes
    // each makes 18.
    QTest::newRow("utf-16 le with mark") << QByteArray("\xFF\xFE"
                                                       "A\0n\0n\0\r\0\n\0Z\0o\0\xEB\0",
                                                       18)
                                         << QStringList{"Ann", "Zoë"} << QStringList();
    // Big-endian with only LF: 2 for the mark plus 7 characters of 2 bytes makes 16.
    QTest::newRow("utf-16 be with mark") << QByteArray("\xFE\xFF"
                                                       "\0A\0n\0n\0\n\0Z\0o\0\xEB",
                                                       16)
                                         << QStringList{"Ann", "Zoë"} << QStringList();
    // UTF-16 lines are checked for duplicates the same way: 2 + 3 × 2 = 8 bytes, and the second
    // "A" is reported.
    QTest::newRow("utf-16 le with a duplicate") << QByteArray("\xFF\xFE"
                                                              "A\0\n\0A\0",
                                                              8)
                                                << QStringList{"A"} << QStringList{"A"};
    // One stray byte spoils only its own line, not the accents of every other name.
    QTest::newRow("utf-8 with one bad byte") << QByteArray("Zo\xC3\xAB\r\nRen\xE9"
                                                           "e\r\n\xC5\x81ukasz\r\n")
                                             << QStringList{"Zoë", "Renée", "Łukasz"} << QStringList();
    // A UTF-8 mark does not force strict UTF-8: the line with the bad byte is still read as
    // Windows-1252, and the mark is not part of the first name.
    QTest::newRow("utf-8 mark with one bad byte") << QByteArray("\xEF\xBB\xBF"
                                                                "Zo\xC3\xAB\r\nRen\xE9"
                                                                "e")
                                                  << QStringList{"Zoë", "Renée"} << QStringList();
    // Windows-1252 names only rarely form valid UTF-8; where most lines do not, the whole file is Windows-1252.
    QTest::newRow("windows-1252, one line valid as utf-8") << QByteArray("Zo\xEB\r\nRen\xE9"
                                                                         "e\r\n\xC3\xA9"
                                                                         "clair")
                                                           << QStringList{"Zoë", "Renée", "Ã©clair"} << QStringList();
    // An empty file and a file of only breaks both give an empty list and no duplicates.
    QTest::newRow("empty file") << QByteArray() << QStringList() << QStringList();
    QTest::newRow("only empty lines") << QByteArray("\r\n\r\n\n\r") << QStringList() << QStringList();
}

void TestNameListFiles::reader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QFETCH(QStringList, duplicates);

    // The program's real limits are used, so no row here reaches the limit and leftOut stays 0.
    const NameListReading reading = readNameList(bytes, Session::MaxNames, Session::MaxNameLength);
    QCOMPARE(reading.names, names);
    QCOMPARE(reading.duplicates, duplicates);
    QCOMPARE(reading.leftOut, 0);
}

// Every row is read with at most 3 names of at most 6 characters each. Refusals are either the
// fixed "not a text file" text or a line-length text that gives the line's number and length.
void TestNameListFiles::readerRefuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refusal");

    const QString notText = "It is not a text file.";
    // One NUL byte marks the file as not text, even though the rest reads like names.
    QTest::newRow("nul byte") << QByteArray("A\0nn\r\nBob", 9) << notText;
    // UTF-16 without a mark is not detected: its NUL bytes make it binary.
    QTest::newRow("utf-16 without a mark") << QByteArray("A\0n\0n\0\r\0\n\0", 10) << notText;
    // Even with a mark, a decoded NUL character is refused.
    QTest::newRow("utf-16 holding nul") << QByteArray("\xFF\xFE"
                                                      "A\0\0\0",
                                                      6)
                                        << notText;
    // An odd byte count after the mark leaves half a character, which is refused.
    QTest::newRow("utf-16 cut in a character") << QByteArray("\xFF\xFE"
                                                             "A\0n",
                                                             5)
                                               << notText;
    // A high surrogate followed by a plain character is invalid UTF-16 and is refused.
    QTest::newRow("utf-16 lone surrogate") << QByteArray("\xFF\xFE"
                                                         "\x00\xD8"
                                                         "A\0",
                                                         6)
                                           << notText;
    // Binary bytes that include NULs.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << notText;

    // Checked with names of at most six characters.
    QTest::newRow("long line") << QByteArray("Ann\r\n\r\nBob\r\nSeventeen\r\nCid")
                               << "Line 4 is 9 characters long; a name can be at most 6 characters.";
    QTest::newRow("long last line, no break")
        << QByteArray("Ann\nBob\nBarbara") << "Line 3 is 7 characters long; a name can be at most 6 characters.";
    QTest::newRow("long line past the limit") << QByteArray("A\nB\nC\nD\nE\nFrancesca\n")
                                              << "Line 6 is 9 characters long; a name can be at most 6 characters.";
}

void TestNameListFiles::readerRefuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusal);

    // A refusal is all or nothing: no names, no duplicates and no left-out count come with it.
    const NameListReading reading = readNameList(bytes, 3, 6);
    QCOMPARE(reading.refusal, refusal);
    QCOMPARE(reading.names, QStringList());
    QCOMPARE(reading.duplicates, QStringList());
    QCOMPARE(reading.leftOut, 0);
    // A name as long as a name can be is read.
    QCOMPARE(readNameList("Ann\nBarbie\n", 3, 6).names, (QStringList{"Ann", "Barbie"}));
}

void TestNameListFiles::readerKeepsToTheLimit()
{
    // With room for 2 names, A and B are kept, the next A is a duplicate, and C, D and the second
    // C are left out, 3 in all. The second C is not a duplicate because C was never kept.
    const NameListReading reading = readNameList("A\nB\nC\nA\nD\nC\n", 2, Session::MaxNameLength);
    QCOMPARE(reading.names, (QStringList{"A", "B"}));
    QCOMPARE(reading.duplicates, QStringList{"A"});
    QCOMPARE(reading.leftOut, 3);
}

void TestNameListFiles::writerIsByteExact()
{
    // Each name is followed by two CR LF pairs, and an empty list writes no bytes at all.
    QCOMPARE(writeNameList({"Ann", "Bob"}), QByteArray("Ann\r\n\r\nBob\r\n\r\n"));
    QCOMPARE(writeNameList({}), QByteArray());
    // Blanks are part of the name; text the system encoding holds goes out without a byte-order mark.
    QCOMPARE(writeNameList({" Zoë "}), " " + ZoeInSystemEncoding + " \r\n\r\n");
}

void TestNameListFiles::everyNameSurvivesSaveAndImport()
{
    // Blanks, tabs, markup, quotes, several scripts, a character outside the Basic Multilingual
    // Plane, and a name that differs from another only in capitals must all come back unchanged
    // and in order.
    const QStringList names = {"Ann",     "  ",         " Bob ", "Zoë", "Łukasz", "李小龙",
                               "🎁 Santa", "<b>Ann</b>", "A > B", "ann", "\"Q\"",  "Tab\there"};
    QCOMPARE(readNameList(writeNameList(names), Session::MaxNames, Session::MaxNameLength).names, names);
    // A name that starts with a byte-order mark keeps it.
    const QStringList marked = {QChar(0xFEFF) + QString("Ann"), "Bob"};
    // The leading U+FEFF must come back as part of the first name, not be dropped as a byte-order
    // mark.
    QCOMPARE(readNameList(writeNameList(marked), Session::MaxNames, Session::MaxNameLength).names, marked);
}

// Each save writes the list, then remembers the saved file's full path, and the next save dialog
// opens in that file's folder. On the first save nothing is remembered yet, so the dialog opens in
// programFolder().
void TestNameListFiles::saveWritesTheListAndRemembersTheFile()
{
    setNames({"Ann", "Bob"});
    const QString first = m_folder->filePath("names.txt");
    // The first argument is what the dialog must show (caption, filters, starting folder); the
    // second is the path the scripted dialog answers with.
    m_desktop->expectSaveFile({"Select file name...", TextFilters, programFolder()}, first);
    m_desktop->expect(fileSaved(QDir::toNativeSeparators(first)), Desktop::Answer::Ok);
    m_dialog->Command7_Click();
    // The file holds exactly the writer's format for the two names.
    QCOMPARE(readBytes(first), QByteArray("Ann\r\n\r\nBob\r\n\r\n"));
    QCOMPARE(lastUsedFolder(), first);

    // The next dialog opens in that file's folder; saving again replaces the file, it never grows.
    QVERIFY(QDir(m_folder->path()).mkdir("other"));
    const QString second = m_folder->filePath("other/again.txt");
    m_desktop->expectSaveFile({"Select file name...", TextFilters, m_folder->path()}, second);
    m_desktop->expect(fileSaved(QDir::toNativeSeparators(second)), Desktop::Answer::Ok);
    m_dialog->Command7_Click();
    QCOMPARE(lastUsedFolder(), second);

    // Starts in "other", the folder of the last file saved, and answers with the first path again.
    m_desktop->expectSaveFile({"Select file name...", TextFilters, m_folder->filePath("other")}, first);
    m_desktop->expect(fileSaved(QDir::toNativeSeparators(first)), Desktop::Answer::Ok);
    m_dialog->Command7_Click();
    // The same bytes as after the first save, so the file was replaced, not added to.
    QCOMPARE(readBytes(first), QByteArray("Ann\r\n\r\nBob\r\n\r\n"));
}

// Import asks first, then opens the file dialog, then reports each repeated line one at a time.
// The list is replaced, not added to.
void TestNameListFiles::importReplacesTheListAfterAsking()
{
    const QString path = m_folder->filePath("group.txt");
    // Reads as Cid, Dee, Cid, Eve, Cid once empty lines and mixed breaks are dropped, so Cid
    // repeats twice.
    writeBytes(path, "Cid\r\n\r\nDee\r\nCid\nEve\r\nCid");
    setNames({"Ann", "Bob"});

    m_desktop->expect(OverwriteQuestion, Desktop::Answer::Ok);
    m_desktop->expectOpenFile({"Select file to import...", TextFilters, programFolder()}, path);
    m_desktop->expect(duplicateEntry("Cid"), Desktop::Answer::Ok);
    m_desktop->expect(duplicateEntry("Cid"), Desktop::Answer::Ok);
    m_dialog->Command6_Click();
    // The two names already in the list are gone; the file's names follow in file order.
    QCOMPARE(m_dialog->names(), (QStringList{"Cid", "Dee", "Eve"}));
    // Import remembers the file just as save does.
    QCOMPARE(lastUsedFolder(), path);

    // With the list emptied there is no question.
    m_dialog.reset(new Form3(m_window.get()));
    // The fresh dialog's list is empty, so no question comes first, and the dialog opens in the
    // imported file's folder.
    m_desktop->expectOpenFile({"Select file to import...", TextFilters, m_folder->path()}, path);
    m_desktop->expect(duplicateEntry("Cid"), Desktop::Answer::Ok);
    m_desktop->expect(duplicateEntry("Cid"), Desktop::Answer::Ok);
    m_dialog->Command6_Click();
    QCOMPARE(m_dialog->names(), (QStringList{"Cid", "Dee", "Eve"}));
}

// Each row cancels at a different step: the overwrite question, the import file dialog, or the
// save file dialog.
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
        // The scripted file dialog answers with an empty path, which the dialog must take as no
        // file chosen.
        m_desktop->expectOpenFile({"Select file to import...", TextFilters, programFolder()}, QString());
        m_dialog->Command6_Click();
    } else {
        m_desktop->expectSaveFile({"Select file name...", TextFilters, programFolder()}, QString());
        m_dialog->Command7_Click();
    }
    // After any cancel, the list, the remembered file and the temporary folder are all as they
    // were.
    QCOMPARE(m_dialog->names(), (QStringList{"Ann", "Bob"}));
    QCOMPARE(lastUsedFolder(), QString("<none>"));
    // No file was created.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestNameListFiles::fileThatCannotBeReadChangesNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("gone since it was chosen") << "gone.txt";
    QTest::newRow("a folder") << "folder.txt";
}

// A chosen file that has gone, and a path that is a folder. readWholeFile is called first only to
// get the system's reason text, which the error message must quote word for word.
void TestNameListFiles::fileThatCannotBeReadChangesNothing()
{
    QFETCH(QString, file);
    // Made in every row; only the "a folder" row uses it.
    QVERIFY(QDir(m_folder->path()).mkdir("folder.txt"));
    const QString path = m_folder->filePath(file);
    QString reason;
    // Both paths must fail to read, or there is no reason text to compare.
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
    // The order is the question, the open dialog, then the error; no duplicate or limit message
    // follows.
    m_dialog->Command6_Click();
    QCOMPARE(m_dialog->names(), (QStringList{"Ann", "Bob"}));
}

void TestNameListFiles::fileThatIsNoNameListChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a giant line") << "Ann\r\n" + QByteArray(10 * 1024 * 1024, 'x') + "\r\nBob\r\n"
                                  << "Line 2 is 10485760 characters long; a name can be at most 32767 characters.";
    QTest::newRow("one character past the longest name")
        << "Ann\n\n\n" + QByteArray(Session::MaxNameLength + 1, 'x')
        << "Line 4 is 32768 characters long; a name can be at most 32767 characters.";
    // The refusal from the reader tests also reaches the user through Import.
    QTest::newRow("utf-16 without a mark") << QByteArray("A\0n\0n\0\r\0\n\0", 10) << "It is not a text file.";
}

// The refusal appears between the file's path and the note that the list was not changed, and the
// list stays as it was.
void TestNameListFiles::fileThatIsNoNameListChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = m_folder->filePath("odd.txt");
    writeBytes(path, bytes);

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

// Up to 6 repeats are each reported on their own. Beyond 6, only the first 5 are reported one by
// one, followed by a single summary for the rest: 7 gives 5 + 2, and 99999 gives 5 + 99994.
void TestNameListFiles::importSumsUpAStormOfDuplicates_data()
{
    QTest::addColumn<int>("repeats");
    QTest::addColumn<int>("toldOneByOne");
    QTest::addColumn<QString>("summary");
    QTest::newRow("six repeats, each told") << 6 << 6 << QString();
    QTest::newRow("seven repeats") << 7 << 5 << "2 more lines repeat names already in the list. Skipping them.";
    QTest::newRow("a storm") << 99999 << 5 << "99994 more lines repeat names already in the list. Skipping them.";
}

void TestNameListFiles::importSumsUpAStormOfDuplicates()
{
    // Nothing is put in the list first, so no overwrite question is scripted.
    QFETCH(int, repeats);
    QFETCH(int, toldOneByOne);
    QFETCH(QString, summary);
    const QString path = m_folder->filePath("storm.txt");
    // "Bob", then repeats + 1 lines of "Ann": the first "Ann" is kept and each later one is a
    // repeat.
    writeBytes(path, "Bob\r\n" + QByteArray("Ann\r\n").repeated(repeats + 1));

    m_desktop->expectOpenFile({"Select file to import...", TextFilters, programFolder()}, path);
    for (int i = 0; i < toldOneByOne; ++i)
        m_desktop->expect(duplicateEntry("Ann"), Desktop::Answer::Ok);
    if (!summary.isEmpty()) {
        m_desktop->expect({"Duplicate Entry", summary, Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
                          Desktop::Answer::Ok);
    }
    m_dialog->Command6_Click();
    // However many repeats there are, the list ends with the two distinct names in file order.
    QCOMPARE(m_dialog->names(), (QStringList{"Bob", "Ann"}));
}

void TestNameListFiles::fileThatCannotBeWrittenIsTold_data()
{
    QTest::addColumn<bool>("fullDisk");

    // A "folder" that is a file: nothing can be created in it, whoever the user is.
    QTest::newRow("a file where the folder should be") << false;
    // A disk that fills up under the write: the list is small enough to sit in a write buffer.
    QTest::newRow("a full disk") << true;
}

// The save must fail with only the error message, quoting the system's reason, and must leave the
// earlier 7-byte file byte for byte. No other entry may appear in the folder, hidden ones
// included.
void TestNameListFiles::fileThatCannotBeWrittenIsTold()
{
    QFETCH(bool, fullDisk);

    const QByteArray earlier = "Zed\r\n\r\n";
    writeBytes(m_folder->filePath("notafolder"), earlier);
    // On the full disk the list goes over the earlier file, otherwise into the "folder" that is a file.
    const QString path = m_folder->filePath(fullDisk ? "notafolder" : "notafolder/names.txt");
    // Three names write 3 × 7 = 21 bytes, more than the 8 bytes allowed in the full-disk row.
    setNames({"Ann", "Bob", "Cid"});
    // Saves through the dialog's button and answers how many expected prompts never came.
    const auto saveAndTell = [&]() -> QByteArray {
        QString reason;
        // The direct save gives the system's reason for the expected text; if it succeeds, the
        // returned text fails the comparison below.
        if (saveWholeFile(path, writeNameList(m_dialog->names()), &reason))
            return "the list was saved";
        m_desktop->expectSaveFile({"Select file name...", TextFilters, programFolder()}, path);
        // Never "File Saved": only the error, with the system's reason.
        m_desktop->expect({"Error",
                           "The file \"" + QDir::toNativeSeparators(path) + "\" could not be saved.\n\n" + reason +
                               "\n\nAny earlier file of that name is left as it was.",
                           Desktop::Icon::Critical, Desktop::Buttons::Ok},
                          Desktop::Answer::Ok);
        // In the full-disk row all of this runs in the child process, so the prompts are counted
        // there and handed back as text.
        m_dialog->Command7_Click();
        // Zero means the error appeared exactly as scripted.
        return "prompts left: " + QByteArray::number(m_desktop->pending().size());
    };
    // The full disk is a child process whose files cannot grow past 8 bytes.
    if (fullDisk)
        SKIP_WITHOUT_CHILD_PROCESSES();
    QCOMPARE(fullDisk ? inChildProcess(saveAndTell, 8) : saveAndTell(), QByteArray("prompts left: 0"));
    QCOMPARE(readBytes(m_folder->filePath("notafolder")), earlier);
    // Hidden entries are listed too, so no file of any kind may be left behind by the failed save.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{"notafolder"});
}

// A file with five more lines than the list can hold: the first MaxNames lines are kept, and one
// "Alert" counts the five left out rather than naming each one.
void TestNameListFiles::importReportsNamesPastTheLimitOnce()
{
    QByteArray bytes;
    // Lines "Name 0" to "Name MaxNames + 4", all different, so no duplicate message is scripted.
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
    // Counting from 0, the last name kept is "Name 32766", the limit of 32767 given in the alert.
    QCOMPARE(m_dialog->names().constLast(), QString("Name 32766"));
}

// The sample list shipped beside the program must read without duplicates, hold at least 15 names,
// and rewrite to exactly the same bytes.
void TestNameListFiles::sampleListLiesBesideTheProgram()
{
    // The build puts the sample next to the program; the tests run one folder below it.
    const QString sample = QDir(QCoreApplication::applicationDirPath()).filePath("../samplenames.txt");
    // The path that was looked for is printed if the sample is missing.
    QVERIFY2(QFile::exists(sample), qPrintable(sample));
    const QByteArray bytes = readBytes(sample);
    const NameListReading reading = readNameList(bytes, Session::MaxNames, Session::MaxNameLength);
    QVERIFY(reading.names.size() >= 15);
    QVERIFY(reading.duplicates.isEmpty());
    QCOMPARE(writeNameList(reading.names), bytes); // in the program's own format, byte for byte
}

QTEST_MAIN(TestNameListFiles)
#include "tst_namelistfiles.moc"
