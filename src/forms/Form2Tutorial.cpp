// The main window's side of the tutorial: both windows hooked with the main window as their sink, the tutorial kept
// docked at the main window's right edge, and the tutorial opened, hidden and unloaded.

#include "Form2.h"

#include "Form4.h"
#include "hook/MHookMe2.h"
#include "hook/NativeHook.h"
#include "hook/WindowMovingEvent.h"
#include "hook/WindowRect.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>

void Form2::hookMainWindow()
{
    MHookMe2::HookWindow(this, this);
}

void Form2::loadTutorial()
{
    m_Sub = new Form4(this);
    connect(m_Sub, &Form4::Hide, this, &Form2::m_Sub_Hide);
    MHookMe2::HookWindow(m_Sub, this);
}

void Form2::unloadTutorial()
{
    if (m_Sub == nullptr)
        return;
    MHookMe2::UnhookWindow(m_Sub);
    m_Sub->close();
    delete m_Sub;
    m_Sub = nullptr;
}

void Form2::unhookMainWindow()
{
    MHookMe2::UnhookWindow(this);
}

void Form2::mnuhelptut_Click()
{
    if (m_Sub == nullptr)
        return;
    // The step, the timer and the rectangles stay as they are: only "Start" begins the walk again.
    m_Sub->Text1->setPlainText(Form4::welcomeText());
    m_Sub->Label1->setText(QStringLiteral("Welcome!"));
    m_Sub->Command1->setText(QStringLiteral("Start"));
    m_Sub->Command2->hide();
    m_Sub->Command3->show();
    m_Sub->show();
    m_Sub->raise();
    m_Sub->activateWindow();
    // Enter and Space go to "Start", whichever button had the focus when the tutorial was last closed.
    m_Sub->Command1->setFocus();
}

void Form2::m_Sub_Hide()
{
    if (m_Sub == nullptr)
        return;
    // A closing tutorial that had the keyboard hands it to the main window: left to the window system, the focus
    // may go nowhere, and the main window's access keys would wait for a click.
    const bool hadFocus = QApplication::activeWindow() == m_Sub;
    m_Sub->hide();
    if (hadFocus)
        activateWindow();
}

qintptr Form2::WindowProc(QWidget* hWnd, QEvent* event)
{
    if (hWnd == this) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange: // minimised, restored
        case QEvent::Show:              // the first showing, and coming back from the task bar
            if (m_Sub != nullptr)
                dockTutorial();
            break;
        default:
            break;
        }
        return MHookMe2::CallOldWindowProc(hWnd, event);
    }

    // Any other window can only be the tutorial; without one, the hook on that window has outlived it.
    if (m_Sub == nullptr)
        throw std::logic_error("an event for the tutorial after it was unloaded");
    if (hWnd != m_Sub)
        return 0;

    // Where the window system asks before it moves a dragged window, the drag is refused outright: the tutorial is
    // offered its docked place instead, so it never leaves the main window's edge.
    if (event->type() == WindowMovingEvent::type()) {
        if (!m_SubRect.isNull())
            static_cast<WindowMovingEvent*>(event)->setFrame(m_SubRect);
        return 1;
    }

    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
        const qintptr result = MHookMe2::CallOldWindowProc(hWnd, event);
        keepLookingActive(event->type() == QEvent::WindowActivate);
        // A window manager that adds the title bar only after the window has opened (openbox) leaves the first
        // showing a title bar's height too high, and tells no move; by activation the frame is known.
        if (event->type() == QEvent::WindowActivate && WindowRect::get(m_Sub).topLeft() != m_SubRect.topLeft())
            dockTutorial();
        return result;
    }
    case QEvent::Show: {
        // Where the window system settles the main window's frame without telling it (its first showing, on some
        // platforms), the place found at the last notice may be out of date: the tutorial docks afresh as it opens.
        const qintptr result = MHookMe2::CallOldWindowProc(hWnd, event);
        dockTutorial();
        // A window manager that frames the tutorial only after it has opened (openbox keeps the client where it was
        // put and adds the title bar above it) tells of the frame late and sends no move: look again once the frame
        // has had time to arrive. Where the window manager put it counts then, not where Qt believes it is: a
        // tutorial shown again after it was closed can be framed about a client Qt placed without its frame, and
        // Qt then takes the client's place for the frame's.
        for (const int delay : {100, 400, 1000}) {
            QTimer::singleShot(delay, this, [this] {
                if (m_Sub != nullptr && m_Sub->isVisible() && WindowRect::settled(m_Sub).topLeft() != dockedPlace())
                    dockTutorial();
            });
        }
        return result;
    }
    case QEvent::Move: {
        const qintptr result = MHookMe2::CallOldWindowProc(hWnd, event);
        // The window system moves a dragged window without asking first, so the drag is undone once it has
        // happened: a tutorial found anywhere but where docking put it goes straight back.
        if (!m_SubRect.isNull() && WindowRect::get(m_Sub).topLeft() != m_SubRect.topLeft())
            WindowRect::move(m_Sub, m_SubRect.topLeft());
        return result;
    }
    default:
        return MHookMe2::CallOldWindowProc(hWnd, event);
    }
}

QPoint Form2::dockedPlace()
{
    const QRect main = WindowRect::get(this);
    return {main.x() + main.width(), main.y()};
}

void Form2::dockTutorial()
{
    // In device pixels throughout: in logical ones a scaled display rounds the frames apart.
    m_MainRect = WindowRect::get(this);
    m_SubRect = WindowRect::get(m_Sub);
    const QPoint docked(m_MainRect.x() + m_MainRect.width(), m_MainRect.y());
    // Moving the tutorial sends its own move event back through the hook, possibly before move() returns; it must
    // find the place the tutorial is going to, or it would take the move for a drag and undo it. The window
    // manager may carry the move out later, so the docked place is recorded rather than read back.
    m_SubRect.moveTopLeft(docked);
    WindowRect::move(m_Sub, docked);
}

void Form2::keepLookingActive(bool tutorialActive)
{
    // The two windows read as one: the main window's title bar stays active where the program may draw it so (on
    // Windows; elsewhere the window manager alone draws title bars), and its contents keep their active colours.
    NativeHook::keepCaptionActive(this, tutorialActive);
    QPalette palette;
    if (tutorialActive) {
        palette = QApplication::palette(this);
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto colorRole = QPalette::ColorRole(role);
            palette.setBrush(QPalette::Inactive, colorRole, palette.brush(QPalette::Active, colorRole));
        }
    }
    setPalette(palette);
}
