/*
 * Checks that names as the user types them (tags, entities, an access-key ampersand, %1
 * placeholders, blanks, right-to-left script) reach message boxes, input boxes, tool tips and the
 * pick dialog's labels unchanged, and that long names are capped and wrapped readably. Most tests
 * take their rows from nameRows, and shownText turns what a widget holds into what a user reads,
 * so any markup Qt applied shows up as a mismatch with the typed name. OnScreenDesktop puts the
 * real Qt boxes on screen, where whenModal handlers read and answer them. ScriptedDesktop is used
 * where draws are fed through queueRandom.
 */
#include "ScriptedDesktop.h"
#include "TestHelpers.h"
#include "forms/Form1.h"
#include "forms/Form2.h"
#include "forms/Form3.h"
#include "forms/PlainText.h"
#include "platform/QtDesktop.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeView>

#include <memory>

namespace
{

// What the user sees of a text shown in `format`: the text itself, or what is left of it once Qt has read it as
// markup.
QString shownText(const QString& text, Qt::TextFormat format = Qt::AutoText)
{
    // Plain text, and AutoText that Qt::mightBeRichText does not take for markup, are shown as
    // they stand, so a row like "100% %1 %2" comes back whole.
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    // Loading the text as HTML and reading it back drops the tags and decodes the entities, so
    // "<b>Bold</b> <i>it</i>" becomes "Bold it".
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

QString shownText(const QLabel* label)
{
    // The label's own format is used, so a label set to Qt::PlainText is compared character for
    // character.
    return shownText(label->text(), label->textFormat());
}

// The program's own message and input boxes, shown for real; every draw takes the first candidate.
class OnScreenDesktop : public QtDesktop
{
public:
    // Installs itself as the current Desktop and keeps the one it replaced for the destructor to
    // put back, so instances have to end in the reverse order of their creation.
    OnScreenDesktop() : m_previous(Desktop::install(this)) {}
    ~OnScreenDesktop() override { Desktop::install(m_previous); }
    std::uint32_t random() override { return 0; }

private:
    Desktop* m_previous;
};

// Shared rows for the five "as typed" tests: each name would change if it were read as markup, as
// an access key, or passed through QString::arg.
void nameRows()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("underline and ampersand") << QString("<u>Tom</u> & Jerry");
    QTest::newRow("bold and italic") << QString("<b>Bold</b> <i>it</i>");
    QTest::newRow("line break tag") << QString("Ann<br>Bob");
    QTest::newRow("link") << QString("<a href=\"x\">Cid</a>");
    QTest::newRow("entity") << QString("Fish &amp; Chips");
    QTest::newRow("escaped angle") << QString("&lt;3 Dee");
    QTest::newRow("access key") << QString("&Eve");
    QTest::newRow("percent and placeholders") << QString("100% %1 %2");
    QTest::newRow("quotes") << QString("\"Big\" Al's");
    QTest::newRow("leading and trailing blanks") << QString("  Flo  ");
    QTest::newRow("right to left") << QString::fromUtf8("\u0645\u0631\u064a\u0645");
    QTest::newRow("mixed directions") << QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd <b>Gus</b>");
}

// Opens Add Names with `names` listed and the first one selected.
std::unique_ptr<Form3> addNamesWith(Form2* owner, const QStringList& names)
{
    auto dialog = std::make_unique<Form3>(owner);
    dialog->appendNames(names);
    auto* list = dialog->findChild<QListView*>("List1");
    // ClearAndSelect makes row 0 the current item and the only selected one before any command
    // runs.
    list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    return dialog;
}

// The tool tip a view shows when the mouse rests on `index`.
QString toolTipAt(QAbstractItemView* view, const QModelIndex& index)
{
    // Hiding first keeps a tip left over from an earlier call from passing for this one. An empty
    // result then means the view showed no tip at all.
    QToolTip::hideText();
    const QPoint pos = view->visualRect(index).center();
    // The event carries the centre of the item both in viewport coordinates and in global
    // coordinates, as a mouse rest would.
    QHelpEvent event(QEvent::ToolTip, pos, view->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(view->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

class TestUserText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void messageBoxesQuoteNamesAsTyped_data() { nameRows(); }
    void messageBoxesQuoteNamesAsTyped();
    void inputBoxShowsNameAsTyped_data() { nameRows(); }
    void inputBoxShowsNameAsTyped();
    void passwordBoxShowsPromptAsTypedAndHidesThePassword_data() { nameRows(); }
    void passwordBoxShowsPromptAsTypedAndHidesThePassword();
    void toolTipsShowNamesAsTyped_data() { nameRows(); }
    void toolTipsShowNamesAsTyped();
    void pickDialogShowsNamesAsTyped_data() { nameRows(); }
    void pickDialogShowsNamesAsTyped();

    void longNamesAreKeptUpToTheLongestName();
    void longNamesStayReadableInThePickDialog_data();
    void longNamesStayReadableInThePickDialog();
};

void TestUserText::initTestCase()
{
    // Test mode points QStandardPaths at test locations, so runs never touch the user's real
    // files.
    QStandardPaths::setTestModeEnabled(true);
}

void TestUserText::messageBoxesQuoteNamesAsTyped()
{
    QFETCH(QString, name);
    OnScreenDesktop desktop;
    Form2 window;
    window.show();

    // The delete question of Add Names, answered No.
    auto addNames = addNamesWith(&window, {name});
    QString shown;
    // The handler is armed before the call that opens the box, because the box blocks in its own
    // event loop until it is answered.
    whenModal<QMessageBox>([&shown](QMessageBox* box) {
        shown = shownText(box->findChild<QLabel*>("qt_msgbox_label"));
        box->button(QMessageBox::No)->click();
    });
    addNames->Command4_Click();
    QCOMPARE(shown, "Are you sure you wish to delete \"" + name + "\" from the list?");
    // Answering No must leave the list exactly as it was.
    QCOMPARE(addNames->names(), QStringList{name});
    addNames.reset();

    // The pick dialog's alert for a giver nobody is left for.
    window.session().enterNames({name});
    window.session().recordPair("Ann", "Bob");
    shown.clear();
    // The alert opens while the pick dialog is itself modal, so the pick dialog's handler arms the
    // message-box handler before clicking Command2.
    whenModal<Form1>([&shown](Form1* dialog) {
        whenModal<QMessageBox>([&shown](QMessageBox* box) {
            shown = shownText(box->findChild<QLabel*>("qt_msgbox_label"));
            box->button(QMessageBox::Ok)->click();
        });
        dialog->findChild<QPushButton*>("Command2")->click();
    });
    trigger(&window, "mnufilepick");
    QCOMPARE(shown, "Nobody left in the hat can be drawn by " + name + ". Return some results to the pools to let " +
                        name + " pick again.");
}

void TestUserText::inputBoxShowsNameAsTyped()
{
    QFETCH(QString, name);
    OnScreenDesktop desktop;
    Form2 window;
    auto addNames = addNamesWith(&window, {name});
    QString prompt;
    QString offered;
    whenModal<QInputDialog>([&](QInputDialog* box) {
        // With no object name given, findChild returns the dialog's first QLabel, which is the
        // prompt.
        prompt = shownText(box->findChild<QLabel*>());
        offered = box->findChild<QLineEdit*>()->text();
        // Accepting without any edit means the name must come back unchanged, which the next
        // compare checks.
        box->accept();
    });
    addNames->Command3_Click();
    QCOMPARE(prompt, QString("Make changes to the name below."));
    QCOMPARE(offered, name);
    QCOMPARE(addNames->names(), QStringList{name});
}

void TestUserText::passwordBoxShowsPromptAsTypedAndHidesThePassword()
{
    // The prompt names the organiser's user name as they typed it in the mail server settings.
    QFETCH(QString, name);
    OnScreenDesktop desktop;
    QString prompt;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    whenModal<QInputDialog>([&](QInputDialog* box) {
        prompt = shownText(box->findChild<QLabel*>());
        auto* edit = box->findChild<QLineEdit*>();
        echo = edit->echoMode();
        // Typing through the edit makes the value returned come from what the box holds, whatever
        // its echo mode hides on screen.
        QTest::keyClicks(edit, "s3cret pass");
        box->accept();
    });
    const std::optional<QString> typed =
        Desktop::current().passwordBox(nullptr, "The password of " + name + ":", "Mail");
    QCOMPARE(prompt, "The password of " + name + ":");
    QCOMPARE(echo, QLineEdit::Password);
    // value_or makes a cancelled box fail this compare with a readable "<cancelled>" instead of an
    // empty string.
    QCOMPARE(typed.value_or("<cancelled>"), QString("s3cret pass"));

    // Cancel is not an empty password.
    whenModal<QInputDialog>([](QInputDialog* box) { box->reject(); });
    QVERIFY(!Desktop::current().passwordBox(nullptr, "The password of " + name + ":", "Mail").has_value());
}

void TestUserText::toolTipsShowNamesAsTyped()
{
    QFETCH(QString, name);
    ScriptedDesktop desktop;
    Form2 window;
    window.show();
    // visualRect and mapToGlobal give meaningful positions only once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.session().enterNames({name, "Bob"});
    // Recording the pair makes the name the first row of the results view read below.
    window.session().recordPair(name, "Bob");

    for (const char* pool : {"Combo1", "List2"}) {
        auto* view = window.findChild<QListView*>(pool);
        QCOMPARE(shownText(toolTipAt(view, view->model()->index(0, 0))), name);
    }
    auto* results = window.findChild<QTreeView*>("ListView1");
    QCOMPARE(shownText(toolTipAt(results, results->model()->index(0, 0))), name);
    QToolTip::hideText();

    // The helper leaves text that no one would read as markup as it is.
    QCOMPARE(shownText(plainToolTip(name)), name);
    // The exact-text check applies only when Qt would not read the name as markup; otherwise only
    // what the tip shows has to match.
    if (!Qt::mightBeRichText(name))
        QCOMPARE(plainToolTip(name), name);
}

void TestUserText::pickDialogShowsNamesAsTyped()
{
    QFETCH(QString, name);
    ScriptedDesktop desktop;
    Form2 window;
    window.session().enterNames({"Ann", name, "Cid"});

    // The name as giver, and then as the drawn name of the giver before it.
    Form1 asGiver(&window);
    asGiver.setGiver(name);
    QCOMPARE(shownText(asGiver.findChild<QLabel*>("Label2")), name);

    window.session().selectGiver(0);
    // With giver 0 selected and 0.0 queued, the draw from Ann lands on the name, which the compare
    // on the results confirms.
    desktop.queueRandom({0.0});
    Form1 drawing(&window);
    drawing.setGiver("Ann");
    drawing.Command2_Click();
    QCOMPARE(window.session().results().constLast().recipient, name);
    QCOMPARE(shownText(drawing.findChild<QLabel*>("Label1")), name);
}

void TestUserText::longNamesAreKeptUpToTheLongestName()
{
    // "Ann-" and "-Bob" add 8 characters, so the total is exactly Session::MaxNameLength; for a
    // limit of 100 there would be 92 x's.
    const QString longest = QString("Ann-%1-Bob").arg(QString(Session::MaxNameLength - 8, 'x'));
    OnScreenDesktop desktop;
    Form2 window;

    // Pasted into the name box and added.
    Form3 addNames(&window);
    auto* box = addNames.findChild<QLineEdit*>("Text1");
    box->insert(longest);
    QCOMPARE(box->text(), longest);
    addNames.Command1_Click();
    QCOMPARE(addNames.names(), QStringList{longest});

    // A paste past the longest name stops there.
    box->insert(longest + "-Cid");
    // The pasted text is cut at the limit, leaving exactly the longest name in the box.
    QCOMPARE(box->text(), longest);

    // Offered whole for editing, and the box takes nothing past the longest name; a shorter name comes back whole.
    auto editing = addNamesWith(&window, {longest, "Cid"});
    QString offered;
    QString typed;
    // Trace: "!" at the end is refused because the box is full, so typed equals longest. Deleting
    // the first character frees one place, and the second "!" then fits, giving longest.mid(1) +
    // "!".
    whenModal<QInputDialog>([&offered, &typed](QInputDialog* input) {
        auto* edit = input->findChild<QLineEdit*>();
        offered = edit->text();
        edit->end(false);
        edit->insert("!");
        typed = edit->text();
        edit->home(false);
        edit->del();
        edit->end(false);
        edit->insert("!");
        input->accept();
    });
    editing->Command3_Click();
    QCOMPARE(offered, longest);
    QCOMPARE(typed, longest);
    QCOMPARE(editing->names(), (QStringList{longest.mid(1) + "!", "Cid"}));
}

void TestUserText::longNamesStayReadableInThePickDialog_data()
{
    QTest::addColumn<QString>("name");
    // How the name is shown as giver (in the wide label at the top) and as the drawn name (on the note).
    QTest::addColumn<int>("giverLines");
    QTest::addColumn<bool>("giverElided");
    QTest::addColumn<int>("drawnLines");
    QTest::addColumn<bool>("drawnElided");

    QTest::newRow("short") << QString("Ann") << 1 << false << 1 << false;
    QTest::newRow("fits smaller") << QString("Annabelle Montgomery") << 1 << false << 1 << false;
    // The 200 trailing blanks make the name wide only in blanks, and those take no room, so it
    // stays on one line.
    QTest::newRow("wide only by its blanks") << QString("Ann") + QString(200, ' ') << 1 << false << 1 << false;
    QTest::newRow("80 characters in words")
        << QString("Maximiliana Theodora Konstantinopoulou-Fitzwilliam von Habsburg-Lothringen Smythe") << 2 << false
        << 2 << true;
    QTest::newRow("one long word") << QString(60, 'n') << 2 << false << 2 << true;
    // Twenty repeats of 16 characters give a 320-character name, too long for two lines even with
    // wrapping.
    QTest::newRow("very long") << QString("Ann Bob Cid Dee ").repeated(20) << 2 << true << 2 << true;
    QTest::newRow("very long in one word") << QString(400, 'w') << 2 << true << 2 << true;
}

void TestUserText::longNamesStayReadableInThePickDialog()
{
    QFETCH(QString, name);
    QFETCH(int, giverLines);
    QFETCH(bool, giverElided);
    QFETCH(int, drawnLines);
    QFETCH(bool, drawnElided);
    ScriptedDesktop desktop;
    Form2 window;
    window.session().enterNames({"Zed", name, "Cid"});
    window.session().selectGiver(0);
    desktop.queueRandom({0.0});
    Form1 dialog(&window);
    dialog.setGiver(name);
    dialog.Command2_Click();
    QCOMPARE(window.session().results().constLast().recipient, name);

    const struct {
        const char* label;
        int lines;
        bool elided;
    } labels[] = {{"Label2", giverLines, giverElided}, {"Label1", drawnLines, drawnElided}};
    for (const auto& expected : labels) {
        const QLabel* label = dialog.findChild<QLabel*>(expected.label);
        const QFontMetricsF metrics(label->font());
        const QStringList shown = label->text().split('\n');
        // Names may shrink the font to fit, but never below 12 points.
        QVERIFY2(label->font().pointSizeF() >= 12, expected.label);
        QCOMPARE(shown.size(), expected.lines);
        // Every line must fit within the label's height at the font's line spacing.
        QVERIFY(shown.size() * metrics.lineSpacing() <= label->height());
        // Blanks at the end of a line take no room: the line is centred without them.
        for (const QString& line : shown)
            QVERIFY2(metrics.horizontalAdvance(QString(line).remove(QRegularExpression("\\s+$"))) <= label->width(),
                     qPrintable(line));

        // A name that fits on one line is shown whole and needs no tool tip.
        if (expected.lines == 1) {
            QCOMPARE(label->text(), name);
            QVERIFY(label->toolTip().isEmpty());
            continue;
        }
        // The first line starts the name and the second goes on from there, up to the ellipsis if there is one.
        QVERIFY(name.startsWith(shown[0]));
        // Trimming drops the blank the line broke at, so "rest" starts where the second line
        // should.
        const QString rest = name.mid(shown[0].size()).trimmed();
        // U+2026 is the horizontal ellipsis; chopped(1) removes it before the prefix check.
        QCOMPARE(shown[1].endsWith(QChar(0x2026)), expected.elided);
        if (expected.elided)
            QVERIFY(rest.startsWith(shown[1].chopped(1)));
        else
            QCOMPARE(shown[1], rest);
        // A wrapped or cut name is given in full in the label's tool tip.
        QCOMPARE(shownText(label->toolTip()), name);
    }
}

QTEST_MAIN(TestUserText)
#include "tst_usertext.moc"
