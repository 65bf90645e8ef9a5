/*
 * Exercises the Add Names dialog (Form3), opened from the main window's add command, checking its
 * list, buttons and prompts and how OK moves names into the session's pools. init builds a fresh
 * ScriptedDesktop before a new Form2, so every box the program raises is answered from that test's
 * script, and cleanup fails the test if any expected box never appeared. Each test passes its
 * checks to withDialog, which runs them on the open dialog inside its modal loop. An expected box
 * is queued just before the click or key that should raise it. Dialogs the checks leave open are
 * rejected, which adds nothing to the pools.
 */
#include "ScriptedDesktop.h"
#include "TestHelpers.h"
#include "forms/Form2.h"
#include "forms/Form3.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <memory>

namespace
{

// ScriptedDesktop compares whole messages, so the caption, text, icon and buttons here must match
// the program's box word for word.
const Desktop::Message DuplicateEntry{"Duplicate Entry",
                                      "That name is already in the list. Please enter a different name.",
                                      Desktop::Icon::Exclamation, Desktop::Buttons::Ok};
// Raised by OK when the giver pool has names and Append is unchecked; Cancel keeps the dialog
// open, while OK replaces both pools.
const Desktop::Message OverwriteQuestion{
    "Please Confirm",
    "This will overwrite any names you currently have in the giver and recipient pools. If you wish to append to the "
    "names, click \"Cancel\" then check the \"Append to existing\" check box. Click \"OK\" to continue.",
    Desktop::Icon::Exclamation, Desktop::Buttons::OkCancel};

// The delete question quotes the selected name, has no icon and offers Yes and No.
Desktop::Message deleteQuestion(const QString& name)
{
    return {"Please Confirm", "Are you sure you wish to delete \"" + name + "\" from the list?", Desktop::Icon::None,
            Desktop::Buttons::YesNo};
}

QLineEdit* nameBox(Form3* dialog)
{
    return dialog->findChild<QLineEdit*>("Text1");
}

QPushButton* button(Form3* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(name);
}

QItemSelectionModel* selection(Form3* dialog)
{
    return dialog->findChild<QListView*>("List1")->selectionModel();
}

// Returns the first selected row, or -1 when nothing is selected.
int selected(Form3* dialog)
{
    const QModelIndexList rows = selection(dialog)->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void select(Form3* dialog, int row)
{
    auto* list = dialog->findChild<QListView*>("List1");
    // ClearAndSelect drops any earlier selection, so exactly one row is selected afterwards.
    list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

// Types a name into the name box and presses Enter, as the organiser does.
void typeName(Form3* dialog, const QString& name)
{
    // Focus goes to the name box first, where the organiser would type. An empty name still sends
    // Enter, which the tests use to check that nothing is added.
    nameBox(dialog)->setFocus();
    QTest::keyClicks(nameBox(dialog), name);
    QTest::keyClick(nameBox(dialog), Qt::Key_Return);
}

} // namespace

class TestAddNames : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void opensEmptyEveryTime();
    void addRefusesDuplicatesExactly();
    void enterInTheNameBoxAddsAndNeverPressesOk();
    void buttonsFollowTheList();
    void editSelected_data();
    void editSelected();
    void deleteSelected_data();
    void deleteSelected();
    void okIntoEmptyPoolsAsksNothing();
    void okReplacesAfterAsking();
    void okAppendsWhenChecked();
    void theListAndThePoolsStopAt32767();

private:
    // The step is queued before the command runs, so it is already waiting when the dialog's modal
    // loop starts.
    void withDialog(std::function<void(Form3*)> step)
    {
        whenModal<Form3>(std::move(step));
        trigger(m_window.get(), "mnufileadd");
    }

    std::unique_ptr<ScriptedDesktop> m_desktop;
    std::unique_ptr<Form2> m_window;
    // The session of the window under test; the dialog's OK writes into it.
    Session& session() { return m_window->session(); }
};

void TestAddNames::init()
{
    // The desktop is installed before the window exists, so any prompt from the window's
    // construction or show() is also scripted.
    m_desktop = std::make_unique<ScriptedDesktop>();
    m_window = std::make_unique<Form2>();
    m_window->show();
}

void TestAddNames::cleanup()
{
    // Checked first, while the script is intact. The window goes before the desktop so its
    // teardown still reaches the scripted desktop rather than the one it replaced.
    VERIFY_SCRIPT_DONE(*m_desktop);
    m_window.reset();
    m_desktop.reset();
}

void TestAddNames::opensEmptyEveryTime()
{
    withDialog([](Form3* dialog) {
        QCOMPARE(dialog->windowTitle(), QString("Add Names"));
        QCOMPARE(dialog->focusWidget(), nameBox(dialog));
        typeName(dialog, "Ann");
        // "Bo" is typed without Enter, so it stays in the box and is not added.
        QTest::keyClicks(nameBox(dialog), "Bo");
        QCOMPARE(dialog->names(), QStringList({"Ann"}));
    });
    // On the second opening, neither the added name, the typed text nor the checkbox carries over;
    // since both dialogs were rejected, the pools are still empty.
    withDialog([](Form3* dialog) {
        QVERIFY(dialog->names().isEmpty());
        QVERIFY(nameBox(dialog)->text().isEmpty());
        QVERIFY(!dialog->findChild<QCheckBox*>("Check1")->isChecked());
    });
    QVERIFY(session().givers().isEmpty());
}

void TestAddNames::addRefusesDuplicatesExactly()
{
    withDialog([this](Form3* dialog) {
        typeName(dialog, "Ann");
        // Queued before the click that should raise it. After OK on the box, the duplicate stays
        // in the name box, selected and focused, ready to be retyped.
        m_desktop->expect(DuplicateEntry, Desktop::Answer::Ok);
        QTest::keyClicks(nameBox(dialog), "Ann");
        QTest::mouseClick(button(dialog, "Command1"), Qt::LeftButton);
        QCOMPARE(dialog->names(), QStringList({"Ann"}));
        QCOMPARE(nameBox(dialog)->text(), QString("Ann"));
        QCOMPARE(nameBox(dialog)->selectedText(), QString("Ann"));
        QCOMPARE(dialog->focusWidget(), nameBox(dialog));

        // Other capitals and a trailing blank make other names.
        nameBox(dialog)->clear();
        // Names are compared exactly: "ann" and "Ann " both differ from "Ann" and are added, each
        // clearing the box.
        typeName(dialog, "ann");
        typeName(dialog, "Ann ");
        QCOMPARE(dialog->names(), QStringList({"Ann", "ann", "Ann "}));
        QVERIFY(nameBox(dialog)->text().isEmpty());
    });
}

void TestAddNames::enterInTheNameBoxAddsAndNeverPressesOk()
{
    withDialog([](Form3* dialog) {
        // Enter on an empty box adds nothing and leaves the dialog open.
        typeName(dialog, "");
        QVERIFY(dialog->names().isEmpty());
        typeName(dialog, "Bob");
        typeName(dialog, "");
        typeName(dialog, "Cid");
        QCOMPARE(dialog->names(), QStringList({"Bob", "Cid"}));
        QVERIFY(dialog->isVisible());

        // Elsewhere in the dialog, Enter presses OK.
        dialog->findChild<QListView*>("List1")->setFocus();
        // With the list focused, Enter presses OK. The giver pool is empty, so no question is
        // asked and the names go straight in.
        QTest::keyClick(dialog->findChild<QListView*>("List1"), Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
    });
    QCOMPARE(session().givers(), QStringList({"Bob", "Cid"}));
}

void TestAddNames::buttonsFollowTheList()
{
    withDialog([](Form3* dialog) {
        // Builds one character per button, 1 for enabled, in the order given by the comment below.
        const auto states = [dialog] {
            QString s;
            for (const char* name : {"Command1", "Command3", "Command4", "Command5", "Command7", "Command6"})
                s += button(dialog, name)->isEnabled() ? '1' : '0';
            return s;
        };
        // Add, Edit, Delete, OK, Save to File, Import.
        QCOMPARE(states(), QString("000001"));
        // Two blanks count as text, so only Add turns on, giving "100001".
        QTest::keyClicks(nameBox(dialog), "  ");
        QCOMPARE(states(), QString("100001"));
        // After Enter the box is empty, so Add goes off, while OK and Save to File come on with
        // the list: "000111".
        QTest::keyClick(nameBox(dialog), Qt::Key_Return);
        QCOMPARE(states(), QString("000111"));
        select(dialog, 0);
        QCOMPARE(states(), QString("011111"));
        // Append stays disabled because the pools are empty.
        QVERIFY(!dialog->findChild<QCheckBox*>("Check1")->isEnabled());
    });
}

void TestAddNames::editSelected_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("after");

    // Each row is the input box's reply and the list expected after editing the middle name "Bob".
    QTest::newRow("renamed") << "Bobby" << QStringList{"Ann", "Bobby", "Cid"};
    // A duplicate is accepted here, unlike with Add, and the reply is kept untrimmed.
    QTest::newRow("to a name already there") << "Ann" << QStringList{"Ann", "Ann", "Cid"};
    QTest::newRow("kept as typed") << " bob " << QStringList{"Ann", " bob ", "Cid"};
    // An empty reply, which is also what the input box gives on Cancel, leaves the name unchanged.
    QTest::newRow("cleared or cancelled") << "" << QStringList{"Ann", "Bob", "Cid"};
}

void TestAddNames::editSelected()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, after);
    withDialog([&](Form3* dialog) {
        for (const char* name : {"Ann", "Bob", "Cid"})
            typeName(dialog, name);
        select(dialog, 1);
        // The input box shows the selected name as its default text.
        m_desktop->expectInput("Make changes to the name below.", "Edit Name", "Bob", reply);
        QTest::mouseClick(button(dialog, "Command3"), Qt::LeftButton);
        QCOMPARE(dialog->names(), after);
        // The edited row stays selected. The pools stay empty because the dialog is rejected, not
        // OKed.
        QCOMPARE(selected(dialog), 1);
    });
    QVERIFY(session().givers().isEmpty());
}

void TestAddNames::deleteSelected_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("selectedAfter");

    // selectedAfter is the row selected after the delete: the row that moved into the deleted
    // place, or -1 when the last row went.
    QTest::newRow("first") << 0 << int(Desktop::Answer::Yes) << QStringList{"Bob", "Cid"} << 0;
    QTest::newRow("middle") << 1 << int(Desktop::Answer::Yes) << QStringList{"Ann", "Cid"} << 1;
    QTest::newRow("last") << 2 << int(Desktop::Answer::Yes) << QStringList{"Ann", "Bob"} << -1;
    // Answering No keeps both the list and the selection.
    QTest::newRow("No") << 1 << int(Desktop::Answer::No) << QStringList{"Ann", "Bob", "Cid"} << 1;
}

void TestAddNames::deleteSelected()
{
    QFETCH(int, row);
    QFETCH(int, answer);
    QFETCH(QStringList, after);
    QFETCH(int, selectedAfter);
    withDialog([&](Form3* dialog) {
        const QStringList names{"Ann", "Bob", "Cid"};
        for (const QString& name : names)
            typeName(dialog, name);
        select(dialog, row);
        m_desktop->expect(deleteQuestion(names.at(row)), Desktop::Answer(answer));
        QTest::mouseClick(button(dialog, "Command4"), Qt::LeftButton);
        QCOMPARE(dialog->names(), after);
        QCOMPARE(selected(dialog), selectedAfter);
        // Delete is enabled only while a row is selected, so it turns off after the last row is
        // deleted.
        QCOMPARE(button(dialog, "Command4")->isEnabled(), selectedAfter >= 0);
    });
}

void TestAddNames::okIntoEmptyPoolsAsksNothing()
{
    // An empty giver pool skips the question, so leftover recipients stay and the new names follow them.
    session().enterName("Left");
    // enterName put "Left" into both pools; removing it as a giver leaves it as a recipient with
    // an empty giver pool.
    session().selectGiver(0);
    session().removeSelectedGiver();
    QCOMPARE(session().recipients(), QStringList({"Left"}));

    withDialog([](Form3* dialog) {
        // Append is disabled with an empty giver pool, even though recipients remain.
        QVERIFY(!dialog->findChild<QCheckBox*>("Check1")->isEnabled());
        typeName(dialog, "Ann");
        typeName(dialog, "Bob");
        QTest::mouseClick(button(dialog, "Command5"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    });
    QCOMPARE(session().givers(), QStringList({"Ann", "Bob"}));
    // The new names are appended after the leftover recipient rather than replacing it.
    QCOMPARE(session().recipients(), QStringList({"Left", "Ann", "Bob"}));
}

void TestAddNames::okReplacesAfterAsking()
{
    session().enterNames({"Old", "Ann"});
    withDialog([this](Form3* dialog) {
        QVERIFY(dialog->findChild<QCheckBox*>("Check1")->isEnabled());
        typeName(dialog, "Bob");
        typeName(dialog, "Ann");
        // Cancel on the overwrite question keeps the dialog open with its list and leaves the
        // pools as they were.
        m_desktop->expect(OverwriteQuestion, Desktop::Answer::Cancel);
        QTest::mouseClick(button(dialog, "Command5"), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->names(), QStringList({"Bob", "Ann"}));
        QCOMPARE(session().givers(), QStringList({"Old", "Ann"}));

        // Asked again on the next OK. OK this time replaces both pools with the list, and "Ann"
        // from the old pools is not treated as a duplicate.
        m_desktop->expect(OverwriteQuestion, Desktop::Answer::Ok);
        QTest::mouseClick(button(dialog, "Command5"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    });
    QCOMPARE(session().givers(), QStringList({"Bob", "Ann"}));
    QCOMPARE(session().recipients(), QStringList({"Bob", "Ann"}));
}

void TestAddNames::okAppendsWhenChecked()
{
    session().enterNames({"Ann", "Bob"});
    withDialog([](Form3* dialog) {
        typeName(dialog, "Cid");
        typeName(dialog, "Ann");
        // With Append checked, OK asks nothing and appends to both pools, even a name they already
        // hold.
        QTest::mouseClick(dialog->findChild<QCheckBox*>("Check1"), Qt::LeftButton);
        QTest::mouseClick(button(dialog, "Command5"), Qt::LeftButton);
    });
    QCOMPARE(session().givers(), QStringList({"Ann", "Bob", "Cid", "Ann"}));
    QCOMPARE(session().recipients(), QStringList({"Ann", "Bob", "Cid", "Ann"}));
}

void TestAddNames::theListAndThePoolsStopAt32767()
{
    QStringList full;
    // A list exactly Session::MaxNames long, so one more typed name is refused.
    for (int i = 0; i < Session::MaxNames; ++i)
        full.append(QString::number(i));

    withDialog([&](Form3* dialog) {
        // appendNames fills the list directly instead of typing each name.
        dialog->appendNames(full);
        m_desktop->expect({"Alert", "The list is full: it can hold at most 32767 names.", Desktop::Icon::Exclamation,
                           Desktop::Buttons::Ok},
                          Desktop::Answer::Ok);
        // The full list refuses the typed name with an alert and leaves it selected in the box.
        typeName(dialog, "One more");
        QCOMPARE(dialog->names().size(), Session::MaxNames);
        QCOMPARE(nameBox(dialog)->selectedText(), QString("One more"));
        // The pools are empty, so OK moves all the names in without asking.
        QTest::mouseClick(button(dialog, "Command5"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    });
    QCOMPARE(session().givers().size(), Session::MaxNames);

    // Appending one name to full pools is refused with nothing changed; replacing them is fine.
    withDialog([this](Form3* dialog) {
        // The second opening starts with an empty list, so it holds only "One more".
        typeName(dialog, "One more");
        // Checking Append makes OK add to full pools, which is refused before anything changes.
        QTest::mouseClick(dialog->findChild<QCheckBox*>("Check1"), Qt::LeftButton);
        m_desktop->expect({"Alert",
                           "The giver and recipient pools can hold at most 32767 names, and these names would take "
                           "them past that. Remove some names from the list or from the pools, then try again.",
                           Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
                          Desktop::Answer::Ok);
        QTest::mouseClick(button(dialog, "Command5"), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QCOMPARE(session().givers().size(), Session::MaxNames);

        // Unchecking Append turns OK into a replace, which is asked about and then leaves the
        // pools holding only the new name.
        QTest::mouseClick(dialog->findChild<QCheckBox*>("Check1"), Qt::LeftButton);
        m_desktop->expect(OverwriteQuestion, Desktop::Answer::Ok);
        QTest::mouseClick(button(dialog, "Command5"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    });
    QCOMPARE(session().givers(), QStringList({"One more"}));
}

QTEST_MAIN(TestAddNames)
#include "tst_addnames.moc"
