/*
 * Drives the main window, Form2, through a scripted desktop that answers its message boxes and
 * feeds it random numbers, then checks what the user would see. The tests cover which commands
 * each session state enables, auto-picking, asking before exit, keyboard access and where focus
 * lands once a dialog closes. Each test gets a fresh desktop and a shown window from init, and
 * cleanup checks the desktop's script before tearing both down. Session state is set straight
 * through the window's session, while commands go through its menu actions, buttons or keys so the
 * window's own handlers run. Data-driven tests pair a _data table with a body that fetches its
 * columns.
 */
#include "ScriptedDesktop.h"
#include "TestHelpers.h"
#include "forms/Form1.h"
#include "forms/Form2.h"
#include "forms/Form3.h"
#include "forms/Form5.h"
#include "forms/FrmAbt.h"
#include "forms/StatusPanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>

#include <memory>

namespace
{

// Everything the enabling rules decide, buttons and menu items alike.
const QStringList RuledCommands = {"Command2",        "mnufilepick",     "mnufileauto",       "Command3",
                                   "CmdSave",         "Command5",        "mnueditallback",    "mnueditselback",
                                   "mnufileprint",    "mnufilesave",     "mnueditgivered",    "mnueditreciped",
                                   "mnueditrecipdel", "mnueditgiverdel", "mnueditclearpools", "Command7"};

// These messages are shared by several tests, so the caption, text, icon and buttons each test
// expects stay identical.
const Desktop::Message AutoPickQuestion{"Please Confirm", "Automatically pick all names remaining in the list?",
                                        Desktop::Icon::Question, Desktop::Buttons::OkCancel};
const Desktop::Message NotEnoughNames{"Not Enough Names", "Please add at least 3 names before picking names.",
                                      Desktop::Icon::Exclamation, Desktop::Buttons::Ok};
const Desktop::Message ExitQuestion{"Please Confirm",
                                    "You have results which have not been saved or printed. Exit anyway?",
                                    Desktop::Icon::Exclamation, Desktop::Buttons::YesNo};

// A scripted desktop whose messages are real windows: each opens modally over its owner and is closed by OK, as
// the user would, before the script answers. The way a message box closes decides where the focus goes next.
class ShownMessagesDesktop : public ScriptedDesktop
{
public:
    // Shows a real QMessageBox over the owner, always with the Warning icon and a single OK
    // button, whatever the message asks for. The scripted answer is still taken from
    // ScriptedDesktop, but only after the box has closed.
    Answer message(QWidget* owner, const Message& message) override
    {
        QMessageBox box(QMessageBox::Warning, message.caption, message.text, QMessageBox::Ok, owner);
        // The zero-delay timer fires once exec's event loop is running. It waits for the box to
        // become active and clicks OK; if the box never activates, it rejects the box so exec
        // cannot block the test. Because the timer's context object is the box, the lambda is not
        // called if the box is gone.
        QTimer::singleShot(0, &box, [&box] {
            if (QTest::qWaitForWindowActive(&box))
                box.button(QMessageBox::Ok)->click();
            else
                box.reject();
        });
        box.exec();
        return ScriptedDesktop::message(owner, message);
    }
};

} // namespace

// Each private slot is one Qt Test case; init and cleanup run around every case and every data
// row.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void commandsFollowTheSession_data();
    void commandsFollowTheSession();
    void autoPickAll();
    void autoPickAllNeedsThreeNamesOnlyWithoutResults();
    void anEmptyResultsListHasNoScrollBar();
    void autoPickAllThatCannotCompleteChangesNothing();
    void exitQuestion_data();
    void exitQuestion();
    void enterRunsPickFromTheLists();
    void sharedAccessKeyReachesEveryEnabledItem();
    void focusComesBackAfterEveryDialog_data();
    void focusComesBackAfterEveryDialog();

private:
    // Declared before the window, so by default it would be destroyed after it; cleanup also
    // resets the two in that order.
    std::unique_ptr<ScriptedDesktop> m_desktop;
    std::unique_ptr<Form2> m_window;
    Session& session() { return m_window->session(); }
    // Looks the status panel up by object name on every call and dereferences the result without a
    // check.
    QString giftPanelText() const { return m_window->findChild<StatusPanel*>("StatusBar1Panel2")->text(); }
};

// The window must be exposed before key and mouse events sent by the tests reach its widgets.
void TestMainWindow::init()
{
    m_desktop = std::make_unique<ScriptedDesktop>();
    m_window = std::make_unique<Form2>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestMainWindow::cleanup()
{
    // Checks the desktop's script while the window still exists. The window is then destroyed
    // before the desktop, so the desktop outlives anything the window does on teardown.
    VERIFY_SCRIPT_DONE(*m_desktop);
    m_window.reset();
    m_desktop.reset();
}

// A select column of -1 means nothing is selected in that list; draws counts the picks made
// through the window before the check.
void TestMainWindow::commandsFollowTheSession_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("draws");
    QTest::addColumn<int>("selectGiver");
    QTest::addColumn<int>("selectRecipient");
    QTest::addColumn<int>("selectResult");
    QTest::addColumn<QStringList>("enabledCommands");

    // These commands stay enabled in every row where someone is still left to draw.
    const QStringList pickAndClear = {"Command2", "mnufilepick",       "mnufileauto",
                                      "Command3", "mnueditclearpools", "Command7"};
    const QStringList resultCommands = {"CmdSave", "Command5", "mnueditallback", "mnufileprint", "mnufilesave"};
    QTest::newRow("empty session") << QStringList() << 0 << -1 << -1 << -1 << QStringList();
    QTest::newRow("three names, nothing selected") << QStringList{"A", "B", "C"} << 0 << -1 << -1 << -1 << pickAndClear;
    QTest::newRow("a giver selected") << QStringList{"A", "B", "C"} << 0 << 1 << -1 << -1
                                      << pickAndClear + QStringList{"mnueditgivered", "mnueditgiverdel"};
    QTest::newRow("a recipient selected") << QStringList{"A", "B", "C"} << 0 << -1 << 2 << -1
                                          << pickAndClear + QStringList{"mnueditreciped", "mnueditrecipdel"};
    QTest::newRow("results, none selected")
        << QStringList{"A", "B", "C"} << 1 << -1 << -1 << -1 << pickAndClear + resultCommands;
    QTest::newRow("a result selected") << QStringList{"A", "B", "C"} << 1 << -1 << -1 << 0
                                       << pickAndClear + resultCommands + QStringList{"mnueditselback"};
    // With three names and three draws nobody is left, so the pick commands drop out; clearing the
    // pools and Command7 remain enabled.
    QTest::newRow("everybody drawn") << QStringList{"A", "B", "C"} << 3 << -1 << -1 << -1
                                     << resultCommands + QStringList{"mnueditclearpools", "Command7"};
}

// Builds the state, then checks every command in RuledCommands: it must be enabled exactly when
// the row lists it. This catches commands wrongly enabled as well as wrongly disabled ones.
void TestMainWindow::commandsFollowTheSession()
{
    QFETCH(QStringList, names);
    QFETCH(int, draws);
    QFETCH(int, selectGiver);
    QFETCH(int, selectRecipient);
    QFETCH(int, selectResult);
    QFETCH(QStringList, enabledCommands);

    session().enterNames(names);
    pickFirstGivers(m_window.get(), draws);
    session().selectGiver(selectGiver);
    session().selectRecipient(selectRecipient);
    session().selectResult(selectResult);

    for (const QString& command : RuledCommands)
        QVERIFY2(enabled(m_window.get(), command) == enabledCommands.contains(command), qPrintable(command));
    // These five commands are expected enabled in every row, even the empty session.
    for (const char* always : {"Command1", "mnufileadd", "mnufileexit", "mnuhelptopics", "mnuhelpabout"})
        QVERIFY2(enabled(m_window.get(), always), always);
}

void TestMainWindow::autoPickAll()
{
    session().enterNames({"A", "B", "C", "D", "E"});

    // Cancelling the question must leave all five names in the hat and record no results.
    m_desktop->expect(AutoPickQuestion, Desktop::Answer::Cancel);
    trigger(m_window.get(), "mnufileauto");
    QCOMPARE(session().givers().size(), 5);
    QVERIFY(session().results().isEmpty());

    m_desktop->expect(AutoPickQuestion, Desktop::Answer::Ok);
    // Queues the random values the draws consume. The expected chain A→B→C→D→E→A is what the
    // window must produce from them.
    m_desktop->queueRandom({0.0, 0.0, 0.5, 0.9, 0.0});
    // Clicking the Command3 button must raise the same question as the menu item.
    QTest::mouseClick(m_window->findChild<QPushButton*>("Command3"), Qt::LeftButton);
    QCOMPARE(session().results(), (QList<ResultPair>{{"A", "B"}, {"B", "C"}, {"C", "D"}, {"D", "E"}, {"E", "A"}}));
    QVERIFY(session().givers().isEmpty());
    QVERIFY(session().recipients().isEmpty());
    QCOMPARE(m_window->picked, QString("A"));
    QCOMPARE(m_window->findChild<QTreeView*>("ListView1")->model()->rowCount(), 5);
    QCOMPARE(giftPanelText(), QString("Click here for great gift ideas!"));
    // No override cursor may be left active once the draw finishes.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // Fresh results count as unsaved.
    QVERIFY(!m_window->ResultsSaved);
}

void TestMainWindow::anEmptyResultsListHasNoScrollBar()
{
    auto* list = m_window->findChild<QTreeView*>("ListView1");
    // Starts empty, so no horizontal scroll bar is shown.
    QVERIFY(!list->horizontalScrollBar()->isVisible());

    session().enterNames({"A", "B", "C"});
    m_desktop->expect(AutoPickQuestion, Desktop::Answer::Ok);
    m_desktop->queueRandom({0.0, 0.0, 0.0});
    trigger(m_window.get(), "mnufileauto");
    QCOMPARE(list->model()->rowCount(), 3);
    QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

    // Returning every pair empties the list again, and the scroll bar must disappear with the
    // rows.
    session().returnAllPairs();
    QCOMPARE(list->model()->rowCount(), 0);
    QVERIFY(!list->horizontalScrollBar()->isVisible());
}

void TestMainWindow::autoPickAllNeedsThreeNamesOnlyWithoutResults()
{
    // With only two names and no results, the window refuses and the pools are left untouched.
    session().enterNames({"A", "B"});
    m_desktop->expect(NotEnoughNames, Desktop::Answer::Ok);
    trigger(m_window.get(), "mnufileauto");
    QCOMPARE(session().givers(), QStringList({"A", "B"}));
    QVERIFY(session().results().isEmpty());

    // Two givers left, but results present: drawing goes on.
    session().emptyPools();
    // The pools are emptied first, so only these four names are in play.
    session().enterNames({"A", "B", "C", "D"});
    m_desktop->queueRandom({0.0, 0.0, 0.9, 0.0});
    pickFirstGivers(m_window.get(), 2);
    m_desktop->expect(AutoPickQuestion, Desktop::Answer::Ok);
    trigger(m_window.get(), "mnufileauto");
    QCOMPARE(session().results(), (QList<ResultPair>{{"A", "B"}, {"B", "C"}, {"C", "D"}, {"D", "A"}}));
}

void TestMainWindow::autoPickAllThatCannotCompleteChangesNothing()
{
    // A drew B, B drew C and C drew A: D is left with only D.
    session().enterNames({"A", "B", "C", "D"});
    m_desktop->queueRandom({0.0, 0.0, 0.0});
    pickFirstGivers(m_window.get(), 3);
    m_desktop->expect(AutoPickQuestion, Desktop::Answer::Ok);
    // Expected after OK: the draw cannot finish, so the window reports it and must leave the three
    // earlier results and D in both pools as they were.
    m_desktop->expect({"Alert",
                       "No recipient could be found for every giver: nobody left in the hat can be drawn by D. "
                       "Nothing has been picked. Return some results to the pools, then try again.",
                       Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
                      Desktop::Answer::Ok);
    trigger(m_window.get(), "mnufileauto");
    QCOMPARE(session().givers(), QStringList({"D"}));
    QCOMPARE(session().recipients(), QStringList({"D"}));
    QCOMPARE(session().results().size(), 3);
    QCOMPARE(giftPanelText(), QString("Click here for great gift ideas!"));
}

// The answer column is only used in rows where asks is true; elsewhere it is 0.
void TestMainWindow::exitQuestion_data()
{
    QTest::addColumn<bool>("withResults");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("staysOpen");

    QTest::newRow("unsaved results, No") << true << false << true << int(Desktop::Answer::No) << true;
    QTest::newRow("unsaved results, Yes") << true << false << true << int(Desktop::Answer::Yes) << false;
    QTest::newRow("saved results") << true << true << false << 0 << false;
    QTest::newRow("no results") << false << false << false << 0 << false;
}

// The exit question is expected only for unsaved results. Answering No keeps the window visible,
// and no row may change the session.
void TestMainWindow::exitQuestion()
{
    QFETCH(bool, withResults);
    QFETCH(bool, saved);
    QFETCH(bool, asks);
    QFETCH(int, answer);
    QFETCH(bool, staysOpen);

    session().enterNames({"A", "B", "C"});
    if (withResults)
        pickFirstGivers(m_window.get(), 1);
    // Set directly, so the saved state does not depend on running the save command.
    m_window->ResultsSaved = saved;
    if (asks)
        m_desktop->expect(ExitQuestion, Desktop::Answer(answer));
    trigger(m_window.get(), "mnufileexit");
    QCOMPARE(m_window->isVisible(), staysOpen);
    QCOMPARE(session().results().size(), withResults ? 1 : 0);
    QCOMPARE(session().givers().size(), withResults ? 2 : 3);
}

void TestMainWindow::enterRunsPickFromTheLists()
{
    // With nobody to draw, Enter does nothing.
    m_window->findChild<QListView*>("Combo1")->setFocus();
    // No modal widget may appear when there is no one to draw.
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    session().enterNames({"A", "B", "C"});
    // In each of the three views, Return opens Form1 for the first giver. The handler only reads
    // Label2, and results staying empty shows that no dialog recorded a draw.
    for (const char* list : {"Combo1", "List2", "ListView1"}) {
        auto* view = m_window->findChild<QAbstractItemView*>(list);
        view->setFocus();
        QString giver;
        whenModal<Form1>([&giver](Form1* dialog) { giver = dialog->findChild<QLabel*>("Label2")->text(); });
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(giver, QString("A"));
    }
    QVERIFY(session().results().isEmpty());
}

void TestMainWindow::sharedAccessKeyReachesEveryEnabledItem()
{
    // "&Pick name" and "&Print results" share P; once everybody has drawn, only printing is left to reach.
    session().enterNames({"A", "B", "C"});
    m_desktop->queueRandom({0.0, 0.0, 0.0});
    pickFirstGivers(m_window.get(), 3);
    // The menu is opened at the window's top-left corner and must be exposed before key clicks
    // reach it.
    auto* file = m_window->findChild<QMenu*>("mnfile");
    file->popup(m_window->mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(file));
    // Pick is disabled because everybody has drawn, so P lands straight on Print.
    QTest::keyClick(file, Qt::Key_P);
    QCOMPARE(file->activeAction(), m_window->findChild<QAction*>("mnufileprint"));

    // With both enabled, P moves between them and wraps round; a key of its own still runs its item at once (the
    // slip commands take letters no other item uses, so S still saves the results).
    session().enterNames({"D"});
    // Adding a name while the menu is open enables Pick again, so P now moves between the two
    // items.
    QTest::keyClick(file, Qt::Key_P);
    QCOMPARE(file->activeAction(), m_window->findChild<QAction*>("mnufilepick"));
    QTest::keyClick(file, Qt::Key_P);
    QCOMPARE(file->activeAction(), m_window->findChild<QAction*>("mnufileprint"));
    // S saves at once even with the menu open; its confirmation is cancelled, and the menu must
    // close.
    m_desktop->expect({"Confirm",
                       "All names have not been picked yet. Are you sure you want to save the results to a file?",
                       Desktop::Icon::Question, Desktop::Buttons::OkCancel},
                      Desktop::Answer::Cancel);
    QTest::keyClick(file, Qt::Key_S);
    QVERIFY(!file->isVisible());
    m_window->ResultsSaved = true;
}

void TestMainWindow::focusComesBackAfterEveryDialog_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("Oops! over tell-a-friend, which closes after it") << "oops";
    QTest::newRow("tell-a-friend cancelled") << "tell cancel";
    QTest::newRow("Add Names, a duplicate, then Cancel") << "add names";
    QTest::newRow("About") << "about";
    QTest::newRow("Not Enough Names") << "not enough";
}

// Every path ends the same way: no modal widget remains, and the main window becomes active again.
void TestMainWindow::focusComesBackAfterEveryDialog()
{
    QFETCH(QString, path);

    m_desktop.reset(); // one scripted desktop at a time
    // With this desktop, the window's messages open as real modal boxes, so closing them moves
    // focus just as it would for a user.
    m_desktop = std::make_unique<ShownMessagesDesktop>();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

    if (path == "oops" || path == "tell cancel") {
        if (path == "oops") {
            // Queues the link result the window receives, which leads to the Oops! message
            // expected next.
            m_desktop->queueLinkResult(31);
            m_desktop->expect(
                {"Oops!", "Could not start your email program.", Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
                Desktop::Answer::Ok);
        }
        whenModal<Form5>([&path](Form5* tell) {
            QVERIFY(QTest::qWaitForWindowActive(tell));
            QTest::keyClicks(tell->Text1(0), "ann@example.org");
            // Return submits the dialog, which then tries the link; Escape cancels it without any
            // message.
            QTest::keyClick(tell->Text1(0), path == "oops" ? Qt::Key_Return : Qt::Key_Escape);
        });
        trigger(m_window.get(), "mnuhelptell");
    } else if (path == "add names") {
        m_desktop->expect({"Duplicate Entry", "That name is already in the list. Please enter a different name.",
                           Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
                          Desktop::Answer::Ok);
        whenModal<Form3>([](Form3* add) {
            QVERIFY(QTest::qWaitForWindowActive(add));
            auto* name = add->findChild<QLineEdit*>("Text1");
            // Entering the same name twice makes the second entry the duplicate that raises the
            // message.
            for (int i = 0; i < 2; ++i) {
                QTest::keyClicks(name, "Ann");
                QTest::keyClick(name, Qt::Key_Return);
            }
            // The message goes; the dialog it came from has the focus again.
            QTRY_COMPARE(QApplication::activeWindow(), add);
            // Cancel closes the dialog, so only the first name would have been accepted.
            add->reject();
        });
        trigger(m_window.get(), "mnufileadd");
    } else if (path == "about") {
        whenModal<FrmAbt>([](FrmAbt* about) {
            QVERIFY(QTest::qWaitForWindowActive(about));
            about->accept();
        });
        trigger(m_window.get(), "mnuhelpabout");
    } else {
        // Two names are below the three needed, so auto-pick only shows the message.
        session().enterNames({"Ann", "Bob"});
        m_desktop->expect(NotEnoughNames, Desktop::Answer::Ok);
        trigger(m_window.get(), "mnufileauto");
    }
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // Activation happens asynchronously, so this keeps polling until the main window is active or
    // the timeout expires.
    QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
}

// Creates the application object that widget tests need and runs each private slot as a test.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
