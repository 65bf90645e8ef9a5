/*
 * Drives a tutorial window that pages through a welcome page and five steps, flashing frames owned
 * by the main window around the controls each step describes. m_Step holds the page. Command1
 * moves forward and relabels itself Start, Next, Finish or Close, Command2 moves back, and
 * Command3 leaves. ShowStep starts Timer1, whose ticks toggle the frames that flashingOn lists for
 * the current page, and every page change first hides all five frames through hideAllRectangles.
 * Leaving, by Close or the close box, only emits Hide for the owner to act on.
 */
#include "Form4.h"

#include "FocusMark.h"
#include "Form2.h"
#include "Twips.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace
{

const char* const WelcomeText =
    "The Tinselpick interactive tutorial will guide you step-by-step through using the program to make "
    "your group gift exchange process easy and fun. Feel free to perform each step as you read "
    "it.\r\n\r\nWhen you are ready to continue, click \"Start\".";

// The text of each step, 1 to 5.
const char* const StepTexts[] = {
    "First, add the names of all participants who will be exchanging gifts. Do this by clicking the "
    "\"Add Names\" button indicated by the red flashing rectangle. On the dialog that appears, enter "
    "each name individually in the space provided and click \"Add\" or import the names from a text file "
    "which contains each name on a separate line. You can import the file \"samplenames.txt\" from the "
    "program's intalled folder for testing purposes.\r\n\r\nIf at any time you wish to remove or edit "
    "someone's name in the participant list you can right-click their name in either the giver or "
    "recipient pool and select a command from the menu that appears. If you remove a name and that "
    "person has already picked a name or has been picked as a recipient, their respective "
    "giver/recipient will be returned to the appropriate pool. If you edit a name, any changes will be "
    "applied to the name as it appears in the results as well.",
    "Now it's time for the participants to start picking names. Select a participant's name from the "
    "\"Giver pool\" (indicated by the large red flashing rectangle) and click \"Pick\" (small red "
    "flashing rectangle). A dialog will open allowing that person to \"pick a name from the hat\". When "
    "finished, that peron's name will be removed from the giver pool and will be recorded in the results "
    "along with their chosen recipient, whose name will be removed from the recipient pool.",
    "If you'd just like to have all names automatically picked for you, click the \"Auto Pick All\" "
    "button.",
    "Once all names have been picked. You can print the results or save them to a text file using one of "
    "the buttons beneath the results window.",
    "This completes the tutorial.\r\n\r\nThanks and have fun using the program.",
};

// The rectangles that flash on each step, 0 to 5.
QList<int> flashingOn(int step)
{
    // Step 2 flashes two frames at once, matching the large and small rectangles its text
    // mentions; pages 0 and 5 flash none, so the timer can run on them with no visible effect.
    switch (step) {
    case 1:
        return {1};
    case 2:
        return {2, 3};
    case 3:
        return {4};
    case 4:
        return {5};
    default:
        return {};
    }
}

// Creates a push button on parent with the given object name and geometry; the parent takes
// ownership of it.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

} // namespace

// The controls sit at fixed positions given in the units that tw converts, and tw is derived from
// the window's font; Start is the default button.
Form4::Form4(Form2* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_owner(owner)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Interactive Tutorial"));
    const Twips tw = Twips::forFont(font());
    setFixedSize(tw.size(2715, 4350));

    Label1 = new QLabel(QStringLiteral("Welcome!"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(tw.rect(120, 90, 2505, 225));
    Label1->setTextFormat(Qt::PlainText);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(tw.rect(90, 390, 2535, 3435));
    Text1->setReadOnly(true);
    Text1->setTabChangesFocus(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setAccessibleName(QStringLiteral("Tutorial text"));

    Command3 = button(this, "Command3", QStringLiteral("Close"), tw.rect(90, 3930, 765, 345));
    Command2 = button(this, "Command2", QStringLiteral("Back"), tw.rect(990, 3930, 795, 345));
    // The welcome page has nothing to go back to; Command1_Click shows Back from step 1 on.
    Command2->hide();
    Command1 = button(this, "Command1", QStringLiteral("Start"), tw.rect(1830, 3930, 795, 345));
    Command1->setDefault(true);

    // Each tick toggles the current step's frames, so at 500 ms a frame shows for half a second,
    // then hides for half a second.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);

    // Tab goes Start, Back, text, Close; Back is skipped while it is hidden.
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Text1);
    setTabOrder(Text1, Command3);
    // The default button "Start" looks the same whether it has the focus or not; the mark tells them apart.
    FocusMark::attachAll(this);

    connect(Command1, &QPushButton::clicked, this, &Form4::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form4::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form4::Command3_Click);
    connect(Timer1, &QTimer::timeout, this, &Form4::Timer1_Timer);
}

Form4::~Form4() = default;

QString Form4::welcomeText()
{
    return QString::fromUtf8(WelcomeText);
}

void Form4::hideAllRectangles()
{
    // Frames 1 to 5 are all the frames flashingOn can name, so this leaves none showing, whatever
    // the page.
    for (int index = 1; index <= 5; ++index)
        m_owner->Shape1(index)->hide();
}

void Form4::ShowStep()
{
    // start() restarts a running timer, so each page's first toggle comes a full interval after
    // the page appears. Pages outside 1 to 5, such as the welcome page 0, keep the text they
    // already have.
    Timer1->start();
    if (m_Step >= 1 && m_Step <= 5)
        Text1->setPlainText(QString::fromUtf8(StepTexts[m_Step - 1]));
}

void Form4::Timer1_Timer()
{
    // Every step starts with all rectangles hidden, so the rectangles of one step stay in step with each other.
    for (const int index : flashingOn(m_Step)) {
        QFrame* shape = m_owner->Shape1(index);
        // isHidden reflects the frame's own hidden flag, so each tick inverts it: hidden becomes
        // shown and shown becomes hidden.
        shape->setVisible(shape->isHidden());
    }
}

void Form4::Command1_Click()
{
    // Frames left showing by the page being left are cleared first, and this also happens when the
    // click is Close.
    hideAllRectangles();
    const QString caption = Command1->text();
    // The caption, not m_Step, tells which command this is; Close is set only on reaching step 5.
    if (caption == QLatin1String("Close")) {
        emit Hide();
        return;
    }
    // Start resets m_Step to 0 whatever it held, so the first click always shows step 1.
    if (caption == QLatin1String("Start"))
        m_Step = 0;
    ++m_Step;
    ShowStep();
    if (m_Step > 0)
        Command2->show();
    // Trace: on step 3, Next gives m_Step 4 and the caption Finish. Finish gives 5 and the caption
    // Close, and hides Command3 because Close now sits on Command1.
    if (m_Step == 4) {
        Command1->setText(QStringLiteral("Finish"));
    } else if (m_Step == 5) {
        Command1->setText(QStringLiteral("Close"));
        Command3->hide();
    } else {
        Command1->setText(QStringLiteral("Next"));
    }
    // Step 5 is the closing page and gets its own heading; steps 1 to 4 read, for example, "Step
    // 3".
    Label1->setText(m_Step == 5 ? QStringLiteral("Congratulations!") : QStringLiteral("Step %1").arg(m_Step));
}

void Form4::Command2_Click()
{
    // Back is hidden on the welcome page, so using the buttons alone keeps m_Step at 0 or above.
    --m_Step;
    hideAllRectangles();
    if (m_Step != 0) {
        // Going back to step 4 offers "Next", not "Finish".
        Command1->setText(QStringLiteral("Next"));
        ShowStep();
        if (m_Step > 0)
            Command2->show();
        Label1->setText(QStringLiteral("Step %1").arg(m_Step));
        // Coming back from step 5 restores the Close button that step 5 hid.
        if (m_Step < 5)
            Command3->show();
    } else {
        // The timer goes on running; on the welcome page it has nothing to flash.
        Text1->setPlainText(welcomeText());
        Label1->setText(QStringLiteral("Welcome!"));
        Command1->setText(QStringLiteral("Start"));
        Command2->hide();
    }
}

// The flashing stops before the hide, so no frame is left showing on the main window.
void Form4::Command3_Click()
{
    Timer1->stop();
    hideAllRectangles();
    emit Hide();
}

void Form4::closeEvent(QCloseEvent* event)
{
    // Only the window system's close (the close box, the window menu, Alt+F4) comes spontaneously; the program's
    // own close at shutdown does not and is let through.
    if (!event->spontaneous()) {
        event->accept();
        return;
    }
    // Ignoring the event keeps the window alive. The timer is stopped and the frames hidden so
    // nothing flashes while the window is hidden.
    event->ignore();
    emit Hide();
    Timer1->stop();
    hideAllRectangles();
}

void Form4::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the focused button, or else the forward button, as in a dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // focusWidget is null or a non-button, such as the text box, in either of which cases
        // Command1 is clicked.
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        (focused != nullptr ? focused : Command1)->click();
        // The event is consumed here so it does not go on to the parent window.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
