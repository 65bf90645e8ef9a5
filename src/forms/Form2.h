#pragma once

#include "hook/IMessageSink.h"
#include "printing/SlipLayout.h"
#include "session/Session.h"
#include "settings/CRegSettings.h"

#include <QMainWindow>
#include <QRect>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class Form4;
struct SlipSending;
struct SmtpSettings;
class QTemporaryDir;
class HatCountModel;
class Printer;
class QSessionManager;
class RecoveryKeeper;
class TerminationSignals;
struct RecoveryState;
class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QStatusBar;
class StatusPanel;
class QTreeView;

// The main window: shows the exchange, carries every command, keeps the commands enabled to match the session and
// asks before the program is left with results nobody has kept.
class Form2 : public QMainWindow, public IMessageSink
{
    Q_OBJECT
public:
    explicit Form2(QWidget* parent = nullptr);
    ~Form2() override;

    Session& session() { return m_session; }

    // Runs the start-up steps; call once, before the window is first shown.
    void Form_Load();

    // One draw for the selected giver. Sets `picked` to the drawn recipient and returns true, or, when no name left
    // in the recipient pool may be drawn by this giver, leaves the session as it was, `picked` empty, and returns
    // false.
    bool pick();
    // The last pick() drew nothing because the organiser declined the warning that it would leave the others
    // without a complete draw.
    bool pickDeclined() const { return m_pickDeclined; }
    // The exclusions dialog saved `exclusions` to a file or loaded them from one: a list equal to it is not lost at
    // exit.
    void exclusionsKeptInFile(const Exclusions& exclusions) { m_exclusionsInFile = exclusions; }
    // The same for the participants' details, exported to or imported from a spreadsheet file.
    void detailsKeptInFile(const ParticipantDetails& details) { m_detailsInFile = details; }
    // Certificates (a PEM file) to trust, in place of the system's, for the mail server's: one with a certificate of
    // its own making.
    void trustMailCertificates(const QString& pemFile) { m_mailCertificates = pemFile; }

    // Draws for every giver left. Either every giver gets a recipient or nothing changes; the outcome says which,
    // and names the giver a failed run left without a recipient.
    AutoPickOutcome AutoPickAll();

    // Recipient of the most recent draw, empty before the first and after a draw that found nobody.
    QString picked;
    // The results have been saved to a file or printed since the session was last cleared.
    bool ResultsSaved = false;
    // Which pool the pool commands act on: "giver" or "recip".
    QString ActivePool;
    // The last mouse press on the results list was made with the right button.
    bool ResultsRightButton = false;

    // The results list shows each giver without the recipient (View > Hide recipients).
    bool recipientsHidden() const;

    // The main window's own settings; configured first thing in Form_Load.
    CRegSettings Settings;

    // The highlight rectangles, numbered 1 to 5 as the tutorial refers to them.
    QFrame* Shape1(int index) const { return m_shapes.at(index - 1); }

    // Keeping the exchange safe from an unexpected end (Form2Recovery.cpp).
    // The exchange as the recovery file keeps it, and the same put back.
    RecoveryState recoveryState() const;
    void restoreExchange(const RecoveryState& state);
    // The keeper of this window's recovery file; null before Form_Load.
    RecoveryKeeper* recovery() const { return m_recovery.get(); }
    // The desktop session is ending (a logout): asks the exit question when `mayAsk` and results are unsaved, and
    // returns false when the organiser wants to stay, so the logout is cancelled. Otherwise keeps the exchange for
    // the next start and lets the window close without asking again.
    bool agreeToSessionEnd(bool mayAsk);
    // A request to end arrived as a signal: keeps the exchange for the next start and leaves at once, answering no
    // question.
    void endOnSignal();

public slots:
    void mnufileadd_Click();
    void mnufilepick_Click();
    void mnufileauto_Click();
    void mnufilesave_Click();
    void mnufileprint_Click();
    void mnueditclearpools_Click();
    void mnufileexit_Click();
    void mnueditgivered_Click();
    void mnueditreciped_Click();
    void mnueditgiverdel_Click();
    void mnueditrecipdel_Click();
    void mnueditselback_Click();
    void mnueditallback_Click();
    void mnueditexcl_Click();
    void mnueditdetails_Click();
    void mnueditpeople_Click();
    void mnufileslips_Click();
    void mnufileslipspdf_Click();
    void mnufileslipsone_Click();
    void mnufilemail_Click();
    void mnuviewhide_Click();
    void mnuhelptopics_Click();
    void mnuhelptut_Click();
    void mnuhelpideas_Click();
    void mnuhelptell_Click();
    void mnuhelpfb_Click();
    void mnuhelpabout_Click();
    void mnupoolsed_Click();
    void mnupoolsdel_Click();
    void mnurespopret_Click();
    void mnurespopretall_Click();
    // One giver's slip again (a lost one), without showing anything of the pairs on screen.
    void mnurespopslipsave_Click();
    void mnurespopslipprint_Click();
    // One giver's slip by e-mail, again without showing anything of the pairs.
    void mnurespopmail_Click();

    // The status bar's link to the gift ideas: a click on the panel that reads like the second panel, and the
    // pointing hand strictly inside the second panel (x in the status bar's own coordinates).
    void StatusBar1_PanelClick(StatusPanel* panel);
    void StatusBar1_MouseMove(int x);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void m_Sub_Hide();

private:
    void buildWindow();
    void buildMenus();
    void wireCommands();
    void updateCommands();
    // Refuses to start drawing with fewer than three names and no results; returns whether drawing may start.
    bool threeNameRule();
    // While the recipients are hidden, asks before a command shows every pair at once; true to go on.
    bool pairsMayBeShown();
    // Lays a document out on the default printer (or one the user picks where none is the default, or a PDF file
    // where there is no printer), with progress and Cancel; true only when the printer or the file took it whole, and
    // the printer's system says so (a spooler that cannot tell leaves the document unconfirmed).
    // `what` names the document in the messages ("results", "slips"); `steps` is the progress's full count. `texts`,
    // when the caller knows every text the document holds, lets a PDF file be written directly where they allow.
    using PrintLayout = std::function<bool(Printer&, const std::function<bool(int)>&)>;
    bool printDocument(const QString& what, int steps, const PrintLayout& layout, const QStringList& texts = {});
    // Takes up the choices kept from the last run that change what the window shows.
    void restoreViewOptions();
    // How the slips go on paper: as the option says, or, while the recipients are hidden, as the organiser answers
    // when asked whether to print them one to a sheet; nothing when the organiser cancels.
    std::optional<SlipSheet> slipSheet();
    // Masks or shows the recipients in the results and in the recipient pool.
    void showRecipientsHidden(bool hidden);
    // Asks before leaving unsaved results; returns false when the user wants to stay.
    bool Form_Unload();
    // The exit question alone, asked only when results are unsaved; false when the user wants to stay.
    bool mayLeave();

    // Start-up and shutdown steps of the windows and services that live beside the main window.
    void configureSettings();
    void hookMainWindow();
    void loadTutorial();
    void showStartupScreen();
    void unloadTutorial();
    void unhookMainWindow();
    void unloadOtherWindows();
    // From the start: a signal or a logout ends the program the way endOnSignal() and agreeToSessionEnd() say.
    void listenForEndRequests();
    // After the start-up screen: takes this copy's recovery file, offers back an exchange an unexpected end left,
    // and starts keeping this one.
    void startRecovery();
    void offerLeftExchanges();
    void commitData(QSessionManager& manager);
    // The results were just saved or printed: the recovery file should say so.
    void noteResultsSaved();

    QAction* action(const char* name) const;
    // Sending the slips by e-mail (Form2Mail.cpp): to the givers of `pairs` that have an address, the way the
    // organiser chooses, with a report and "Send again"; `everyone` when these are all the results.
    void mailSlips(const QList<ResultPair>& pairs, bool everyone);
    // Sends the messages for the pairs at `which` through the server, off the window's thread; the failure of each,
    // empty for a message the server took.
    QStringList sendThroughServer(const QList<ResultPair>& pairs, const QList<int>& which, const QStringList& fileNames,
                                  const SlipSending& sending, const SmtpSettings& smtp, const QString& password);
    QStringList mailThroughProgram(const QList<ResultPair>& pairs, const QStringList& fileNames,
                                   const SlipSending& sending);
    // Everyone in the pools or the results, each once, in the order first met.
    QStringList namesInPlay() const;

    // Mouse and keyboard routes to the pool and results commands.
    void wireListEvents();
    void Combo1_MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, const QPoint& position);
    void List2_MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, const QPoint& position);
    void ListView1_MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, const QPoint& position);
    void ListView1_ItemClick(int Item, const QPoint& position);
    // Opens the pools' pop-up menu for `pool` ("giver" or "recip") when that pool has a selected name.
    void showPoolsMenu(const QString& pool, const QPoint& position);
    // IMessageSink_WindowProc: sees every event of the main window and of the tutorial before they do, and keeps the
    // tutorial docked to the main window's right edge.
    qintptr WindowProc(QWidget* hWnd, QEvent* event) override;
    void dockTutorial();
    // Where the tutorial's frame belongs: against the main window's right edge, level with its top, in device pixels.
    QPoint dockedPlace();
    void keepLookingActive(bool tutorialActive);

    Session m_session;
    bool m_pickDeclined = false;
    Exclusions m_exclusionsInFile;
    ParticipantDetails m_detailsInFile;
    QString m_mailCertificates;
    // The slips handed to the mail program, until the program ends.
    std::unique_ptr<QTemporaryDir> m_mailFolder;
    std::unique_ptr<RecoveryKeeper> m_recovery;
    // The results as they were last saved or printed: a change to them since makes ResultsSaved false again.
    QList<ResultPair> m_resultsAtSave;
    TerminationSignals* m_terminationSignals = nullptr;
    // The organiser agreed to a logout and nothing changed since: the close that follows asks nothing.
    bool m_sessionEnding = false;
    // A signal asked the program to end: answers to questions still returning are not the organiser's.
    bool m_endingOnSignal = false;
    // Left exchanges are being offered back.
    bool m_offeringLeft = false;

    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QGroupBox* Frame3;
    QLabel* Label1;
    QLabel* Label2;
    QListView* Combo1;
    QListView* List2;
    QTreeView* ListView1;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
    QPushButton* Command5;
    QPushButton* Command7;
    QPushButton* CmdSave;
    QStatusBar* StatusBar1;
    StatusPanel* m_noticePanel;
    // What the notice panel says while nothing is wrong, and whether the organiser was told that the recovery file
    // could not be written.
    QString m_usualNotice;
    bool m_toldKeepingFailed = false;
    StatusPanel* m_giftPanel;
    std::array<QFrame*, 5> m_shapes{};
    // What the recipient pool shows while the recipients are hidden.
    HatCountModel* m_hatCount = nullptr;
    QMenu* mnupools;
    QMenu* mnurespop;

    // The tutorial, from start-up to shutdown; null outside that time.
    Form4* m_Sub = nullptr;
    // Outer frames of the main window and of the tutorial as docking last found them, in screen pixels.
    QRect m_MainRect;
    QRect m_SubRect;
};
