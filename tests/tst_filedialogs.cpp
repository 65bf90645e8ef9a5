/*
 * Tests the program's file dialogs under QtTest: turning bar-separated filter strings into Qt name
 * filters, choosing the folder a dialog starts in, the requests that ShowOpenDialog and
 * ShowSaveDialog pass to a scripted desktop, and the real Qt dialogs driven through QtDesktop. A
 * modal dialog blocks inside the call that opens it, so each interaction is queued beforehand with
 * whenShown, whose step runs from the dialog's own event loop. Nested whenShown calls script the
 * message boxes a dialog opens in turn. Temporary folders keep each test's files apart, and the
 * test that rewrites HOME and permissions puts them back with scope guards.
 */
#include "ScriptedDesktop.h"
#include "files/Module2.h"
#include "platform/QtDesktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

namespace
{

// Pairs of display text and pattern, separated by bars; filters_data expects this to become "Text
// Files (*.txt)" and "All Files (*)", so "*.*" turns into "*".
const QString TextFilter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");

// Answers the next modal widget of type Widget with `step` once the event loop shows it.
template <typename Widget> void whenShown(std::function<void(Widget*)> step)
{
    // A zero-delay timer fires only once an event loop runs, which here is the loop of the modal
    // widget opened next. The step must therefore be queued before the call that opens that
    // widget, or nothing would close it and that call would block.
    QTimer::singleShot(0, [step] {
        auto* widget = qobject_cast<Widget*>(QApplication::activeModalWidget());
        // With no widget of the expected type up, the failure is recorded, and any other open
        // dialog is rejected so that the blocking call under test can return.
        if (widget == nullptr) {
            QTest::qFail("the expected dialog did not open", __FILE__, __LINE__);
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                other->reject();
            return;
        }
        step(widget);
    });
}

void chooseInDialog(QFileDialog* dialog, const QString& name)
{
    // The name goes into the name field, so accept handles it as if it had been typed.
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
    static_cast<QDialog*>(dialog)->accept(); // as the Open or Save button does
}

} // namespace

// QTEST_MAIN runs each private slot as a test in declaration order, and a slot ending in _data
// supplies the rows for the slot of the same name.
class TestFileDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void filters_data();
    void filters();
    void folder_data();
    void folder();
    void saveNeverOpensWhereNothingCanBeWritten_data();
    void saveNeverOpensWhereNothingCanBeWritten();
    void requestReachesTheDesktop();

    void openAcceptsOnlyExistingFiles();
    void saveAsksBeforeCreating();
    void defaultSuffixIsAddedBeforeAsking();
    void typedNamesLoseTheirBlanks_data();
    void typedNamesLoseTheirBlanks();
    void dialogsKeepNoStateOfTheirOwn();
};

void TestFileDialogs::initTestCase()
{
    // Switches QStandardPaths into Qt's test mode for the whole run, before any test asks for a
    // location.
    QStandardPaths::setTestModeEnabled(true);
}

void TestFileDialogs::filters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");

    const QStringList text = {"Text Files (*.txt)", "All Files (*)"};
    QTest::newRow("text files") << TextFilter << text;
    // A trailing bar is tolerated and gives the same result as the row without it.
    QTest::newRow("already ends with a bar") << TextFilter + "|" << text;
    QTest::newRow("pdf") << "PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*"
                         << QStringList{"PDF Files (*.pdf)", "All Files (*)"};
    // Patterns separated by semicolons become one filter, with the patterns separated by spaces
    // inside the parentheses.
    QTest::newRow("display without patterns") << "Lists|*.txt;*.lst" << QStringList{"Lists (*.txt *.lst)"};
    // A display text with no pattern after it is dropped.
    QTest::newRow("display left without a pattern") << "Lists|*.txt|Other" << QStringList{"Lists (*.txt)"};
    // An empty string gives no filters at all.
    QTest::newRow("empty") << "" << QStringList{};
}

void TestFileDialogs::filters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(nameFilters(filter), expected);
}

void TestFileDialogs::folder_data()
{
    QTest::addColumn<QString>("location"); // relative to a temporary folder holding "names.txt" and "sub/"
    QTest::addColumn<QString>("expected");

    QTest::newRow("a folder") << "sub"
                              << "sub";
    // An existing file gives its folder; an empty expected value stands for the temporary root
    // itself.
    QTest::newRow("a file: its folder") << "names.txt"
                                        << "";
    // A missing file in an existing folder gives that folder.
    QTest::newRow("a file that is gone") << "sub/gone.txt"
                                         << "sub";
    // Neither gone/deeper nor gone exists, so the nearest existing ancestor, the root, is
    // expected.
    QTest::newRow("a folder that is gone") << "gone/deeper/names.txt"
                                           << "";
}

void TestFileDialogs::folder()
{
    QFETCH(QString, location);
    QFETCH(QString, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkdir("sub"));
    QFile file(root.filePath("names.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // For an empty expected value, filePath leaves a trailing slash; cleanPath removes it so that
    // the comparison with the root path holds.
    const QString folder = QDir::cleanPath(root.filePath(expected));
    // Every location under the root is writable, so both values of the flag give the same folder;
    // saveNeverOpensWhereNothingCanBeWritten shows where they differ.
    QCOMPARE(dialogFolder(root.filePath(location), false), folder);
    QCOMPARE(dialogFolder(root.filePath(location), true), folder);
}

void TestFileDialogs::saveNeverOpensWhereNothingCanBeWritten_data()
{
    QTest::addColumn<QString>("documents"); // "writable", "missing" or "locked"
    QTest::addColumn<QString>("expected");  // "documents" or "home"

    QTest::newRow("documents folder") << "writable"
                                      << "documents";
    // A folder that is not there would leave the dialog in whatever folder it showed last.
    QTest::newRow("no documents folder") << "missing"
                                         << "home";
    QTest::newRow("documents folder locked too") << "locked"
                                                 << "home";
}

void TestFileDialogs::saveNeverOpensWhereNothingCanBeWritten()
{
    QFETCH(QString, documents);
    QFETCH(QString, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString locked = root.filePath("locked");
    QVERIFY(QDir().mkdir(locked));
    // The owner may read and enter the folder but not write in it.
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    // Write permission is given back even when a check fails and returns early, so that
    // QTemporaryDir can remove the tree; home/Documents may be locked as well.
    const auto unlock = qScopeGuard([&] {
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(root.filePath("home/Documents"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    // Where permissions are not enforced for this user, the locked folder is still writable and
    // the case proves nothing, so it is skipped.
    if (::access(qPrintable(locked), W_OK) == 0)
        QSKIP("this user may write anywhere");

    // A home of the test's own, without the desktop's folder list, so that "Documents" is the documents folder.
    const QString home = root.filePath("home");
    QVERIFY(QDir().mkdir(home));
    const QByteArray realHome = qgetenv("HOME");
    const QByteArray realConfig = qgetenv("XDG_CONFIG_HOME");
    // A null value means XDG_CONFIG_HOME was not set before, so it is removed again rather than
    // set to an empty string.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", realHome);
        if (realConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", realConfig);
    });
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", root.filePath("config").toLocal8Bit());
    const QString documentsFolder = home + "/Documents";
    if (documents != "missing")
        QVERIFY(QDir().mkdir(documentsFolder));
    if (documents == "locked")
        QVERIFY(QFile::setPermissions(documentsFolder, QFile::ReadOwner | QFile::ExeOwner));
    // Confirms that the redirected environment took effect before the test relies on it.
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documentsFolder);

    // Saving next to a file in the locked folder starts in Documents when Documents is writable,
    // and in the home folder otherwise.
    QCOMPARE(dialogFolder(locked + "/results.txt", true), expected == "home" ? home : documentsFolder);
    QCOMPARE(dialogFolder(locked + "/results.txt", false), locked); // opening from there is fine
}

void TestFileDialogs::requestReachesTheDesktop()
{
    QTemporaryDir root;
    ScriptedDesktop desktop;
    const QStringList filters = {"Text Files (*.txt)", "All Files (*)"};
    // Each expectation pairs the request the desktop should receive (title, filters, start folder)
    // with the answer it gives.
    desktop.expectOpenFile({"Select file to import...", filters, root.path()}, root.filePath("a.txt"));
    desktop.expectSaveFile({"Select file name...", filters, root.path()}, QString());
    QCOMPARE(ShowOpenDialog(nullptr, TextFilter, "Select file to import...", root.path()), root.filePath("a.txt"));
    // Given the path of a file that does not exist, the save request still starts in the root
    // folder, and the empty answer comes back as an empty string.
    QCOMPARE(ShowSaveDialog(nullptr, TextFilter, "Select file name...", root.filePath("a.txt")), QString());
    VERIFY_SCRIPT_DONE(desktop);
}

void TestFileDialogs::openAcceptsOnlyExistingFiles()
{
    QTemporaryDir root;
    QFile file(root.filePath("names.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QtDesktop desktop;
    // The request holds a title, the name filters and a start folder;
    // defaultSuffixIsAddedBeforeAsking passes a fourth value, "pdf", which is added to a bare
    // typed name.
    const Desktop::FileDialog request{"Select file to import...", nameFilters(TextFilter), root.path()};

    // Queued before openFileName, which blocks in the dialog until this step accepts it.
    whenShown<QFileDialog>([](QFileDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QString("Select file to import..."));
        QCOMPARE(dialog->selectedNameFilter(), QString("Text Files (*.txt)"));
        // The dialog refuses a file that does not exist, with a warning of its own, and stays open.
        bool warned = false;
        // The warning is modal and opens inside accept, so its step must be queued first; that
        // step closes it, which lets chooseInDialog return and the checks below run.
        whenShown<QMessageBox>([&warned](QMessageBox* warning) {
            warned = true;
            warning->accept();
        });
        chooseInDialog(dialog, "missing.txt");
        QVERIFY(warned);
        QVERIFY(dialog->isVisible());
        chooseInDialog(dialog, "names.txt");
    });
    // The path comes back spelled the system's way (backslashes on Windows).
    QCOMPARE(desktop.openFileName(nullptr, request), QDir::toNativeSeparators(root.filePath("names.txt")));

    // Rejecting the dialog yields an empty string.
    whenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    QCOMPARE(desktop.openFileName(nullptr, request), QString());
}

void TestFileDialogs::saveAsksBeforeCreating()
{
    QTemporaryDir root;
    QtDesktop desktop;
    const Desktop::FileDialog request{"Select file name...", nameFilters(TextFilter), root.path()};

    // "No" to creating returns to the dialog; the second time "Yes" gives the path, without an added extension.
    whenShown<QFileDialog>([](QFileDialog* dialog) {
        // Answering No shows the file dialog again, so the step for that next showing is queued
        // before the click.
        whenShown<QMessageBox>([dialog](QMessageBox* question) {
            // Plain text makes the box show a typed name literally instead of reading it as
            // markup.
            QCOMPARE(question->textFormat(), Qt::PlainText);
            QVERIFY(question->text().contains("results"));
            question->button(QMessageBox::No)->click();
            whenShown<QFileDialog>([](QFileDialog* again) {
                whenShown<QMessageBox>([](QMessageBox* asked) { asked->button(QMessageBox::Yes)->click(); });
                chooseInDialog(again, "results");
            });
        });
        chooseInDialog(dialog, "results");
    });
    QCOMPARE(desktop.saveFileName(nullptr, request), QDir::toNativeSeparators(root.filePath("results")));
    QVERIFY(!QFile::exists(root.filePath("results"))); // the dialog only chooses
}

// A PDF typed as "results" is saved as "results.pdf": the question about replacing a file must be about that one.
void TestFileDialogs::defaultSuffixIsAddedBeforeAsking()
{
    QTemporaryDir root;
    QFile earlier(root.filePath("results.pdf"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    QtDesktop desktop;
    const Desktop::FileDialog request{
        "Select file name...", {"PDF Files (*.pdf)", "All Files (*)"}, root.path(), "pdf"};

    // Every question is collected, so the test can check that exactly one was asked and that it
    // names results.pdf, the file that already exists.
    QStringList questions;
    whenShown<QFileDialog>([&questions](QFileDialog* dialog) {
        whenShown<QMessageBox>([&questions](QMessageBox* question) {
            questions.append(question->text());
            question->button(QMessageBox::Yes)->click();
        });
        chooseInDialog(dialog, "results");
    });
    QCOMPARE(desktop.saveFileName(nullptr, request), QDir::toNativeSeparators(root.filePath("results.pdf")));
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions.constFirst().contains("results.pdf"), qPrintable(questions.constFirst()));
}

void TestFileDialogs::typedNamesLoseTheirBlanks_data()
{
    QTest::addColumn<bool>("saving");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("asks"); // what the one question before saving says, if one comes
    QTest::addColumn<QString>("chosen");

    // The folder holds "names.txt".
    QTest::newRow("open, blanks around") << false << "  names.txt "
                                         << ""
                                         << "names.txt";
    // A tab counts as a blank too.
    QTest::newRow("open, a tab after") << false << "names.txt\t"
                                       << ""
                                       << "names.txt";
    QTest::newRow("save, a new file") << true << " spaced.txt "
                                      << "Create the file?"
                                      << "spaced.txt";
    // The file without the blanks exists: that is the file that gets replaced, so that is what is asked about.
    QTest::newRow("save over a file") << true << " names.txt"
                                      << "already exists"
                                      << "names.txt";
    // Only the leading and trailing blanks go; the inner spaces stay, including the one before
    // .txt.
    QTest::newRow("save, blanks inside kept") << true << " my names .txt  "
                                              << "Create the file?"
                                              << "my names .txt";
}

void TestFileDialogs::typedNamesLoseTheirBlanks()
{
    QFETCH(bool, saving);
    QFETCH(QString, typed);
    QFETCH(QString, asks);
    QFETCH(QString, chosen);

    QTemporaryDir root;
    QFile file(root.filePath("names.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QtDesktop desktop;
    const Desktop::FileDialog request{"Select file name...", nameFilters(TextFilter), root.path()};

    QStringList questions;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        // A question step is queued only for rows that expect one, so for the other rows questions
        // stays empty.
        if (!asks.isEmpty()) {
            whenShown<QMessageBox>([&questions](QMessageBox* question) {
                questions.append(question->text());
                question->button(QMessageBox::Yes)->click();
            });
        }
        chooseInDialog(dialog, typed);
    });
    // The saving column decides whether the save or the open dialog is run.
    const QString path = saving ? desktop.saveFileName(nullptr, request) : desktop.openFileName(nullptr, request);
    QCOMPARE(path, QDir::toNativeSeparators(root.filePath(chosen)));
    if (asks.isEmpty()) {
        QVERIFY(questions.isEmpty());
    } else {
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions.constFirst().contains(asks), qPrintable(questions.constFirst()));
    }
}

void TestFileDialogs::dialogsKeepNoStateOfTheirOwn()
{
    // Qt's dialog would keep its last folder and view under "QtProject", outside the program's settings, where
    // nothing takes it away again. Here in a settings folder of the test's own.
#ifdef Q_OS_WIN
    QSKIP("Windows keeps these settings in the registry, which cannot be redirected to a test folder");
#endif
    QTemporaryDir settingsFolder;
    // Points user-scope native settings at a temporary folder, so the QSettings objects below read
    // the test's own QtProject settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    QTemporaryDir root;
    QtDesktop desktop;
    const Desktop::FileDialog request{"Select file name...", nameFilters(TextFilter), root.path()};
    whenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    // Both dialogs are opened and rejected before the check that no FileDialog group was written.
    QCOMPARE(desktop.saveFileName(nullptr, request), QString());
    whenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    QCOMPARE(desktop.openFileName(nullptr, request), QString());
    QVERIFY(!QSettings(QSettings::UserScope, "QtProject").childGroups().contains("FileDialog"));

    // Where another Qt program keeps its dialog's state there, it stays.
    QSettings(QSettings::UserScope, "QtProject").setValue("FileDialog/shortcuts", QStringList{"file:///"});
    whenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    QCOMPARE(desktop.openFileName(nullptr, request), QString());
    QVERIFY(QSettings(QSettings::UserScope, "QtProject").childGroups().contains("FileDialog"));
}

// QTEST_MAIN creates the QApplication that the dialogs need and runs the test slots.
QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
