#include "ScriptedDesktop.h"
#include "TestHelpers.h"
#include "forms/Form2.h"
#include "forms/Form4.h"
#include "hook/IMessageSink.h"
#include "hook/MHookMe2.h"
#include "hook/WindowMovingEvent.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace
{

// The pages' texts, as the tutorial shows them (a line break where the text has CR LF).
const QString WelcomeText =
    "The Tinselpick interactive tutorial will guide you step-by-step through using the program to make your group "
    "gift exchange process easy and fun. Feel free to perform each step as you read it.\n\nWhen you are ready to "
    "continue, click \"Start\".";
const QString StepTexts[] = {
    "First, add the names of all participants who will be exchanging gifts. Do this by clicking the \"Add Names\" "
    "button indicated by the red flashing rectangle. On the dialog that appears, enter each name individually in the "
    "space provided and click \"Add\" or import the names from a text file which contains each name on a separate "
    "line. You can import the file \"samplenames.txt\" from the program's intalled folder for testing purposes.\n\n"
    "If at any time you wish to remove or edit someone's name in the participant list you can right-click their "
    "name in either the giver or recipient pool and select a command from the menu that appears. If you remove a "
    "name and that person has already picked a name or has been picked as a recipient, their respective "
    "giver/recipient will be returned to the appropriate pool. If you edit a name, any changes will be applied to "
    "the name as it appears in the results as well.",
    "Now it's time for the participants to start picking names. Select a participant's name from the \"Giver pool\" "
    "(indicated by the large red flashing rectangle) and click \"Pick\" (small red flashing rectangle). A dialog will "
    "open allowing that person to \"pick a name from the hat\". When finished, that peron's name will be removed "
    "from the giver pool and will be recorded in the results along with their chosen recipient, whose name will be "
    "removed from the recipient pool.",
    "If you'd just like to have all names automatically picked for you, click the \"Auto Pick All\" button.",
    "Once all names have been picked. You can print the results or save them to a text file using one of the "
    "buttons beneath the results window.",
    "This completes the tutorial.\n\nThanks and have fun using the program.",
};

QList<int> noRectangles()
{
    return {};
}

} // namespace

class TestTutorial : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startUpLoadsItHiddenAndHooked();
    void docking_data();
    void docking();
    void aDragSnapsBack();
    void aDragAnnouncedFirstIsRefused();
    void theMainWindowKeepsLookingActive();
    void pages_data();
    void pages();
    void rectanglesFlashTickByTick();
    void keyboard();
    void leaving_data();
    void leaving();
    void helpCommandOnStep3();
    void exitUnloadsTutorialThenUnhooks();
    void exitAnsweredNoKeepsTheTutorial();
    void otherWindowsGetNothingFromTheSink();

private:
    // The window as the program starts it: loaded, then shown.
    void startProgram();
    // What the tutorial shows now, and which rectangles the next tick will show.
    void verifyPage(const QString& label, const QString& text, const QString& forward, bool backShown, bool closeShown);
    void verifyTicks(const QList<int>& flashing);
    QList<int> visibleRectangles() const;
    void click(QPushButton* button);
    // Clicks the tutorial's title-bar close button; returns whether the window agreed to close.
    bool closeBox();
    QPoint dockedPlace() const;
    // Puts the tutorial somewhere else behind the hook's back, so that only a fresh docking brings it back.
    void displaceTutorial();

    std::unique_ptr<ScriptedDesktop> m_desktop;
    std::unique_ptr<Form2> m_window;
    QPointer<Form4> m_tutorial;
};

void TestTutorial::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    switchOffStartupScreen();
}

void TestTutorial::init()
{
    m_desktop = std::make_unique<ScriptedDesktop>();
    startProgram();
}

void TestTutorial::cleanup()
{
    VERIFY_SCRIPT_DONE(*m_desktop);
    m_window.reset();
    QVERIFY(m_tutorial.isNull());
    m_desktop.reset();
}

void TestTutorial::startProgram()
{
    m_window = std::make_unique<Form2>();
    m_window->Form_Load();
    m_tutorial = m_window->findChild<Form4*>();
    QVERIFY(m_tutorial);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

QPoint TestTutorial::dockedPlace() const
{
    const QRect main = m_window->frameGeometry();
    return {main.x() + main.width(), main.y()};
}

void TestTutorial::displaceTutorial()
{
    MHookMe2::UnhookWindow(m_tutorial);
    m_tutorial->move(dockedPlace() + QPoint(40, 30));
    MHookMe2::HookWindow(m_tutorial, m_window.get());
    QVERIFY(m_tutorial->frameGeometry().topLeft() != dockedPlace());
}

bool TestTutorial::closeBox()
{
    // The window system hands its close request to the native window, which turns it into the widget's close.
    QCloseEvent close;
    QCoreApplication::sendEvent(m_tutorial->windowHandle(), &close);
    return close.isAccepted();
}

void TestTutorial::click(QPushButton* button)
{
    QVERIFY2(button->isVisible(), qPrintable(button->objectName()));
    QTest::mouseClick(button, Qt::LeftButton);
}

QList<int> TestTutorial::visibleRectangles() const
{
    QList<int> visible;
    for (int index = 1; index <= 5; ++index) {
        if (!m_window->Shape1(index)->isHidden())
            visible << index;
    }
    return visible;
}

void TestTutorial::verifyPage(const QString& label, const QString& text, const QString& forward, bool backShown,
                              bool closeShown)
{
    QCOMPARE(m_tutorial->Label1->text(), label);
    QCOMPARE(m_tutorial->Text1->toPlainText(), text);
    QCOMPARE(m_tutorial->Command1->text(), forward);
    QCOMPARE(m_tutorial->Command1->isVisible(), true);
    QCOMPARE(m_tutorial->Command2->isVisible(), backShown);
    QCOMPARE(m_tutorial->Command2->text(), QString("Back"));
    QCOMPARE(m_tutorial->Command3->isVisible(), closeShown);
    QCOMPARE(m_tutorial->Command3->text(), QString("Close"));
}

void TestTutorial::verifyTicks(const QList<int>& flashing)
{
    // Every page begins with all rectangles hidden; the first tick shows the page's, the next hides them again.
    QCOMPARE(visibleRectangles(), noRectangles());
    m_tutorial->Timer1_Timer();
    QCOMPARE(visibleRectangles(), flashing);
    m_tutorial->Timer1_Timer();
    QCOMPARE(visibleRectangles(), noRectangles());
}

void TestTutorial::startUpLoadsItHiddenAndHooked()
{
    QVERIFY(m_tutorial->isHidden());
    QCOMPARE(m_tutorial->parentWidget(), m_window.get());
    QVERIFY(m_tutorial->windowFlags().testFlag(Qt::Tool));
    QCOMPARE(m_tutorial->windowTitle(), QString("Interactive Tutorial"));
    QVERIFY(MHookMe2::isHooked(m_window.get()));
    QVERIFY(MHookMe2::isHooked(m_tutorial));
    QCOMPARE(visibleRectangles(), noRectangles());
    QVERIFY(!m_tutorial->Timer1->isActive());
    QCOMPARE(m_tutorial->Timer1->interval(), 500);
    QCOMPARE(m_tutorial->m_Step, 0);

    trigger(m_window.get(), "mnuhelptut");
    QVERIFY(QTest::qWaitForWindowExposed(m_tutorial));
    QCOMPARE(m_tutorial->frameGeometry().topLeft(), dockedPlace());
    verifyPage("Welcome!", WelcomeText, "Start", false, true);
    QVERIFY(m_tutorial->Command1->isDefault());
    QVERIFY(m_tutorial->Text1->isReadOnly());
}

void TestTutorial::docking_data()
{
    QTest::addColumn<bool>("tutorialShown");
    QTest::addColumn<QString>("change");

    for (const bool shown : {false, true}) {
        const char* state = shown ? "shown" : "hidden";
        QTest::addRow("%s, main window moved", state) << shown << "move";
        QTest::addRow("%s, main window resized", state) << shown << "resize";
        QTest::addRow("%s, main window minimised and restored", state) << shown << "minimise";
    }
}

void TestTutorial::docking()
{
    QFETCH(bool, tutorialShown);
    QFETCH(QString, change);

    if (tutorialShown) {
        trigger(m_window.get(), "mnuhelptut");
        QVERIFY(QTest::qWaitForWindowExposed(m_tutorial));
    }
    const QSize tutorialSize = m_tutorial->frameGeometry().size();
    displaceTutorial();

    if (change == "move") {
        m_window->move(m_window->pos() + QPoint(-60, 25));
    } else if (change == "resize") {
        m_window->setFixedSize(m_window->size() + QSize(50, 20));
    } else {
        m_window->showMinimized();
        QTRY_VERIFY(m_window->isMinimized());
        QTRY_COMPARE(m_tutorial->frameGeometry().topLeft(), dockedPlace());
        displaceTutorial();
        m_window->showNormal();
        QTRY_VERIFY(!m_window->isMinimized());
    }
    QTRY_COMPARE(m_tutorial->frameGeometry().topLeft(), dockedPlace());
    QCOMPARE(m_tutorial->frameGeometry().size(), tutorialSize);
    QCOMPARE(m_tutorial->isVisible(), tutorialShown);
}

void TestTutorial::aDragSnapsBack()
{
    // Well inside the screen: a window placed partly above it would be pushed back down by the platform, which is not
    // the snap being tested (the main window is taller than the test screen where fonts are large).
    m_window->move(20, 20);
    trigger(m_window.get(), "mnuhelptut");
    QVERIFY(QTest::qWaitForWindowExposed(m_tutorial));
    // A real window manager frames and places the window after it has opened: wait for its answer.
    QTRY_COMPARE(m_tutorial->frameGeometry().topLeft(), dockedPlace());
    const QPoint docked = dockedPlace();

    // The window system moves the window, as when the user drags it by its title bar; the widget hears of it later,
    // and the window goes back once the window manager has carried out both moves.
    QWindow* window = m_tutorial->windowHandle();
    window->setFramePosition(docked + QPoint(120, 90));
    QTRY_COMPARE(window->framePosition(), docked);
    QTRY_COMPARE(m_tutorial->frameGeometry().topLeft(), docked);

    // A move by the program's own code is undone the same way.
    m_tutorial->move(docked - QPoint(200, 10));
    QTRY_COMPARE(m_tutorial->frameGeometry().topLeft(), docked);
    QCOMPARE(m_tutorial->isVisible(), true);
}

void TestTutorial::aDragAnnouncedFirstIsRefused()
{
    trigger(m_window.get(), "mnuhelptut");
    QVERIFY(QTest::qWaitForWindowExposed(m_tutorial));
    const QPoint docked = dockedPlace();

    // Where the window system announces a drag before it happens, the tutorial is offered its docked place back.
    const QRect dragged = m_tutorial->frameGeometry().translated(120, 90);
    WindowMovingEvent moving(dragged);
    MHookMe2::HookWindowProc(m_tutorial, &moving);
    QCOMPARE(moving.frame().topLeft(), docked);
    QCOMPARE(moving.frame().size(), dragged.size());
    QCOMPARE(m_tutorial->frameGeometry().topLeft(), docked);

    // The main window's own drags are its own.
    const QRect mainDragged = m_window->frameGeometry().translated(-50, 20);
    WindowMovingEvent mainMoving(mainDragged);
    MHookMe2::HookWindowProc(m_window.get(), &mainMoving);
    QCOMPARE(mainMoving.frame(), mainDragged);
}

void TestTutorial::theMainWindowKeepsLookingActive()
{
    // With colours that differ between active and inactive windows, the main window keeps the active ones while
    // the tutorial has the focus.
    const QPalette original = QApplication::palette();
    QPalette distinct = original;
    distinct.setColor(QPalette::Inactive, QPalette::Highlight, Qt::gray);
    distinct.setColor(QPalette::Active, QPalette::Highlight, Qt::blue);
    QApplication::setPalette(distinct);
    const auto restore = qScopeGuard([&original] { QApplication::setPalette(original); });
    trigger(m_window.get(), "mnuhelptut");
    QVERIFY(QTest::qWaitForWindowExposed(m_tutorial));

    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(m_tutorial, &activate);
    QCOMPARE(m_window->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::blue));
    QCOMPARE(m_window->findChild<QWidget*>("Combo1")->palette().color(QPalette::Inactive, QPalette::Highlight),
             QColor(Qt::blue));

    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(m_tutorial, &deactivate);
    QCOMPARE(m_window->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::gray));
    QVERIFY(!m_window->testAttribute(Qt::WA_SetPalette));
}

void TestTutorial::pages_data()
{
    // Buttons pressed from the welcome page: F the forward button, B "Back".
    QTest::addColumn<QString>("presses");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("forward");
    QTest::addColumn<bool>("backShown");
    QTest::addColumn<bool>("closeShown");
    QTest::addColumn<QList<int>>("flashing");

    QTest::newRow("step 1") << "F" << 1 << "Step 1" << StepTexts[0] << "Next" << true << true << QList<int>{1};
    QTest::newRow("step 2") << "FF" << 2 << "Step 2" << StepTexts[1] << "Next" << true << true << QList<int>{2, 3};
    QTest::newRow("step 3") << "FFF" << 3 << "Step 3" << StepTexts[2] << "Next" << true << true << QList<int>{4};
    QTest::newRow("step 4") << "FFFF" << 4 << "Step 4" << StepTexts[3] << "Finish" << true << true << QList<int>{5};
    QTest::newRow("step 5") << "FFFFF" << 5 << "Congratulations!" << StepTexts[4] << "Close" << true << false
                            << noRectangles();
    QTest::newRow("back from 5 to 4: Next, not Finish")
        << "FFFFFB" << 4 << "Step 4" << StepTexts[3] << "Next" << true << true << QList<int>{5};
    QTest::newRow("forward again from 4 reaches 5")
        << "FFFFFBF" << 5 << "Congratulations!" << StepTexts[4] << "Close" << true << false << noRectangles();
    QTest::newRow("back from 3 to 2") << "FFFB" << 2 << "Step 2" << StepTexts[1] << "Next" << true << true
                                      << QList<int>{2, 3};
    QTest::newRow("back from 1 to the welcome page")
        << "FB" << 0 << "Welcome!" << WelcomeText << "Start" << false << true << noRectangles();
    QTest::newRow("start again after going back")
        << "FBF" << 1 << "Step 1" << StepTexts[0] << "Next" << true << true << QList<int>{1};
}

void TestTutorial::pages()
{
    QFETCH(QString, presses);
    QFETCH(int, step);
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(QString, forward);
    QFETCH(bool, backShown);
    QFETCH(bool, closeShown);
    QFETCH(QList<int>, flashing);

    trigger(m_window.get(), "mnuhelptut");
    QVERIFY(QTest::qWaitForWindowExposed(m_tutorial));
    for (const QChar press : presses) {
        // Whatever flashed on the page being left is hidden when the next one begins.
        m_tutorial->Timer1_Timer();
        click(press == 'F' ? m_tutorial->Command1 : m_tutorial->Command2);
    }
    QCOMPARE(m_tutorial->m_Step, step);
    verifyPage(label, text, forward, backShown, closeShown);
    QVERIFY(m_tutorial->Timer1->isActive());
    QCOMPARE(m_tutorial->Timer1->interval(), 500);
    verifyTicks(flashing);
    QVERIFY(m_tutorial->isVisible());
}

void TestTutorial::rectanglesFlashTickByTick()
{
    trigger(m_window.get(), "mnuhelptut");
    click(m_tutorial->Command1);
    click(m_tutorial->Command1);
    // On step 2 the giver pool and "Pick" flash together, tick after tick.
    const QList<QList<int>> ticks = {{2, 3}, {}, {2, 3}, {}, {2, 3}};
    for (const QList<int>& expected : ticks) {
        m_tutorial->Timer1_Timer();
        QCOMPARE(visibleRectangles(), expected);
    }
    // The user works in the main window meanwhile: the flashing goes on.
    m_window->session().enterNames({"A", "B", "C"});
    m_tutorial->Timer1_Timer();
    QCOMPARE(visibleRectangles(), noRectangles());

    // Moving on while the rectangles are shown hides them; the next tick shows only the new step's.
    m_tutorial->Timer1_Timer();
    QCOMPARE(visibleRectangles(), (QList<int>{2, 3}));
    click(m_tutorial->Command1);
    QCOMPARE(visibleRectangles(), noRectangles());
    m_tutorial->Timer1_Timer();
    QCOMPARE(visibleRectangles(), QList<int>{4});

    // The real timer does the same.
    m_tutorial->Timer1_Timer();
    QTRY_COMPARE_WITH_TIMEOUT(visibleRectangles(), QList<int>{4}, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(visibleRectangles(), noRectangles(), 2000);
}

void TestTutorial::keyboard()
{
    trigger(m_window.get(), "mnuhelptut");
    QVERIFY(QTest::qWaitForWindowExposed(m_tutorial));
    // Enter presses the forward button from the text, as the window's default button.
    m_tutorial->Text1->setFocus();
    QTest::keyClick(m_tutorial->Text1, Qt::Key_Return);
    QCOMPARE(m_tutorial->m_Step, 1);

    // Tab goes forward, back, text, close, and round again.
    m_tutorial->Command1->setFocus();
    const QList<QWidget*> order = {m_tutorial->Command2, m_tutorial->Text1, m_tutorial->Command3, m_tutorial->Command1};
    for (QWidget* next : order) {
        QTest::keyClick(m_tutorial->focusWidget(), Qt::Key_Tab);
        QCOMPARE(m_tutorial->focusWidget(), next);
    }
    // A focused button takes Enter itself.
    m_tutorial->Command2->setFocus();
    QTest::keyClick(m_tutorial->Command2, Qt::Key_Return);
    QCOMPARE(m_tutorial->m_Step, 0);

    // However it was left, it opens again with the focus on "Start", which shows it has the focus as the other
    // windows' buttons do: the default button's own look alone would not tell.
    m_tutorial->Command3->setFocus();
    click(m_tutorial->Command3);
    QVERIFY(!m_tutorial->isVisible());
    trigger(m_window.get(), "mnuhelptut");
    QVERIFY(QTest::qWaitForWindowExposed(m_tutorial));
    QApplication::setActiveWindow(m_tutorial); // as the window manager does with the window that asks for it
    QCOMPARE(QApplication::focusWidget(), m_tutorial->Command1);
    auto* mark = m_tutorial->Command1->findChild<QWidget*>("focusMark");
    QVERIFY(mark != nullptr);
    QTRY_VERIFY(mark->isVisible());
    QVERIFY(!m_tutorial->Command3->findChild<QWidget*>("focusMark")->isVisible());
}

void TestTutorial::leaving_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("onStep");
    QTest::addColumn<bool>("timerStops");

    QTest::newRow("Close on step 2") << "Close" << 2 << true;
    QTest::newRow("Close on the welcome page") << "Close" << 0 << true;
    QTest::newRow("close box on step 3") << "close box" << 3 << true;
    QTest::newRow("close box on step 1") << "close box" << 1 << true;
    QTest::newRow("forward button on step 5") << "last step" << 5 << false;
}

void TestTutorial::leaving()
{
    QFETCH(QString, how);
    QFETCH(int, onStep);
    QFETCH(bool, timerStops);

    trigger(m_window.get(), "mnuhelptut");
    QVERIFY(QTest::qWaitForWindowExposed(m_tutorial));
    QApplication::setActiveWindow(m_tutorial); // as the window manager does with the window that asks for it
    for (int step = 0; step < onStep; ++step)
        click(m_tutorial->Command1);
    m_tutorial->Timer1_Timer();

    if (how == "Close")
        click(m_tutorial->Command3);
    else if (how == "close box")
        QVERIFY(!closeBox());
    else
        click(m_tutorial->Command1);

    QVERIFY(m_tutorial);
    QVERIFY(m_tutorial->isHidden());
    QVERIFY(MHookMe2::isHooked(m_tutorial));
    QCOMPARE(visibleRectangles(), noRectangles());
    QCOMPARE(m_tutorial->Timer1->isActive(), !timerStops);
    QCOMPARE(m_tutorial->m_Step, onStep);
    // The keyboard goes back to the main window, not to whatever the window system picks.
    QTRY_COMPARE(QApplication::activeWindow(), m_window.get());

    // Opened again: the welcome page, docked, whatever page it was left on.
    m_window->move(m_window->pos() + QPoint(15, 10));
    trigger(m_window.get(), "mnuhelptut");
    QVERIFY(QTest::qWaitForWindowExposed(m_tutorial));
    verifyPage("Welcome!", WelcomeText, "Start", false, true);
    QTRY_COMPARE(m_tutorial->frameGeometry().topLeft(), dockedPlace());
    click(m_tutorial->Command1);
    QCOMPARE(m_tutorial->m_Step, 1);
    verifyPage("Step 1", StepTexts[0], "Next", true, true);
}

void TestTutorial::helpCommandOnStep3()
{
    trigger(m_window.get(), "mnuhelptut");
    for (int step = 0; step < 3; ++step)
        click(m_tutorial->Command1);
    m_tutorial->Timer1_Timer();
    QCOMPARE(visibleRectangles(), QList<int>{4});

    trigger(m_window.get(), "mnuhelptut");
    verifyPage("Welcome!", WelcomeText, "Start", false, true);
    QVERIFY(m_tutorial->isVisible());
    // The step, the timer and the rectangle are left alone: "Auto Pick All" keeps flashing.
    QCOMPARE(m_tutorial->m_Step, 3);
    QVERIFY(m_tutorial->Timer1->isActive());
    m_tutorial->Timer1_Timer();
    QCOMPARE(visibleRectangles(), noRectangles());
    m_tutorial->Timer1_Timer();
    QCOMPARE(visibleRectangles(), QList<int>{4});

    // "Start" ends it and begins again at step 1.
    click(m_tutorial->Command1);
    QCOMPARE(m_tutorial->m_Step, 1);
    verifyPage("Step 1", StepTexts[0], "Next", true, true);
    verifyTicks({1});
}

void TestTutorial::exitUnloadsTutorialThenUnhooks()
{
    trigger(m_window.get(), "mnuhelptut");
    QVERIFY(QTest::qWaitForWindowExposed(m_tutorial));
    click(m_tutorial->Command1);

    trigger(m_window.get(), "mnufileexit");
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_tutorial.isNull());
    QVERIFY(!MHookMe2::isHooked(m_window.get()));
    // Without a tutorial, the Help command has nothing to show and does no harm.
    trigger(m_window.get(), "mnuhelptut");
    m_window->move(m_window->pos() + QPoint(5, 5));
}

void TestTutorial::exitAnsweredNoKeepsTheTutorial()
{
    m_window->session().enterNames({"A", "B", "C"});
    pickFirstGivers(m_window.get(), 1);
    m_desktop->expect({"Please Confirm", "You have results which have not been saved or printed. Exit anyway?",
                       Desktop::Icon::Exclamation, Desktop::Buttons::YesNo},
                      Desktop::Answer::No);
    trigger(m_window.get(), "mnufileexit");
    QVERIFY(m_window->isVisible());
    QVERIFY(m_tutorial);
    QVERIFY(MHookMe2::isHooked(m_window.get()));
    QVERIFY(MHookMe2::isHooked(m_tutorial));

    trigger(m_window.get(), "mnuhelptut");
    QVERIFY(QTest::qWaitForWindowExposed(m_tutorial));
    QCOMPARE(m_tutorial->frameGeometry().topLeft(), dockedPlace());
    verifyPage("Welcome!", WelcomeText, "Start", false, true);
}

void TestTutorial::otherWindowsGetNothingFromTheSink()
{
    // The main window serves only itself and its tutorial; any other window hooked to it is answered with 0 and
    // never reaches its own handling.
    QWidget stranger;
    MHookMe2::HookWindow(&stranger, m_window.get());
    QEvent show(QEvent::Show);
    QCOMPARE(MHookMe2::HookWindowProc(&stranger, &show), qintptr(0));
    QVERIFY(MHookMe2::isHooked(&stranger));
    MHookMe2::UnhookWindow(&stranger);
}

QTEST_MAIN(TestTutorial)
#include "tst_tutorial.moc"
