/*
 * Builds and runs the main window, which shows the giver and recipient pools, the results table,
 * the buttons, the tutorial's red frames, a two-panel status bar and the menus. Every button
 * triggers a menu action, and updateCommands re-derives every enabled state from m_session
 * whenever one of the session's three models or selection models changes, so the views, the
 * commands and the session share one set of state. Form_Load runs the start-up steps and
 * closeEvent runs the shutdown through mayLeave and Form_Unload. pick is called by the "Pick a
 * Name!" dialog: it draws for the selected giver and, where exclusions exist, checks for a
 * complete draw first.
 */
#include "Form2.h"

#include "CaptionFrame.h"
#include "FocusMark.h"
#include "FocusReturn.h"
#include "Form1.h"
#include "Form3.h"
#include "Form5.h"
#include "FrmAbt.h"
#include "FrmExcl.h"
#include "FrmPeople.h"
#include "LongTask.h"
#include "MenuAccessKeys.h"
#include "PlainText.h"
#include "PointerWatch.h"
#include "StatusPanel.h"
#include "Twips.h"
#include "assets/Assets.h"
#include "files/Module2.h"
#include "files/ResultsFormat.h"
#include "files/TextFiles.h"
#include "platform/Desktop.h"
#include "platform/FileSizeLimit.h"
#include "platform/ProgramFolder.h"
#include "recovery/RecoveryKeeper.h"
#include "session/HatCountModel.h"
#include "shell/MailLink.h"
#include "shell/Maker.h"
#include "shell/Module1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeView>

#include <optional>

namespace
{

// This is the gift panel's normal text, and StatusBar1_PanelClick compares against the gift
// panel's current text, so a click on the notice panel, whose text differs, does nothing.
const QString GiftIdeasText = QStringLiteral("Click here for great gift ideas!");
const QString NoticeText = QStringLiteral("Happy gift giving!");

// Shows the hourglass over the whole screen for as long as it lives.
class WaitCursor
{
public:
    // The override cursor is a stack, so each constructor's push is matched by exactly one pop in
    // the destructor, and nested WaitCursors unwind in order.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Copying is deleted because a copy would pop the cursor stack a second time when it is
    // destroyed.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Hands back the same pointer with its own type, so a widget can be created, named, placed and
// stored in a single expression.
template <typename Widget> Widget* placed(Widget* widget, const char* name, const QRect& geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

// Pool lists allow one selected name at a time and no editing in place; names change only through
// the Edit commands.
QListView* poolView(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* view = placed(new QListView(parent), name, geometry);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Uniform rows let a pool of tens of thousands of names lay out at once.
    view->setUniformItemSizes(true);
    showPlainToolTips(view);
    return view;
}

} // namespace

// buildWindow must run before buildMenus and wireCommands, because wireCommands links the buttons
// made in the first to the actions made in the second, and updateCommands needs both.
// setFixedSize(sizeHint()) comes last so that the menu bar and the status bar count toward the
// size.
Form2::Form2(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    loadAssets();
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Tinselpick"));
    setWindowIcon(QIcon(QStringLiteral(":/art/tinselpick.svg")));
    buildWindow();
    buildMenus();
    wireCommands();
    wireListEvents();
    updateCommands();
    setFixedSize(sizeHint());
    // FocusReturn is parented to this window, so Qt deletes it with the window; the pointer is not
    // kept.
    new FocusReturn(this);
}

Form2::~Form2()
{
    // Hooks must not outlive their sink: a window destroyed without its unload still ends them first.
    unloadTutorial();
    unhookMainWindow();
}

// Every geometry below goes through tw, which is built from the window's font, so the whole layout
// is given in one unit and scales with that font.
void Form2::buildWindow()
{
    const Twips tw = Twips::forFont(font());
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    Frame2 = placed(new CaptionFrame(QStringLiteral("Participants:"), client), "Frame2", tw.rect(90, 60, 2925, 3885));
    Label2 = placed(new QLabel(QStringLiteral("Giver pool:"), Frame2), "Label2", tw.rect(150, 240, 1575, 195));
    Combo1 = poolView(Frame2, "Combo1", tw.rect(150, 480, 2595, 1230));
    Combo1->setAccessibleName(QStringLiteral("Giver pool"));
    // The views use the session's own selection models, so m_session.selectedGiver() and the other
    // selection queries read exactly what the user has selected in the lists.
    Combo1->setModel(m_session.giverModel());
    Combo1->setSelectionModel(m_session.giverSelection());
    Label1 = placed(new QLabel(QStringLiteral("Recipient pool:"), Frame2), "Label1", tw.rect(150, 1770, 1665, 195));
    List2 = poolView(Frame2, "List2", tw.rect(150, 2010, 2625, 1230));
    List2->setAccessibleName(QStringLiteral("Recipient pool"));
    List2->setModel(m_session.recipientModel());
    List2->setSelectionModel(m_session.recipientSelection());
    Command1 = placed(new QPushButton(QStringLiteral("Add Names"), Frame2), "Command1", tw.rect(150, 3330, 2625, 405));
    Command1->setToolTip(QStringLiteral("Add participant names"));

    Frame3 = placed(new CaptionFrame(QStringLiteral("Pick Names:"), client), "Frame3", tw.rect(120, 3990, 2895, 1245));
    Command2 = placed(new QPushButton(QStringLiteral("Pick"), Frame3), "Command2", tw.rect(150, 240, 1155, 405));
    Command2->setToolTip(QStringLiteral("Pick a recipient for the name selected in the giver pool"));
    Command2->setDefault(true);
    Command3 =
        placed(new QPushButton(QStringLiteral("Auto Pick All"), Frame3), "Command3", tw.rect(1380, 240, 1365, 405));
    Command3->setToolTip(QStringLiteral("Automatically pick  recipients for all names in giver pool"));
    Command7 = placed(new QPushButton(QStringLiteral("Clear All and Start New Session"), Frame3), "Command7",
                      tw.rect(150, 720, 2595, 405));
    Command7->setToolTip(QStringLiteral("Click to clear all names from pools and results"));

    Frame1 = placed(new CaptionFrame(QStringLiteral("Results:"), client), "Frame1", tw.rect(3120, 60, 3165, 5175));
    ListView1 = placed(new QTreeView(Frame1), "ListView1", tw.rect(120, 240, 2895, 4305));
    ListView1->setAccessibleName(QStringLiteral("Results"));
    showPlainToolTips(ListView1);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setModel(m_session.resultsModel());
    ListView1->setSelectionModel(m_session.resultsSelection());
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionResizeMode(QHeaderView::Interactive);
    ListView1->setColumnWidth(0, tw(1440));
    ListView1->setColumnWidth(1, tw(1440));
    // The two columns are a few pixels wider than the list inside its border. With rows that earns a scroll bar;
    // an empty list has nothing to scroll to and shows none, as a list view in report mode does.
    const auto scrollOnlyWithRows = [this] {
        ListView1->setHorizontalScrollBarPolicy(m_session.resultsModel()->rowCount() == 0 ? Qt::ScrollBarAlwaysOff
                                                                                          : Qt::ScrollBarAsNeeded);
    };
    // The policy is re-applied on every change in row count and once right away, so an empty table
    // starts out with no scroll bar.
    connect(m_session.resultsModel(), &QAbstractItemModel::rowsInserted, this, scrollOnlyWithRows);
    connect(m_session.resultsModel(), &QAbstractItemModel::rowsRemoved, this, scrollOnlyWithRows);
    connect(m_session.resultsModel(), &QAbstractItemModel::modelReset, this, scrollOnlyWithRows);
    scrollOnlyWithRows();
    CmdSave = placed(new QPushButton(QStringLiteral("Save to File"), Frame1), "CmdSave", tw.rect(120, 4650, 1425, 405));
    CmdSave->setToolTip(QStringLiteral("Save results to a text file"));
    Command5 = placed(new QPushButton(QStringLiteral("Print"), Frame1), "Command5", tw.rect(1590, 4650, 1425, 405));
    Command5->setToolTip(QStringLiteral("Print the results"));

    // The draw's candidate list stays in the session alone: a list in the window, even an unseen one, would still be
    // read out by a screen reader, and it holds the names the giver could draw.
    m_hatCount = new HatCountModel(m_session.recipientModel(), this);

    // Red frames the tutorial flashes around the controls it explains; transparent to the mouse.
    const struct {
        QWidget* container;
        QRect geometry;
    } shapes[] = {
        {Frame2, tw.rect(120, 3300, 2685, 465)}, {Frame2, tw.rect(120, 450, 2655, 1305)},
        {Frame3, tw.rect(120, 210, 1215, 465)},  {Frame3, tw.rect(1350, 210, 1425, 465)},
        {Frame1, tw.rect(90, 4620, 2955, 465)},
    };
    // The bound 5 matches the five entries of shapes; the frames are named Shape1_1 to Shape1_5
    // and stay hidden until the tutorial shows them.
    for (int i = 0; i < 5; ++i) {
        auto* shape = new QFrame(shapes[i].container);
        shape->setObjectName(QStringLiteral("Shape1_%1").arg(i + 1));
        shape->setGeometry(shapes[i].geometry);
        shape->setAttribute(Qt::WA_TransparentForMouseEvents);
        shape->setStyleSheet(QStringLiteral("QFrame { border: 5px solid #ff0000; background: transparent; }"));
        shape->hide();
        m_shapes[i] = shape;
    }

    // Tab moves in reading order: both pools, the three buttons of the left column, then the
    // results and their two buttons.
    QWidget::setTabOrder(Combo1, List2);
    QWidget::setTabOrder(List2, Command1);
    QWidget::setTabOrder(Command1, Command2);
    QWidget::setTabOrder(Command2, Command3);
    QWidget::setTabOrder(Command3, Command7);
    QWidget::setTabOrder(Command7, ListView1);
    QWidget::setTabOrder(ListView1, CmdSave);
    QWidget::setTabOrder(CmdSave, Command5);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    m_noticePanel = new StatusPanel(NoticeText, StatusBar1);
    m_noticePanel->setObjectName(QStringLiteral("StatusBar1Panel1"));
    m_giftPanel = new StatusPanel(GiftIdeasText, StatusBar1);
    m_giftPanel->setObjectName(QStringLiteral("StatusBar1Panel2"));
    m_giftPanel->setIcon(QIcon(QStringLiteral(":/art/gift.svg")));
    // Both panels are added with stretch 1, so they share the bar's width equally.
    StatusBar1->addWidget(m_noticePanel, 1);
    StatusBar1->addWidget(m_giftPanel, 1);
    StatusBar1->setFixedHeight(tw(285));
    setStatusBar(StatusBar1);
    // Both panels go to one handler, which is told which panel was clicked.
    connect(m_noticePanel, &StatusPanel::clicked, this, [this] { StatusBar1_PanelClick(m_noticePanel); });
    connect(m_giftPanel, &StatusPanel::clicked, this, [this] { StatusBar1_PanelClick(m_giftPanel); });
    // The pointer's x position is all the status bar handler needs, because the two panels sit
    // side by side.
    watchPointer(StatusBar1, [this](QPoint at) { StatusBar1_MouseMove(at.x()); });

    client->setFixedSize(tw.size(6360, 5310));
    // Called after every list and button above has been created, so that each of them is already
    // inside client when attachAll looks for them.
    FocusMark::attachAll(client);
}

void Form2::buildMenus()
{
    // A separator entry has a null slot, and it is never connected.
    struct Item {
        const char* name;
        const char* caption; // "-" for a separator
        void (Form2::*slot)();
    };
    const auto addMenu = [this](QMenu* menu, std::initializer_list<Item> items) {
        for (const Item& item : items) {
            QAction* action = nullptr;
            // A separator gets an object name too, so action() can find separators as well as
            // commands.
            if (qstrcmp(item.caption, "-") == 0) {
                action = menu->addSeparator();
            } else {
                action = menu->addAction(QString::fromUtf8(item.caption));
                connect(action, &QAction::triggered, this, item.slot);
            }
            action->setObjectName(QLatin1String(item.name));
        }
    };
    // The menu and its menu-bar action get the same object name, so either one can be looked up by
    // that name.
    const auto barMenu = [this](const char* name, const char* caption) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(caption));
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name));
        MenuAccessKeys::attach(menu);
        return menu;
    };

    addMenu(barMenu("mnfile", "&File"),
            {
                {"mnufileadd", "&Add names...", &Form2::mnufileadd_Click},
                {"mnufilepick", "&Pick name", &Form2::mnufilepick_Click},
                {"mnufileauto", "A&uto pick all names", &Form2::mnufileauto_Click},
                {"mnufilesep1", "-", nullptr},
                {"mnufilesave", "&Save results to file...", &Form2::mnufilesave_Click},
                {"mnufileprint", "&Print results", &Form2::mnufileprint_Click},
                {"mnufileslips", "Print s&lips...", &Form2::mnufileslips_Click},
                {"mnufileslipspdf", "Save slips as PDF &files...", &Form2::mnufileslipspdf_Click},
                // M, not E: Alt+F, E has always been Exit.
                {"mnufilemail", "E-&mail slips...", &Form2::mnufilemail_Click},
                {"mnufileslipsone", "One slip per s&heet", &Form2::mnufileslipsone_Click},
                {"mnufilesep3", "-", nullptr},
                {"mnueditclearpools", "&Clear all and start new session", &Form2::mnueditclearpools_Click},
                {"mnufilesep2", "-", nullptr},
                {"mnufileexit", "&Exit", &Form2::mnufileexit_Click},
            });
    addMenu(barMenu("mnuedit", "Edit"),
            {
                {"mnueditgivered", "Edit name selected in &giver pool...", &Form2::mnueditgivered_Click},
                {"mnueditreciped", "Edit name selected in &recipient pool...", &Form2::mnueditreciped_Click},
                {"mnueditgiverdel", "&Delete name selected in giver pool", &Form2::mnueditgiverdel_Click},
                {"mnueditrecipdel", "Delete &name selected in recipient pool", &Form2::mnueditrecipdel_Click},
                {"mnuedsep1", "-", nullptr},
                {"mnueditselback", "Return &selected result pair to pools", &Form2::mnueditselback_Click},
                {"mnueditallback", "Return &all results to pools", &Form2::mnueditallback_Click},
                {"mnuedsep2", "-", nullptr},
                {"mnueditexcl", "E&xclusions...", &Form2::mnueditexcl_Click},
                {"mnueditpeople", "&Participants...", &Form2::mnueditpeople_Click},
                {"mnueditdetails", "&Exchange details...", &Form2::mnueditdetails_Click},
            });
    // Where a Qt desktop's programs keep what the window shows, and Ctrl+H is their usual key for hiding things.
    addMenu(barMenu("mnuview", "&View"), {
                                             {"mnuviewhide", "&Hide recipients", &Form2::mnuviewhide_Click},
                                         });
    // These lookups only work once the items exist, so they follow the addMenu calls that create
    // them.
    action("mnuviewhide")->setCheckable(true);
    action("mnufileslipsone")->setCheckable(true);
    action("mnuviewhide")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    addMenu(barMenu("mnuhelp", "&Help"),
            {
                {"mnuhelptopics", "Help &topics", &Form2::mnuhelptopics_Click},
                {"mnuhelptut", "&Interactive tutorial", &Form2::mnuhelptut_Click},
                {"mnuhelpsep1", "-", nullptr},
                {"mnuhelpideas", "&Gift Ideas", &Form2::mnuhelpideas_Click},
                {"mnuhelptell", "&Tell friends about Tinselpick...", &Form2::mnuhelptell_Click},
                {"mnuhelpfb", "&Feedback", &Form2::mnuhelpfb_Click},
                {"mnuhelpabout", "&About...", &Form2::mnuhelpabout_Click},
            });

    // The two pop-up menus never appear on the menu bar.
    mnupools = new QMenu(this);
    mnupools->setObjectName(QStringLiteral("mnupools"));
    addMenu(mnupools, {
                          {"mnupoolsed", "Edit selected", &Form2::mnupoolsed_Click},
                          {"mnupoolsdel", "Delete selected", &Form2::mnupoolsdel_Click},
                      });
    // The default action is the one the pop-up menu treats as its main command: editing for the
    // pools, and returning the pair for the results.
    mnupools->setDefaultAction(action("mnupoolsed"));
    mnurespop = new QMenu(this);
    mnurespop->setObjectName(QStringLiteral("mnurespop"));
    addMenu(mnurespop, {
                           {"mnurespopret", "Return giver and recipient to pools", &Form2::mnurespopret_Click},
                           {"mnurespopretall", "Return all to pools", &Form2::mnurespopretall_Click},
                           {"mnurespopsep1", "-", nullptr},
                           {"mnurespopslipsave", "Save slip for this giver...", &Form2::mnurespopslipsave_Click},
                           {"mnurespopslipprint", "Print slip for this giver", &Form2::mnurespopslipprint_Click},
                           {"mnurespopmail", "E-mail slip to this giver", &Form2::mnurespopmail_Click},
                       });
    // Returning the pair is the results menu's default action.
    mnurespop->setDefaultAction(action("mnurespopret"));
}

// Searches every descendant by object name and returns the first match, or null if none has that
// name. Callers use the result without a null check, so every name they pass must be one that
// buildMenus creates.
QAction* Form2::action(const char* name) const
{
    return findChild<QAction*>(QLatin1String(name));
}

// Connects the buttons to their menu actions, then hooks the enabled states and the saved flag to
// changes in the session's models.
void Form2::wireCommands()
{
    // Every button runs a menu command and has no behaviour of its own.
    const std::pair<QPushButton*, const char*> buttons[] = {
        {Command1, "mnufileadd"},        {Command2, "mnufilepick"}, {Command3, "mnufileauto"},
        {Command7, "mnueditclearpools"}, {CmdSave, "mnufilesave"},  {Command5, "mnufileprint"},
    };
    // Clicking a button triggers the same action as its menu item, so the click and the menu
    // command run the same slot.
    for (const auto& [button, name] : buttons)
        connect(button, &QPushButton::clicked, action(name), &QAction::trigger);

    // The enabled states follow the session: every change of a list or a selection re-applies the table.
    const auto follow = [this](QAbstractItemModel* model, QItemSelectionModel* selection) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &Form2::updateCommands);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &Form2::updateCommands);
        connect(model, &QAbstractItemModel::modelReset, this, &Form2::updateCommands);
        connect(selection, &QItemSelectionModel::selectionChanged, this, &Form2::updateCommands);
    };
    follow(m_session.giverModel(), m_session.giverSelection());
    follow(m_session.recipientModel(), m_session.recipientSelection());
    follow(m_session.resultsModel(), m_session.resultsSelection());

    // Results changed after they were saved or printed are not kept anywhere: a new draw after a save must be asked
    // about at exit like any other.
    const auto resultsChanged = [this] {
        if (ResultsSaved && m_session.results() != m_resultsAtSave)
            ResultsSaved = false;
    };
    const QAbstractItemModel* results = m_session.resultsModel();
    connect(results, &QAbstractItemModel::rowsInserted, this, resultsChanged);
    connect(results, &QAbstractItemModel::rowsRemoved, this, resultsChanged);
    connect(results, &QAbstractItemModel::modelReset, this, resultsChanged);
    // dataChanged is watched as well, so a row whose contents change in place also counts as a
    // change.
    connect(results, &QAbstractItemModel::dataChanged, this, resultsChanged);
}

// Recomputes every state from scratch out of three counts and three selections, so the order of
// the signals that call it does not matter. Pick and Auto Pick need only a giver; a pick with no
// recipient left is refused later, by pick.
void Form2::updateCommands()
{
    const int givers = int(m_session.givers().size());
    const int recipients = int(m_session.recipients().size());
    const int results = int(m_session.results().size());
    const bool giverSelected = m_session.selectedGiver() >= 0;
    const bool recipientSelected = m_session.selectedRecipient() >= 0;
    const bool resultSelected = m_session.selectedResult() >= 0;

    Command2->setEnabled(givers != 0);
    action("mnufilepick")->setEnabled(givers != 0);
    action("mnufileauto")->setEnabled(givers != 0);
    Command3->setEnabled(givers != 0);
    CmdSave->setEnabled(results != 0);
    Command5->setEnabled(results != 0);
    action("mnueditallback")->setEnabled(results != 0);
    // Returning the selected pair needs both some results and a selected row; with 2 results and
    // none selected, only "Return all" is enabled.
    action("mnueditselback")->setEnabled(results != 0 && resultSelected);
    action("mnufileprint")->setEnabled(results != 0);
    action("mnufilesave")->setEnabled(results != 0);
    action("mnufileslips")->setEnabled(results != 0);
    action("mnufileslipspdf")->setEnabled(results != 0);
    action("mnufilemail")->setEnabled(results != 0);
    // The edit and delete commands for each pool need a selection in that pool and a non-empty
    // pool.
    action("mnueditgivered")->setEnabled(giverSelected && givers != 0);
    action("mnueditreciped")->setEnabled(recipientSelected && recipients != 0);
    action("mnueditrecipdel")->setEnabled(recipientSelected && recipients != 0);
    action("mnueditgiverdel")->setEnabled(giverSelected && givers != 0);
    // Clearing is offered while any of the three lists has a name in it.
    action("mnueditclearpools")->setEnabled(results != 0 || recipients != 0 || givers != 0);
    Command7->setEnabled(results != 0 || recipients != 0 || givers != 0);
}

// Sets up the window in a fixed order of steps, then centres it.
void Form2::Form_Load()
{
    keepRunningPastFileSizeLimit();
    listenForEndRequests();
    // Must come before showStartupScreen, which reads the "Show splash" setting under these names.
    configureSettings();
    restoreViewOptions();
    hookMainWindow();
    loadTutorial();
    showStartupScreen();
    startRecovery();
    // Centre on the screen the window will open on.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// Every setting of the main window lives under the maker's and the program's names.
void Form2::configureSettings()
{
    Settings.Company(QStringLiteral("Quillmere"));
    Settings.AppName(QStringLiteral("Tinselpick"));
}

// Closes every other top-level window that is visible; hidden ones are left as they are.
void Form2::unloadOtherWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible())
            window->close();
    }
}

// Asks up to three questions in turn: unsaved results, unsaved exclusions, unsaved details. The
// first answer other than Yes stops the exit, and empty lists never cause a question.
bool Form2::mayLeave()
{
    // A session with no results, or with results saved since they last changed, asks nothing here.
    if (!m_session.results().isEmpty() && !ResultsSaved) {
        const auto answer = Desktop::current().message(
            this, {QStringLiteral("Please Confirm"),
                   QStringLiteral("You have results which have not been saved or printed. Exit anyway?"),
                   Desktop::Icon::Exclamation, Desktop::Buttons::YesNo});
        if (answer != Desktop::Answer::Yes)
            return false;
    }
    // Exclusions take a while to enter and are only kept in a file the organiser saves, so leaving with changes
    // that were never saved asks the same way.
    if (!m_session.exclusions().isEmpty() && m_session.exclusions() != m_exclusionsInFile) {
        const auto answer = Desktop::current().message(
            this, {QStringLiteral("Please Confirm"),
                   QStringLiteral("You have exclusions which have not been saved. Exit anyway?"),
                   Desktop::Icon::Exclamation, Desktop::Buttons::YesNo});
        if (answer != Desktop::Answer::Yes)
            return false;
    }
    // Addresses and wishes take longer still to collect, and are kept only in a file the organiser exports.
    if (!m_session.details().isEmpty() && m_session.details() != m_detailsInFile) {
        const auto answer = Desktop::current().message(
            this, {QStringLiteral("Please Confirm"),
                   QStringLiteral("You have participants' details which have not been saved. Exit anyway?"),
                   Desktop::Icon::Exclamation, Desktop::Buttons::YesNo});
        if (answer != Desktop::Answer::Yes)
            return false;
    }
    return true;
}

// On false, nothing has been torn down and the window stays fully working. On true, the tutorial
// and the hooks end before the other windows are closed.
bool Form2::Form_Unload()
{
    if (!mayLeave())
        return false;
    unloadTutorial();
    unhookMainWindow();
    unloadOtherWindows();
    return true;
}

void Form2::closeEvent(QCloseEvent* event)
{
    // A logout the organiser already agreed to closes without asking again and keeps the exchange for the next start.
    if (m_sessionEnding) {
        event->accept();
        return;
    }
    // m_recovery can be null, so it is checked before use. It is told to finish only on a close
    // the organiser confirmed; a refused close keeps it running.
    if (Form_Unload()) {
        // The normal end: nothing is left to offer back.
        if (m_recovery)
            m_recovery->finish();
        event->accept();
    } else {
        event->ignore();
    }
}

void Form2::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the focused button, or else the window's default button "Pick", as a dialog would.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        // With anything other than a push button focused, Enter goes to Pick.
        if (button == nullptr)
            button = Command2;
        // When the button is disabled, the key is still consumed and nothing happens.
        if (button->isEnabled())
            button->click();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// The three-name minimum applies only before the first result. For example, 2 givers with no
// results are refused, but 2 givers left after 3 pairs have been drawn may still pick.
bool Form2::threeNameRule()
{
    if (m_session.results().isEmpty() && m_session.givers().size() < 3) {
        Desktop::current().message(this, {QStringLiteral("Not Enough Names"),
                                          QStringLiteral("Please add at least 3 names before picking names."),
                                          Desktop::Icon::Exclamation, Desktop::Buttons::Ok});
        return false;
    }
    return true;
}

bool Form2::pick()
{
    // Both are reset on every call, so after a false return the caller can tell a refusal from a
    // decline by pickDeclined() alone.
    picked.clear();
    m_pickDeclined = false;
    const Session::Command command(m_session);
    // The draw takes its randomness from the callable passed in here.
    const auto recipient = m_session.chooseForSelectedGiver([] { return Desktop::current().random(); });
    // Nobody can be drawn: the result is false with m_pickDeclined still false, so the dialog
    // explains why nobody could be drawn instead of closing without a word.
    if (!recipient)
        return false;
    // With exclusions a single pick can leave the others with no complete draw; say so before it is made. The check
    // can take a while on a hard exchange: it shows progress and can be cancelled, and a pick not checked is the
    // organiser's choice.
    if (!m_session.exclusions().isEmpty()) {
        // The progress display and any question belong to the modal window on top, which is
        // usually the pick dialog, so they appear over it rather than behind it.
        QWidget* owner = QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget() : this;
        std::optional<Desktop::Message> question;
        {
            LongTask task(owner, QStringLiteral("Checking the pick..."));
            CompleteDraw::Status after =
                m_session.checkCompleteDraw(m_session.selectedGiver(), *recipient, task.keepGoing());
            if (after == CompleteDraw::Status::Impossible) {
                // Example: if the draw is already impossible before the pick (before is
                // Impossible), after becomes Found and no warning is given. If that check is
                // cancelled, after becomes Cancelled and the "not checked" question is asked. If
                // before is Found, after stays Impossible and the warning appears.
                const CompleteDraw::Status before = m_session.checkCompleteDraw(-1, {}, task.keepGoing());
                // Without a complete draw before the pick there is none for it to break.
                if (before != CompleteDraw::Status::Found)
                    after = before == CompleteDraw::Status::Impossible ? CompleteDraw::Status::Found : before;
            }
            if (after == CompleteDraw::Status::Impossible) {
                question = Desktop::Message{QStringLiteral("Please Confirm"),
                                            QStringLiteral("This pick would leave the others without a complete draw: "
                                                           "somebody still to pick could not be given a name. Pick "
                                                           "anyway?"),
                                            Desktop::Icon::Question, Desktop::Buttons::OkCancel};
            } else if (after == CompleteDraw::Status::Cancelled) {
                question = Desktop::Message{
                    QStringLiteral("Please Confirm"),
                    QStringLiteral("The pick was not checked, so it is not known whether it would leave the others "
                                   "without a complete draw. Pick anyway?"),
                    Desktop::Icon::Question, Desktop::Buttons::OkCancel};
            }
        }
        // Any answer other than Ok declines the pick, and the flag tells the dialog to close
        // without a further message.
        if (question && Desktop::current().message(owner, *question) != Desktop::Answer::Ok) {
            m_pickDeclined = true;
            return false;
        }
    }
    // The draw is committed only after every check and question has passed; picked carries the
    // name for the dialog to show.
    m_session.commitDraw(*recipient);
    picked = *recipient;
    return true;
}

// Runs the whole auto pick under a cancellable progress display. picked is set to the last
// result's recipient only when the run completes and left any result.
AutoPickOutcome Form2::AutoPickAll()
{
    LongTask task(this, QStringLiteral("Auto picking..."));
    const AutoPickOutcome outcome = m_session.autoPickAll([] { return Desktop::current().random(); },
                                                          Session::DefaultAutoPickAttempts, task.keepGoing());
    if (outcome.completed && !m_session.results().isEmpty())
        picked = m_session.results().constLast().recipient;
    return outcome;
}

// Needs the three-name minimum and a confirmation, then runs the auto pick with the notice and the
// hourglass shown, and reports a cancelled or failed run.
void Form2::mnufileauto_Click()
{
    if (!threeNameRule())
        return;
    const auto answer = Desktop::current().message(
        this, {QStringLiteral("Please Confirm"), QStringLiteral("Automatically pick all names remaining in the list?"),
               Desktop::Icon::Question, Desktop::Buttons::OkCancel});
    if (answer != Desktop::Answer::Ok)
        return;

    AutoPickOutcome outcome;
    {
        m_giftPanel->setText(QStringLiteral("Auto picking..."));
        // The run holds the event loop, so show the notice now rather than after it.
        m_giftPanel->repaint();
        // The hourglass and the panel text are scoped to this block, so both are back to normal
        // before any message below appears.
        const WaitCursor hourglass;
        outcome = AutoPickAll();
        m_giftPanel->setText(GiftIdeasText);
    }
    // A cancelled run picks nothing, so it only needs to be reported.
    if (outcome.cancelled) {
        Desktop::current().message(this, {QStringLiteral("Alert"),
                                          QStringLiteral("Auto Pick All was cancelled. Nothing has been picked."),
                                          Desktop::Icon::Information, Desktop::Buttons::Ok});
        return;
    }
    if (!outcome.completed) {
        // If one giver alone is stranded, or the run gave no reason, the message names the
        // stranded giver; otherwise it uses the run's own reason. The full reason goes into the
        // message's details, except in the stranded-alone case.
        const QString reason =
            outcome.strandedAlone || outcome.obstacle.isEmpty()
                ? QStringLiteral("nobody left in the hat can be drawn by %1.").arg(outcome.strandedGiver)
                : outcome.obstacle;
        // Exclusions are mentioned in the remedy only when there are any.
        const QString remedy = m_session.exclusions().isEmpty()
                                   ? QStringLiteral("Return some results to the pools, then try again.")
                                   : QStringLiteral("Return some results to the pools or remove some exclusions, then "
                                                    "try again.");
        Desktop::current().message(
            this, {QStringLiteral("Alert"),
                   QStringLiteral("No recipient could be found for every giver: %1 Nothing has been picked. %2")
                       .arg(reason, remedy),
                   Desktop::Icon::Exclamation, Desktop::Buttons::Ok,
                   outcome.strandedAlone ? QString() : outcome.obstacleInFull});
    }
}

// Collects each name once, keeping the order of first appearance: givers, then recipients, then
// each result's giver and recipient. For example, givers [Ann, Bo], recipients [Bo, Cy] and a
// result Dee→Ann give [Ann, Bo, Cy, Dee].
QStringList Form2::namesInPlay() const
{
    QStringList names;
    QSet<QString> seen;
    const auto add = [&names, &seen](const QString& name) {
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    };
    for (const QString& name : m_session.givers())
        add(name);
    for (const QString& name : m_session.recipients())
        add(name);
    for (const ResultPair& pair : m_session.results()) {
        add(pair.giver);
        add(pair.recipient);
    }
    return names;
}

void Form2::mnueditexcl_Click()
{
    FrmExcl dialog(this, m_session.exclusions(), namesInPlay());
    // The session's exclusions are replaced only on OK; Cancel leaves them as they were.
    if (dialog.exec() == QDialog::Accepted)
        m_session.setExclusions(dialog.exclusions());
}

void Form2::mnueditpeople_Click()
{
    FrmPeople dialog(this, namesInPlay(), m_session.details());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Adding the new names and storing the details happen under one Session::Command, after the
    // dialog has been accepted.
    const Session::Command command(m_session);
    if (!dialog.addedNames().isEmpty())
        m_session.enterNames(dialog.addedNames());
    m_session.setDetails(dialog.details());
}

void Form2::mnufileadd_Click()
{
    Form3 dialog(this);
    dialog.exec();
}

void Form2::mnufilepick_Click()
{
    // The command is disabled without givers; a call from code must not get further either.
    if (m_session.givers().isEmpty() || !threeNameRule())
        return;
    // With no giver selected, the first giver is selected, so the index passed to at() below is
    // always valid.
    if (m_session.selectedGiver() < 0)
        m_session.selectGiver(0);
    // The dialog does the pick itself, through pick(), when its button is pressed.
    Form1 dialog(this);
    dialog.setGiver(m_session.givers().at(m_session.selectedGiver()));
    dialog.exec();
}

void Form2::mnufileexit_Click()
{
    close();
}

void Form2::mnufilesave_Click()
{
    if (!pairsMayBeShown())
        return;
    // Givers still waiting to pick mean the results are incomplete, so a confirmation comes first.
    if (!m_session.givers().isEmpty()) {
        const auto answer = Desktop::current().message(
            this, {QStringLiteral("Confirm"),
                   QStringLiteral("All names have not been picked yet. Are you sure you want to save the results to a "
                                  "file?"),
                   Desktop::Icon::Question, Desktop::Buttons::OkCancel});
        if (answer != Desktop::Answer::Ok)
            return;
    }
    // The results are copied before the file dialog opens, and that copy is what gets written.
    const QList<ResultPair> results = m_session.results();
    const QString path = ShowSaveDialog(
        this, QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"), QStringLiteral("Select file name..."),
        Settings.GetSetting(QStringLiteral("Options"), QStringLiteral("Last Used Folder"), programFolder()));
    if (path.isEmpty())
        return;
    Settings.SaveSetting(QStringLiteral("Options"), QStringLiteral("Last Used Folder"), path);

    QString reason;
    // When the write fails, the reason is shown and ResultsSaved keeps its old value, so the exit
    // question still protects the results.
    if (!saveWholeFile(path, writeResults(results), &reason)) {
        showSaveError(this, path, reason);
        return;
    }
    Desktop::current().message(this, {QString(), QStringLiteral("File saved successfully."), Desktop::Icon::Information,
                                      Desktop::Buttons::Ok});
    // Marks the current results as saved; resultsChanged clears the flag again on the next real
    // change.
    ResultsSaved = true;
    noteResultsSaved();
}

void Form2::mnuhelptopics_Click()
{
    // A missing help file or a viewer that cannot show it says nothing.
    Desktop::current().showHelp(this, Module1::helpFileOfProgram(QCoreApplication::applicationDirPath()));
}

void Form2::mnuhelpideas_Click()
{
    Module1::openWebPage(this, Maker::giftIdeasPage());
}

void Form2::mnuhelptell_Click()
{
    Form5 dialog(this);
    dialog.exec();
}

void Form2::mnuhelpfb_Click()
{
    Module1::openMailMessage(this, mailtoLink({Maker::SupportAddress},
                                              {{QStringLiteral("subject"), QStringLiteral("Tinselpick Feedback")}}));
}

void Form2::mnuhelpabout_Click()
{
    FrmAbt dialog(this);
    dialog.setWindowTitle(QStringLiteral("About..."));
    dialog.exec();
}

void Form2::showStartupScreen()
{
    // FrmAbt::showSplash decides from the stored "Show splash" value, which defaults to "1" when
    // nothing has been stored yet.
    if (!FrmAbt::showSplash(
            Settings.GetSetting(QStringLiteral("Options"), QStringLiteral("Show splash"), QStringLiteral("1"))))
        return;
    // Shown before the main window is: on its own, not owned by a window nobody sees.
    FrmAbt splash(isVisible() ? this : nullptr);
    splash.setWindowTitle(QStringLiteral("Welcome to..."));
    splash.exec();
}

// Opens the gift ideas page only when the clicked panel shows the same text as the gift panel.
void Form2::StatusBar1_PanelClick(StatusPanel* panel)
{
    if (panel->text() == m_giftPanel->text())
        mnuhelpideas_Click();
}

// x is in the status bar's coordinates, as is the gift panel's position. The bounds are strict, so
// a pointer on the panel's first pixel column, or one past its end, counts as outside: for a panel
// at 300 that is 250 wide, the hand shows for x from 301 to 549.
void Form2::StatusBar1_MouseMove(int x)
{
    const int left = m_giftPanel->x();
    const int width = m_giftPanel->width();
    if (x > left && x < left + width)
        StatusBar1->setCursor(Qt::PointingHandCursor);
    else
        StatusBar1->unsetCursor();
}
