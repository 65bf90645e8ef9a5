/*
 * Tests the pick dialog that the main window's "mnufilepick" command opens. Each test fills the
 * window's session with names and scripts the desktop's expected messages and queued random
 * values. It then calls pickWith, which registers a step to run inside the modal dialog and then
 * triggers the command, so checks made after pickWith see what the dialog left behind. The
 * animation is stepped by calling Timer1_Timer directly, so frames and colours are checked tick by
 * tick. init builds a fresh desktop and window for every test, and cleanup checks the desktop's
 * script before destroying the window and then the desktop.
 */
#include "ScriptedDesktop.h"
#include "TestHelpers.h"
#include "forms/Form1.h"
#include "forms/Form2.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace
{

// The refusal shown when picking is tried with too few names; the test answers Ok and then checks
// that no modal widget is left.
const Desktop::Message NotEnoughNames{"Not Enough Names", "Please add at least 3 names before picking names.",
                                      Desktop::Icon::Exclamation, Desktop::Buttons::Ok};

// Widgets are looked up by object name, so the tests reach the dialog's labels and button without
// accessors; findChild gives nullptr for a name it does not find.
QLabel* label(Form1* dialog, const char* name)
{
    return dialog->findChild<QLabel*>(name);
}

QPushButton* button(Form1* dialog)
{
    // "Command2" is the button whose caption switches from "Pick" to "Done".
    return dialog->findChild<QPushButton*>("Command2");
}

QColor textColour(QLabel* label)
{
    // The animation colours the drawn name through the WindowText role, so this is the colour the
    // tick table compares.
    return label->palette().color(QPalette::WindowText);
}

} // namespace

class TestPickDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pickOpensForTheSelectedGiver();
    void pickNeedsThreeNamesOnlyWithoutResults();
    void closingBeforePickDrawsNothing_data();
    void closingBeforePickDrawsNothing();
    void animationTickByTick();
    void doneDuringTheAnimation();
    void enterTwicePicksThenCloses();
    void giverWithNobodyToDraw();

private:
    // Opens the pick dialog through the main window's command and runs `step` on it.
    void pickWith(std::function<void(Form1*)> step)
    {
        // The step is registered before the command fires, so it is in place when the dialog opens
        // and has run by the time trigger returns.
        whenModal<Form1>(std::move(step));
        trigger(m_window.get(), "mnufilepick");
    }

    // Created before the window in init and reset after it in cleanup, so the desktop exists for
    // the window's whole lifetime.
    std::unique_ptr<ScriptedDesktop> m_desktop;
    std::unique_ptr<Form2> m_window;
    // Tests read and change the names through the window's own session, the same one the dialog's
    // draws show up in.
    Session& session() { return m_window->session(); }
};

void TestPickDialog::init()
{
    m_desktop = std::make_unique<ScriptedDesktop>();
    m_window = std::make_unique<Form2>();
    m_window->show();
}

void TestPickDialog::cleanup()
{
    // Checked while the window still exists, so an expectation that was never answered fails this
    // test.
    VERIFY_SCRIPT_DONE(*m_desktop);
    m_window.reset();
    m_desktop.reset();
}

void TestPickDialog::pickOpensForTheSelectedGiver()
{
    session().enterNames({"Ann", "Bob", "Cid"});
    QString giver;
    pickWith([&giver](Form1* dialog) {
        // The text is copied into the captured string so the check after pickWith can see which
        // giver the dialog showed.
        giver = label(dialog, "Label2")->text();
        QCOMPARE(dialog->windowTitle(), QString("Pick a Name!"));
        QCOMPARE(label(dialog, "Label3")->text(), QString("is now picking a name from the hat."));
        QVERIFY(label(dialog, "Label1")->isHidden());
        QVERIFY(!label(dialog, "Label4")->isHidden());
        QCOMPARE(button(dialog)->text(), QString("Pick"));
        // Before Pick is pressed the animation sits at frame 1, with the name label hidden and the
        // "Label4" link shown.
        QCOMPARE(dialog->frame(), 1);
    });
    // The first dialog opens for the first name entered, matching selected giver index 0.
    QCOMPARE(giver, QString("Ann"));
    QCOMPARE(session().selectedGiver(), 0);

    // Selecting index 2 makes the next dialog open for the third name, Cid.
    session().selectGiver(2);
    pickWith([&giver](Form1* dialog) { giver = label(dialog, "Label2")->text(); });
    QCOMPARE(giver, QString("Cid"));
}

void TestPickDialog::pickNeedsThreeNamesOnlyWithoutResults()
{
    session().enterNames({"Ann", "Bob"});
    m_desktop->expect(NotEnoughNames, Desktop::Answer::Ok);
    trigger(m_window.get(), "mnufilepick");
    // With only two names and no results, the refusal leaves nothing modal open.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    // Four names, two drawn: two givers left and results present, so the dialog opens.
    session().emptyPools();
    session().enterNames({"Ann", "Bob", "Cid", "Dee"});
    // One queued value for each of the two draws that pickFirstGivers makes.
    m_desktop->queueRandom({0.0, 0.0});
    pickFirstGivers(m_window.get(), 2);
    QCOMPARE(session().givers().size(), 2);
    bool opened = false;
    // The flag proves the step ran, so the dialog opened although only two givers remain.
    pickWith([&opened](Form1*) { opened = true; });
    QVERIFY(opened);
}

void TestPickDialog::closingBeforePickDrawsNothing_data()
{
    QTest::addColumn<bool>("viaLink");
    // The two ways of leaving before Pick: clicking the "Label4" link, or closing the window.
    QTest::newRow("Cancel link") << true;
    QTest::newRow("close button") << false;
}

void TestPickDialog::closingBeforePickDrawsNothing()
{
    QFETCH(bool, viaLink);
    session().enterNames({"Ann", "Bob", "Cid"});
    pickWith([viaLink](Form1* dialog) {
        if (viaLink)
            QTest::mouseClick(label(dialog, "Label4"), Qt::LeftButton);
        else
            dialog->close();
        QVERIFY(!dialog->isVisible());
    });
    // Leaving before Pick draws nothing: both pools keep all three names and no result is added.
    QCOMPARE(session().givers(), QStringList({"Ann", "Bob", "Cid"}));
    QCOMPARE(session().recipients(), QStringList({"Ann", "Bob", "Cid"}));
    QVERIFY(session().results().isEmpty());
}

void TestPickDialog::animationTickByTick()
{
    session().enterNames({"Ann", "Bob", "Cid"});
    // The one queued value decides Ann's draw, which the checks below expect to be Cid.
    m_desktop->queueRandom({0.75});
    pickWith([this](Form1* dialog) {
        auto* timer = dialog->findChild<QTimer*>("Timer1");
        // The timer stays idle until Pick is pressed.
        QVERIFY(!timer->isActive());
        QTest::mouseClick(button(dialog), Qt::LeftButton);

        // The draw is made before the first tick.
        QCOMPARE(session().results(), (QList<ResultPair>{{"Ann", "Cid"}}));
        // Label1 already holds the drawn name but stays hidden until frame 5.
        QCOMPARE(label(dialog, "Label1")->text(), QString("Cid"));
        QVERIFY(timer->isActive());
        // 100 ms per tick; the eleven ticks below run the whole animation.
        QCOMPARE(timer->interval(), 100);
        QCOMPARE(button(dialog)->text(), QString("Done"));
        QVERIFY(label(dialog, "Label4")->isHidden());
        QVERIFY(label(dialog, "Label1")->isHidden());

        // The colour the name keeps through frames 2 to 6; from frame 7 it deepens to red and then
        // to dark red at frame 10.
        const QColor pale(255, 224, 192);
        const struct {
            int frame;
            bool nameShown;
            QColor colour;
        } ticks[] = {
            {2, false, pale},
            {3, false, pale},
            {4, false, pale},
            {5, true, pale},
            {6, true, pale},
            {7, true, QColor(255, 192, 192)},
            {8, true, QColor(255, 128, 128)},
            {9, true, QColor(255, 0, 0)},
            {10, true, QColor(192, 0, 0)},
            {5, true, QColor(192, 0, 0)}, // the eleventh tick settles on the note
        };
        for (const auto& tick : ticks) {
            // Calling the slot makes one tick happen at once, independent of the timer's interval.
            dialog->Timer1_Timer();
            QCOMPARE(dialog->frame(), tick.frame);
            QCOMPARE(label(dialog, "Label1")->isVisible(), tick.nameShown);
            QCOMPARE(textColour(label(dialog, "Label1")), tick.colour);
            // Label3 switches to "has picked..." on the same tick that the name appears.
            QCOMPARE(label(dialog, "Label3")->text(),
                     tick.nameShown ? QString("has picked...") : QString("is now picking a name from the hat."));
        }
        QVERIFY(!timer->isActive());
        // After the eleventh tick the timer is stopped and FrameCount is back at 1, while frame()
        // reports 5.
        QCOMPARE(dialog->FrameCount, 1);
        QCOMPARE(label(dialog, "Label1")->text(), session().results().constLast().recipient);

        // The button now reads "Done", so this click closes the dialog.
        QTest::mouseClick(button(dialog), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    });
    // Ann has given and Cid has been drawn, so each leaves its own pool.
    QCOMPARE(session().givers(), QStringList({"Bob", "Cid"}));
    QCOMPARE(session().recipients(), QStringList({"Ann", "Bob"}));
}

void TestPickDialog::doneDuringTheAnimation()
{
    session().enterNames({"Ann", "Bob", "Cid", "Dee"});
    // QPointer becomes null when the timer is destroyed, so it can still be checked after the
    // dialog is gone.
    QPointer<QTimer> timer;
    pickWith([&timer](Form1* dialog) {
        QTest::mouseClick(button(dialog), Qt::LeftButton);
        // Two ticks leave the animation at frame 3, part-way through, before Done is clicked.
        dialog->Timer1_Timer();
        dialog->Timer1_Timer();
        timer = dialog->findChild<QTimer*>("Timer1");
        QTest::mouseClick(button(dialog), Qt::LeftButton);
        // Done closes the dialog and stops the timer even in mid-animation; the draw made at Pick
        // stays counted.
        QVERIFY(!dialog->isVisible());
        QVERIFY(!timer->isActive());
    });
    QCOMPARE(session().results().size(), 1);
    QVERIFY(!timer); // the dialog and its timer are gone

    // The next dialog starts afresh and plays the whole animation.
    pickWith([](Form1* dialog) {
        // A new dialog starts again at frame 1 with its first caption, so nothing carries over
        // from the interrupted animation.
        QCOMPARE(dialog->frame(), 1);
        QCOMPARE(label(dialog, "Label3")->text(), QString("is now picking a name from the hat."));
        QTest::mouseClick(button(dialog), Qt::LeftButton);
        // Ticks 2 to 5 reach the frame at which the name is shown.
        for (int tick = 2; tick <= 5; ++tick)
            dialog->Timer1_Timer();
        QCOMPARE(dialog->frame(), 5);
        QVERIFY(label(dialog, "Label1")->isVisible());
    });
    QCOMPARE(session().results().size(), 2);
}

void TestPickDialog::enterTwicePicksThenCloses()
{
    session().enterNames({"Ann", "Bob", "Cid"});
    pickWith([](Form1* dialog) {
        // Return acts on the dialog's button: the first press picks and relabels it "Done", and
        // the second closes the dialog.
        QTest::keyClick(dialog, Qt::Key_Return);
        QCOMPARE(button(dialog)->text(), QString("Done"));
        QTest::keyClick(dialog, Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
    });
    QCOMPARE(session().results().size(), 1);
}

void TestPickDialog::giverWithNobodyToDraw()
{
    // Ann drew Bob, Bob drew Cid and Cid drew Ann: Dee is left with only Dee.
    session().enterNames({"Ann", "Bob", "Cid", "Dee"});
    m_desktop->queueRandom({0.0, 0.0, 0.0});
    // The three queued zeros give the chain described above, which leaves Dee with only Dee to
    // draw.
    pickFirstGivers(m_window.get(), 3);
    m_desktop->expect({"Alert",
                       "Nobody left in the hat can be drawn by Dee. Return some results to the pools to let Dee pick "
                       "again.",
                       Desktop::Icon::Exclamation, Desktop::Buttons::Ok},
                      Desktop::Answer::Ok);
    // Pick for Dee brings up the alert and closes the dialog without a draw.
    pickWith([](Form1* dialog) {
        QTest::mouseClick(button(dialog), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    });
    // The refused pick changes nothing: both pools hold only Dee and the three results remain.
    QCOMPARE(session().givers(), QStringList({"Dee"}));
    QCOMPARE(session().recipients(), QStringList({"Dee"}));
    QCOMPARE(session().results().size(), 3);
    QVERIFY(m_window->picked.isEmpty());
}

QTEST_MAIN(TestPickDialog)
#include "tst_pickdialog.moc"
