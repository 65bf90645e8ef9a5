/*
 * Tests the program's outward-facing features: the start-up and About screens and their stored
 * "Show splash" switch; links opened from menus, the status bar, the About box and the
 * tell-a-friend window; how mail links are built; how a launcher turns a default-program lookup
 * into a result code; and the help file parser, viewer and desktop help call. Helpers at the top
 * read and write the stored switch, run Form_Load while a zero timer catches any modal start-up
 * screen, and take a mail link apart into addresses and headers. Each test gets a fresh
 * ScriptedDesktop and a shown main window, and cleanup fails the test if a scripted prompt was
 * never used.
 */
#include "ScriptedDesktop.h"
#include "TestHelpers.h"
#include "forms/Form2.h"
#include "forms/Form5.h"
#include "forms/FrmAbt.h"
#include "forms/StatusPanel.h"
#include "platform/QtDesktop.h"
#include "settings/CRegSettings.h"
#include "shell/HelpFile.h"
#include "shell/HelpViewer.h"
#include "shell/LinkLauncher.h"
#include "shell/MailLink.h"
#include "shell/Maker.h"
#include "shell/Module1.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <memory>

namespace
{

// Expected only when opening a web link returns the "no program" result.
const Desktop::Message NoBrowser{"Oops!", "Could not start your web browser.", Desktop::Icon::Exclamation,
                                 Desktop::Buttons::Ok};
// Its counterpart for mail links, from Feedback, the About mail link and tell-a-friend.
const Desktop::Message NoMailProgram{"Oops!", "Could not start your email program.", Desktop::Icon::Exclamation,
                                     Desktop::Buttons::Ok};

// A mail link taken apart the way a mail program reads it.
struct MailParts {
    // Percent-decoded addresses from before the '?', in the link's order.
    QStringList to;
    // Percent-decoded name and value pairs after the '?', in order, with repeats kept.
    QList<std::pair<QString, QString>> headers;
};

MailParts readMailLink(const QString& link)
{
    MailParts parts;
    if (!link.startsWith("mailto:"))
        return parts;
    const QString rest = link.mid(7);
    const qsizetype question = rest.indexOf('?');
    // With no '?', indexOf returns -1 and left(-1) keeps the whole rest as the address part.
    const QString to = rest.left(question);
    // Splitting an empty string would give one empty address, so a link with no addresses gets
    // none.
    if (!to.isEmpty()) {
        for (const QString& address : to.split(','))
            parts.to.append(QUrl::fromPercentEncoding(address.toUtf8()));
    }
    if (question >= 0) {
        for (const QString& field : rest.mid(question + 1).split('&')) {
            const qsizetype equals = field.indexOf('=');
            parts.headers.append({QUrl::fromPercentEncoding(field.left(equals).toUtf8()),
                                  QUrl::fromPercentEncoding(field.mid(equals + 1).toUtf8())});
        }
    }
    return parts;
}

QString sourceHelpFile()
{
    // The build defines TINSELPICK_SOURCE_DIR, so this names the help file in the source tree, not
    // the copy placed beside the program.
    return QStringLiteral(TINSELPICK_SOURCE_DIR "/src/assets/qp.hlp");
}

// Writes `text` to `path`; returns whether it worked.
bool writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // True only if the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

CRegSettings store()
{
    // A new settings object on each call; each read or write below goes through its own.
    return programSettings();
}

// "Show splash" as stored; a null text for a missing value.
QString storedSplash()
{
    // A default that no stored value uses, so a missing value can be told apart from a stored
    // empty text (the "empty text" row).
    const QString missing = QStringLiteral("<missing>");
    const QString value = store().GetSetting("Options", "Show splash", missing);
    return value == missing ? QString() : value;
}

void storeSplash(const QString& value)
{
    // A null text removes the value; any other text, even an empty one, is saved as given.
    if (value.isNull())
        store().DeleteSetting("Options", "Show splash");
    else
        QVERIFY(store().SaveSetting("Options", "Show splash", value));
}

// What the start-up screen showed, if it came; `close` ends it the way the user would.
struct StartupScreen {
    // Whether a modal FrmAbt was found while Form_Load ran.
    bool shown = false;
    QString caption;
    // Whether the box named Check1 was ticked when the screen came up.
    bool ticked = false;
    // Whether the main window was already visible while the screen was up.
    bool mainWindowVisible = false;
};

// The zero timer is queued before Form_Load, so it runs inside the modal screen's own event loop
// if Form_Load opens one. It records what the screen shows, then lets `close` end it; if `close`
// left it open, reject ends it so Form_Load can return.
StartupScreen runFormLoad(Form2* window, const std::function<void(FrmAbt*)>& close)
{
    StartupScreen seen;
    QTimer::singleShot(0, [&] {
        // Null when no modal widget is up or when it is not a FrmAbt; nothing is recorded then.
        auto* screen = qobject_cast<FrmAbt*>(QApplication::activeModalWidget());
        if (screen == nullptr)
            return;
        seen.shown = true;
        seen.caption = screen->windowTitle();
        seen.ticked = screen->findChild<QCheckBox*>("Check1")->isChecked();
        seen.mainWindowVisible = window->isVisible();
        close(screen);
        if (screen->isVisible())
            screen->reject();
    });
    window->Form_Load();
    // Without a start-up screen the timer fires here, and finds nothing.
    QCoreApplication::processEvents();
    return seen;
}

// A desktop whose handlers are made up by the test.
class FakeLauncher : public LinkLauncher
{
public:
    // Returned for every scheme; an empty text means no program is set.
    QString program;
    // What launch reports, so a program that fails to start can be played.
    bool starts = true;
    // Each scheme asked for, in order, to check its case and that nothing is asked for text that
    // is not a link.
    QStringList schemesAsked;
    // Each URL handed to launch, to compare with the link as given.
    QList<QUrl> launched;

    QString defaultProgram(const QString& scheme) override
    {
        schemesAsked.append(scheme);
        return program;
    }
    bool launch(const QUrl& url) override
    {
        launched.append(url);
        return starts;
    }
};

} // namespace

class TestOutreach : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startupScreen_data();
    void startupScreen();
    void aboutStoresTheSwitchOnlyByOk_data();
    void aboutStoresTheSwitchOnlyByOk();
    void startupScreenSwitchedOffAndOn();

    void linkCallers_data();
    void linkCallers();
    void statusPanelClickGoesByText();
    void statusBarPointer_data();
    void statusBarPointer();
    void statusBarPointerFollowsTheMouse();

    void mailLinks_data();
    void mailLinks();
    void tellAFriendClosesWithoutOpening_data();
    void tellAFriendClosesWithoutOpening();

    void launcherResults_data();
    void launcherResults();
    void desktopHandlers_data();
    void desktopHandlers();

    void helpFilePath_data();
    void helpFilePath();
    void helpFileOfInstalledProgram();
    void helpTopicsIsSilent_data();
    void helpTopicsIsSilent();
    void helpFileParsing_data();
    void helpFileParsing();
    void shippedHelpCoversEveryCommand();
    void helpViewer();
    void helpViewerFitsTheScreen_data();
    void helpViewerFitsTheScreen();
    void helpPageLoadsNoFile();
    void qtDesktopHelp();

private:
    std::unique_ptr<ScriptedDesktop> m_desktop;
    std::unique_ptr<Form2> m_window;
    // Panels are found by the object name "StatusBar1Panel<n>"; the tests use 1 for the notice and
    // 2 for the link.
    StatusPanel* panel(int number) const
    {
        return m_window->findChild<StatusPanel*>(QStringLiteral("StatusBar1Panel%1").arg(number));
    }
};

void TestOutreach::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Stops every test unless the program's settings file is a throwaway one, and prints its path
    // if not.
    QVERIFY2(programStoreIsThrowaway(), qPrintable(programStoreFile()));
}

void TestOutreach::init()
{
    store().DeleteSetting("Options", "");
    m_desktop = std::make_unique<ScriptedDesktop>();
    m_window = std::make_unique<Form2>();
    // A shown, exposed window is needed for the mouse clicks, cursor checks and modal dialogs
    // below.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestOutreach::cleanup()
{
    VERIFY_SCRIPT_DONE(*m_desktop);
    m_window.reset();
    m_desktop.reset();
}

// The start-up screen comes unless the stored value reads as a number other than 1: "0" and "2"
// hide it, while a missing value, an empty text, "abc" and " 1 " show it.
void TestOutreach::startupScreen_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("shown");

    QTest::newRow("missing") << QString() << true;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("2") << "2" << false;
    QTest::newRow("1 between blanks") << " 1 " << true;
    QTest::newRow("not a number") << "abc" << true;
    QTest::newRow("empty text") << "" << true;
}

void TestOutreach::startupScreen()
{
    QFETCH(QString, stored);
    QFETCH(bool, shown);

    storeSplash(stored);
    Form2 window;
    // Closed through its close box, which leaves the stored value alone.
    const StartupScreen seen = runFormLoad(&window, [](FrmAbt* screen) { screen->close(); });
    QCOMPARE(seen.shown, shown);
    if (shown) {
        QCOMPARE(seen.caption, QString("Welcome to..."));
        QVERIFY(seen.ticked);
        // The main window is still hidden while the start-up screen is up.
        QVERIFY(!seen.mainWindowVisible);
    }
    // Closed by its close box: the setting is as it was.
    QCOMPARE(storedSplash(), stored);
}

// OK, Enter on the button, Enter on the check box and Esc all store the flipped switch; only the
// close box leaves it as it was.
void TestOutreach::aboutStoresTheSwitchOnlyByOk_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("stores");

    QTest::newRow("OK") << "OK" << true;
    QTest::newRow("Enter") << "Enter" << true;
    QTest::newRow("Enter on the check box") << "Enter on the check box" << true;
    QTest::newRow("Esc") << "Esc" << true;
    QTest::newRow("close box") << "close box" << false;
}

void TestOutreach::aboutStoresTheSwitchOnlyByOk()
{
    QFETCH(QString, how);
    QFETCH(bool, stores);

    // Run from both stored states, so each way of closing is checked flipping the switch each way.
    for (const QString& before : {QString("1"), QString("0")}) {
        storeSplash(before);
        bool checked = false;
        whenModal<FrmAbt>([&](FrmAbt* about) {
            QCOMPARE(about->windowTitle(), QString("About..."));
            auto* box = about->findChild<QCheckBox*>("Check1");
            // The box opens showing the stored switch.
            QCOMPARE(box->isChecked(), before == "1");
            // Flips the box, so a stored value shows as the opposite of `before`.
            box->click();
            if (how == "OK")
                QTest::mouseClick(about->findChild<QPushButton*>("Command3"), Qt::LeftButton);
            else if (how == "Enter")
                QTest::keyClick(about->findChild<QPushButton*>("Command3"), Qt::Key_Return);
            else if (how == "Enter on the check box")
                QTest::keyClick(box, Qt::Key_Return);
            else if (how == "Esc")
                QTest::keyClick(about->findChild<QPushButton*>("Command3"), Qt::Key_Escape);
            else
                about->close();
            // Whatever the way, the box must be closed by the time the handler returns.
            QVERIFY(!about->isVisible());
            checked = true;
        });
        trigger(m_window.get(), "mnuhelpabout");
        QVERIFY(checked);
        const QString flipped = before == "1" ? "0" : "1";
        // Stored means flipped; not stored means the value from before opening.
        QCOMPARE(storedSplash(), stores ? flipped : before);
    }
}

// Three starts in a row, sharing the stored setting between them.
void TestOutreach::startupScreenSwitchedOffAndOn()
{
    // First start: the screen comes; clearing its box and pressing Enter switches it off.
    {
        Form2 window;
        const StartupScreen seen = runFormLoad(&window, [](FrmAbt* screen) {
            screen->findChild<QCheckBox*>("Check1")->setChecked(false);
            // Enter on the screen itself stores the cleared box as "0".
            QTest::keyClick(screen, Qt::Key_Return);
        });
        QVERIFY(seen.shown);
        QCOMPARE(storedSplash(), QString("0"));
    }
    // Next start: no screen; the About box shows the switch off, and turns it on again.
    {
        Form2 window;
        // With the stored "0", no screen comes.
        QVERIFY(!runFormLoad(&window, [](FrmAbt*) {}).shown);
        window.show();
        whenModal<FrmAbt>([](FrmAbt* about) {
            auto* box = about->findChild<QCheckBox*>("Check1");
            QVERIFY(!box->isChecked());
            box->setChecked(true);
            QTest::mouseClick(about->findChild<QPushButton*>("Command3"), Qt::LeftButton);
        });
        trigger(&window, "mnuhelpabout");
        QCOMPARE(storedSplash(), QString("1"));
    }
    {
        Form2 window;
        // After the About box stored "1", the screen comes again.
        QVERIFY(runFormLoad(&window, [](FrmAbt*) {}).shown);
    }
}

// Every caller is tried with each queued result. Only the row named "no program" (31) expects a
// message; 0, 2, 5 and 32 are named as errors but show nothing, and 42 is named as opened.
void TestOutreach::linkCallers_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("tells");

    const QStringList callers = {"Gift Ideas",     "Feedback",        "status bar link",
                                 "About web link", "About mail link", "Tell-a-friend Send"};
    for (const QString& caller : callers) {
        QTest::addRow("%s, no program", qPrintable(caller)) << caller << 31 << true;
        for (int result : {0, 2, 5, 32})
            QTest::addRow("%s, error %d", qPrintable(caller), result) << caller << result << false;
        QTest::addRow("%s, opened", qPrintable(caller)) << caller << 42 << false;
    }
}

void TestOutreach::linkCallers()
{
    QFETCH(QString, caller);
    QFETCH(int, result);
    QFETCH(bool, tells);

    const QString support = "mailto:" + Maker::SupportAddress;
    // The three web callers expect the browser message; the other three expect the mail message.
    const bool web = caller == "Gift Ideas" || caller == "status bar link" || caller == "About web link";
    // The next link opened on the scripted desktop reports this result.
    m_desktop->queueLinkResult(result);
    if (tells)
        m_desktop->expect(web ? NoBrowser : NoMailProgram, Desktop::Answer::Ok);

    QString expectedLink;
    if (caller == "Gift Ideas") {
        trigger(m_window.get(), "mnuhelpideas");
        expectedLink = Maker::WebSite + "/gifts.shtml";
    } else if (caller == "Feedback") {
        trigger(m_window.get(), "mnuhelpfb");
        expectedLink = support + "?subject=Tinselpick%20Feedback";
    } else if (caller == "status bar link") {
        QTest::mouseClick(panel(2), Qt::LeftButton);
        expectedLink = Maker::WebSite + "/gifts.shtml";
    } else if (caller.startsWith("About")) {
        FrmAbt about(m_window.get());
        about.show();
        const bool mail = caller == "About mail link";
        auto* link = about.findChild<QLabel*>(mail ? "Label5" : "Label6");
        // Both About links show a pointing hand.
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(link, Qt::LeftButton);
        // Clicking a link leaves the About box open.
        QVERIFY(about.isVisible());
        expectedLink = mail ? support + "?subject=Tinselpick%20Support%20Request" : Maker::WebSite;
    } else {
        Form5 tell(m_window.get());
        tell.show();
        QTest::keyClicks(tell.Text1(0), "ann@example.org");
        QTest::mouseClick(tell.findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QVERIFY(!tell.isVisible());
        // Send accepts and closes the window, whatever the link opening reported.
        QCOMPARE(tell.result(), int(QDialog::Accepted));
        // The expected link is built by the same function, with only the first of the five boxes
        // filled.
        expectedLink = Form5::recommendationLink({"ann@example.org", "", "", "", ""});
    }
    // Exactly one link was opened, and it was the expected one, whatever the result.
    QCOMPARE(m_desktop->openedLinks(), QStringList{expectedLink});
}

// A panel click counts as the link when the clicked panel's text equals the link panel's current
// text, not because of which panel was clicked.
void TestOutreach::statusPanelClickGoesByText()
{
    // The notice panel is no link.
    QTest::mouseClick(panel(1), Qt::LeftButton);
    QVERIFY(m_desktop->openedLinks().isEmpty());

    // The link panel is one whatever it reads at the time, as while Auto Pick All runs.
    panel(2)->setText("Auto picking...");
    m_desktop->queueLinkResult(42);
    QTest::mouseClick(panel(2), Qt::LeftButton);
    QCOMPARE(m_desktop->openedLinks(), QStringList{Maker::giftIdeasPage()});

    // A panel that happens to read the same as the link panel counts as the link.
    panel(1)->setText("Auto picking...");
    m_desktop->queueLinkResult(42);
    // Called directly, because the click has to be on panel 1 reading the link panel's text.
    m_window->StatusBar1_PanelClick(panel(1));
    // Two links now: the earlier one and this one.
    QCOMPARE(m_desktop->openedLinks().size(), 2);
}

// The hand shows only strictly inside the link panel: x = L and x = L + W both give the arrow.
void TestOutreach::statusBarPointer_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("hand");

    QTest::newRow("left edge, x = L") << "L" << false;
    QTest::newRow("just inside the left edge") << "L+1" << true;
    QTest::newRow("middle of the link panel") << "mid" << true;
    QTest::newRow("just inside the right edge") << "L+W-1" << true;
    QTest::newRow("right edge, x = L + W") << "L+W" << false;
    QTest::newRow("notice panel") << "first" << false;
}

void TestOutreach::statusBarPointer()
{
    QFETCH(QString, where);
    QFETCH(bool, hand);

    auto* bar = m_window->findChild<QStatusBar*>("StatusBar1");
    const int left = panel(2)->x();
    const int width = panel(2)->width();
    // At least 3 pixels wide, so L + 1 and L + W - 1 lie inside the panel, apart from its edges.
    QVERIFY(width > 2);
    const QHash<QString, int> x = {{"L", left},
                                   {"L+1", left + 1},
                                   {"mid", left + width / 2},
                                   {"L+W-1", left + width - 1},
                                   {"L+W", left + width},
                                   {"first", panel(1)->x() + panel(1)->width() / 2}};
    // From the other state, so that every row shows a change.
    m_window->StatusBar1_MouseMove(hand ? 0 : left + width / 2);
    m_window->StatusBar1_MouseMove(x.value(where));
    // The arrow is shown by the bar's own cursor being unset, not by setting an arrow.
    QCOMPARE(bar->testAttribute(Qt::WA_SetCursor), hand);
    QCOMPARE(bar->cursor().shape(), hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TestOutreach::statusBarPointerFollowsTheMouse()
{
    auto* bar = m_window->findChild<QStatusBar*>("StatusBar1");
    QTest::mouseMove(panel(2), panel(2)->rect().center());
    // Real mouse moves reach the bar asynchronously, so the check retries until the cursor
    // changes.
    QTRY_COMPARE(bar->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(panel(1), panel(1)->rect().center());
    QTRY_VERIFY(!bar->testAttribute(Qt::WA_SetCursor));
}

// Each row gives the five boxes and the addresses the link must carry. Empty boxes are skipped,
// while blank-only boxes count. Characters with a meaning in links stay in their own address, and
// letters beyond ASCII are kept. LF is removed and the text around it joined; CR, tab, DEL and the
// Unicode line and paragraph separators are removed. A box holding only removed characters counts
// as empty.
void TestOutreach::mailLinks_data()
{
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("to");

    QTest::newRow("boxes 1 and 3") << QStringList{"", "ann@example.org", "", "bob@example.org", ""}
                                   << QStringList{"ann@example.org", "bob@example.org"};
    QTest::newRow("all five") << QStringList{"a@x.org", "b@x.org", "c@x.org", "d@x.org", "e@x.org"}
                              << QStringList{"a@x.org", "b@x.org", "c@x.org", "d@x.org", "e@x.org"};
    QTest::newRow("all empty") << QStringList{"", "", "", "", ""} << QStringList{};
    QTest::newRow("blanks only count as an address")
        << QStringList{"   ", "", "ann@example.org", "", ""} << QStringList{"   ", "ann@example.org"};
    QTest::newRow("question mark and ampersand stay in their box")
        << QStringList{"ann@example.org?subject=Spam", "", "bob@example.org&body=Changed", "", ""}
        << QStringList{"ann@example.org?subject=Spam", "bob@example.org&body=Changed"};
    QTest::newRow("percent, comma, hash and plus stay in their box")
        << QStringList{"100%@example.org", "a,b@example.org", "x#y@example.org", "me+gifts@example.org", ""}
        << QStringList{"100%@example.org", "a,b@example.org", "x#y@example.org", "me+gifts@example.org"};
    QTest::newRow("letters beyond ASCII")
        << QStringList{"zoë@exämple.org", "", "", "", ""} << QStringList{"zoë@exämple.org"};
    // A pasted line break must not start a header of its own in the mail program.
    QTest::newRow("pasted line break adds no header")
        << QStringList{"ann@example.org\nbcc: spy@evil.example", "", "", "", ""}
        << QStringList{"ann@example.orgbcc: spy@evil.example"};
    QTest::newRow("carriage return, tab and separators dropped")
        << QStringList{"\tann@example.org\r\n", QString::fromUtf8("bob@\u2028example.org\u2029"), "", "", ""}
        << QStringList{"ann@example.org", "bob@example.org"};
    QTest::newRow("a box of nothing but line breaks is empty")
        << QStringList{"\r\n", "", "cid@example.org", "", "\x7f"} << QStringList{"cid@example.org"};
}

// The link built from the boxes is parsed back: it must carry the row's addresses and, after them,
// a fixed subject and body, in that order. Because readMailLink splits on raw ',' and '?', a comma
// or question mark inside an address must be encoded to pass.
void TestOutreach::mailLinks()
{
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, to);

    const QString link = Form5::recommendationLink(boxes);
    const MailParts parts = readMailLink(link);
    QCOMPARE(parts.to, to);
    const QList<std::pair<QString, QString>> headers = {
        {"subject", "Check out this cool, free holiday program!"},
        {"body", "Hi. Thought you might be interested in Tinselpick, a cool, free holiday gift exchange management "
                 "program. Get more details here: " +
                     Maker::WebSite + "/tinselpick.shtml."}};
    QCOMPARE(parts.headers, headers);
    if (to.isEmpty())
        QVERIFY(link.startsWith("mailto:?subject="));

    // The link is handed to the desktop as a URL: it must be one, and come out of it unchanged.
    QVERIFY(!link.contains(' '));
    const QUrl url(link, QUrl::StrictMode);
    QVERIFY2(url.isValid(), qPrintable(url.errorString()));
    // Encoding the parsed URL again gives the same text, so the link is already in the form QUrl
    // produces.
    QCOMPARE(QString::fromLatin1(url.toEncoded()), link);

    // No encoded LF, CR or tab gets into the link in any form.
    for (const char* header : {"%0A", "%0D", "%09"})
        QVERIFY2(!link.contains(header, Qt::CaseInsensitive), header);

    // What the window sends is the same link, with the addresses pasted into the boxes; each box shows exactly
    // what goes into the link.
    m_desktop->queueLinkResult(42);
    Form5 tell(m_window.get());
    tell.show();
    QStringList shown;
    // Each box is filled by pasting from the clipboard, so the same removals must happen on paste
    // as when the link is built.
    for (int i = 0; i < 5; ++i) {
        QApplication::clipboard()->setText(boxes.at(i));
        tell.Text1(i)->setFocus();
        QTest::keyClick(tell.Text1(i), Qt::Key_V, Qt::ControlModifier);
        // Boxes left empty are skipped, just as in `to`.
        if (!tell.Text1(i)->text().isEmpty())
            shown.append(tell.Text1(i)->text());
    }
    QCOMPARE(shown, to);
    // Return in the last box sends, which opens exactly the link built from the same boxes.
    QTest::keyClick(tell.Text1(4), Qt::Key_Return);
    QCOMPARE(m_desktop->openedLinks(), QStringList{link});
}

void TestOutreach::tellAFriendClosesWithoutOpening_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("close box") << "close box";
}

// Cancel, Esc and the close box each close the window without opening a link. The window opens
// with five empty boxes and the focus in the first.
void TestOutreach::tellAFriendClosesWithoutOpening()
{
    QFETCH(QString, how);

    bool checked = false;
    whenModal<Form5>([&](Form5* tell) {
        QCOMPARE(tell->windowTitle(), QString("Tell your friends about Tinselpick"));
        for (int i = 0; i < 5; ++i)
            QVERIFY(tell->Text1(i)->text().isEmpty());
        QCOMPARE(tell->focusWidget(), tell->Text1(0));
        QTest::keyClicks(tell->Text1(0), "ann@example.org");
        if (how == "Cancel")
            QTest::mouseClick(tell->findChild<QPushButton*>("Command2"), Qt::LeftButton);
        else if (how == "Esc")
            QTest::keyClick(tell->Text1(0), Qt::Key_Escape);
        else
            tell->close();
        QVERIFY(!tell->isVisible());
        checked = true;
    });
    trigger(m_window.get(), "mnuhelptell");
    QVERIFY(checked);
    QVERIFY(m_desktop->openedLinks().isEmpty());
}

// Each row gives the text to open, the program the lookup returns, whether launching succeeds, the
// result expected, and the scheme that must be asked for (none when the text has no scheme).
void TestOutreach::launcherResults_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("scheme");

    QTest::newRow("web page opened") << Maker::giftIdeasPage() << "firefox.desktop" << true << ShellResult::Success
                                     << "https";
    QTest::newRow("no web browser") << Maker::giftIdeasPage() << "" << true << ShellResult::NoAssociation << "https";
    QTest::newRow("mail program opened") << "mailto:a@example.org?subject=Hi%20there"
                                         << "thunderbird.desktop" << true << ShellResult::Success << "mailto";
    QTest::newRow("no mail program") << "mailto:a@example.org"
                                     << "" << true << ShellResult::NoAssociation << "mailto";
    // The scheme is asked in small letters even when the link uses capitals.
    QTest::newRow("scheme asked in small letters") << "MAILTO:a@example.org"
                                                   << "" << true << ShellResult::NoAssociation << "mailto";
    QTest::newRow("program that does not start")
        << "mailto:a@example.org"
        << "broken.desktop" << false << ShellResult::AssociationIncomplete << "mailto";
    // Empty text, or text without a scheme, gives FileNotFound without asking for a program.
    QTest::newRow("nothing to open") << ""
                                     << "firefox.desktop" << true << ShellResult::FileNotFound << "";
    QTest::newRow("no kind of link") << "www.quillmere.example"
                                     << "firefox.desktop" << true << ShellResult::FileNotFound << "";
}

void TestOutreach::launcherResults()
{
    QFETCH(QString, target);
    QFETCH(QString, program);
    QFETCH(bool, starts);
    QFETCH(int, result);
    QFETCH(QString, scheme);

    FakeLauncher launcher;
    launcher.program = program;
    launcher.starts = starts;
    // open asks defaultProgram for the scheme, then launches only if a program was named, and
    // turns the outcome into the result code.
    QCOMPARE(launcher.open(target), result);
    QCOMPARE(launcher.schemesAsked, scheme.isEmpty() ? QStringList{} : QStringList{scheme});
    // Without a program nothing is started; with one, the link goes to it as given.
    if (program.isEmpty() || scheme.isEmpty())
        QVERIFY(launcher.launched.isEmpty());
    else
        QCOMPARE(QString::fromLatin1(launcher.launched.value(0).toEncoded()), target);
}

// Each row builds a desktop from files and gives the program expected for mail links. The user's
// files come before the system's, and the desktop's own list comes before the common one. In each
// list, the first entry whose desktop file exists wins. Only [Default Applications] choices count,
// then the cache, then a desktop file's MimeType. A file in a subfolder takes an ID of folder,
// dash and file name. An entry whose Exec program is missing, or that the user hides with
// Hidden=true, gives no program.
void TestOutreach::desktopHandlers_data()
{
#ifdef Q_OS_WIN
    QSKIP("A Linux desktop's records of default programs; on Windows the shell's own results are checked in tst_windows");
#endif
    // Files of a made-up desktop, as "where: contents" with `where` relative to its root: config/ is the user's
    // configuration, etc/ the system's, data/ the user's data and usr/ the system's. The desktop is "XFCE".
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("handler"); // for mail links

    // Exec names sh, which is present, so this entry counts as installed, and it declares mailto
    // links.
    const QString mail = "[Desktop Entry]\nType=Application\nExec=sh -c true %u\nMimeType=x-scheme-handler/mailto;\n";
    // Declares no types, so it is found only when a list names it.
    const QString other = "[Desktop Entry]\nType=Application\nExec=sh %u\n";
    const QString mailtoDefault = "[Default Applications]\nx-scheme-handler/mailto=";

    QTest::newRow("nothing at all") << QStringList{} << "";
    QTest::newRow("the user's choice") << QStringList{"usr/applications/mutt.desktop: " + other,
                                                      "config/mimeapps.list: " + mailtoDefault + "mutt.desktop"}
                                       << "mutt.desktop";
    QTest::newRow("the user's choice before the system's")
        << QStringList{"usr/applications/mutt.desktop: " + other, "usr/applications/mail.desktop: " + mail,
                       "etc/mimeapps.list: " + mailtoDefault + "mail.desktop",
                       "config/mimeapps.list: " + mailtoDefault + "mutt.desktop"}
        << "mutt.desktop";
    QTest::newRow("the desktop's own list before the common one")
        << QStringList{"usr/applications/mutt.desktop: " + other, "usr/applications/mail.desktop: " + mail,
                       "config/mimeapps.list: " + mailtoDefault + "mail.desktop",
                       "config/xfce-mimeapps.list: " + mailtoDefault + "mutt.desktop"}
        << "mutt.desktop";
    QTest::newRow("a chosen program that is gone gives way to the next one")
        << QStringList{"usr/applications/mutt.desktop: " + other,
                       "config/mimeapps.list: " + mailtoDefault + "gone.desktop;mutt.desktop;"}
        << "mutt.desktop";
    QTest::newRow("a choice in another section does not count")
        << QStringList{"usr/applications/mutt.desktop: " + other,
                       "config/mimeapps.list: [Removed Associations]\nx-scheme-handler/mailto=mutt.desktop"}
        << "";
    QTest::newRow("the system's cache") << QStringList{"usr/applications/mutt.desktop: " + other,
                                                       "usr/applications/mimeinfo.cache: [MIME Cache]\n"
                                                       "x-scheme-handler/mailto=mutt.desktop;"}
                                        << "mutt.desktop";
    QTest::newRow("a program that only says it takes mail links")
        << QStringList{"usr/applications/mail.desktop: " + mail} << "mail.desktop";
    QTest::newRow("in a folder of its own")
        << QStringList{"data/applications/kde/mail.desktop: " + mail} << "kde-mail.desktop";
    QTest::newRow("its program is not installed")
        << QStringList{"usr/applications/mail.desktop: [Desktop Entry]\nExec=/no/such/mailer %u\n"
                       "MimeType=x-scheme-handler/mailto;\n"}
        << "";
    QTest::newRow("hidden by the user") << QStringList{"usr/applications/mail.desktop: " + mail,
                                                       "data/applications/mail.desktop: [Desktop Entry]\nHidden=true\n"}
                                        << "";
    QTest::newRow("only a web browser") << QStringList{"usr/applications/browser.desktop: [Desktop Entry]\nExec=sh\n"
                                                       "MimeType=x-scheme-handler/https;\n",
                                                       "config/mimeapps.list: [Default Applications]\n"
                                                       "x-scheme-handler/https=browser.desktop"}
                                        << "";
}

void TestOutreach::desktopHandlers()
{
    QFETCH(QStringList, files);
    QFETCH(QString, handler);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    for (const QString& file : files) {
        const qsizetype colon = file.indexOf(": ");
        const QString path = root.filePath(file.left(colon));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(writeFile(path, file.mid(colon + 2).toUtf8()));
    }
    // User configuration, system configurations, user data, system data, and the desktop names
    // whose own lists are read.
    const XdgMimeApps::Folders folders{
        root.filePath("config"), {root.filePath("etc")}, root.filePath("data"), {root.filePath("usr")}, {"XFCE"}};
    XdgLinkLauncher launcher(folders);
    QCOMPARE(launcher.defaultProgram("mailto"), handler);
    // Without a program for mail links, "Oops!" is the answer, and nothing is started.
    if (handler.isEmpty())
        QCOMPARE(launcher.open("mailto:ann@example.org"), ShellResult::NoAssociation);
}

// The folder and "qp.hlp" are joined with exactly one separator, even at the root or when the
// folder already ends with one.
void TestOutreach::helpFilePath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");

    QTest::newRow("root folder") << "/"
                                 << "/qp.hlp";
    QTest::newRow("folder") << "/opt/tinselpick"
                            << "/opt/tinselpick/qp.hlp";
    QTest::newRow("folder with its separator") << "/opt/tinselpick/"
                                               << "/opt/tinselpick/qp.hlp";
}

void TestOutreach::helpFilePath()
{
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QCOMPARE(Module1::helpFilePath(folder), path);
}

// The file beside the executable comes first; otherwise the one in the prefix's share folder; if
// neither exists, the path beside the executable is still returned.
void TestOutreach::helpFileOfInstalledProgram()
{
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QVERIFY(QDir(prefix.path()).mkpath("bin"));
    QVERIFY(QDir(prefix.path()).mkpath("share/tinselpick"));
    const QString bin = prefix.filePath("bin");

    // Neither: the place beside the executable, where the viewer will find nothing.
    QCOMPARE(Module1::helpFileOfProgram(bin), bin + "/qp.hlp");
    QVERIFY(writeFile(prefix.filePath("share/tinselpick/qp.hlp"), "@help x\n@topic a A\n"));
    QCOMPARE(Module1::helpFileOfProgram(bin), prefix.filePath("share/tinselpick/qp.hlp"));
    QVERIFY(writeFile(bin + "/qp.hlp", "@help x\n@topic a A\n"));
    QCOMPARE(Module1::helpFileOfProgram(bin), bin + "/qp.hlp");
}

void TestOutreach::helpTopicsIsSilent_data()
{
    QTest::addColumn<bool>("opens");
    QTest::newRow("viewer opens") << true;
    QTest::newRow("missing file or failing viewer") << false;
}

void TestOutreach::helpTopicsIsSilent()
{
    QFETCH(bool, opens);
    m_desktop->setHelpOpens(opens);
    // Help Topics passes the viewer one path and shows no message, whether or not the viewer
    // opens.
    trigger(m_window.get(), "mnuhelptopics");
    // No message either way: the scripted desktop fails the test on any.
    QCOMPARE(m_desktop->helpFilesShown(),
             QStringList{Module1::helpFileOfProgram(QCoreApplication::applicationDirPath())});
    QVERIFY(m_desktop->helpFilesShown().constFirst().endsWith("/qp.hlp"));
}

// Each topic is written as "id|title|keywords joined by ;", and an empty list means parsing fails.
// Keywords are split on ';', trimmed and freed of empty ones, and later @keywords lines add to
// them. Text before the first topic is ignored, and a tag counts only with a blank after it. A
// file is refused without @help or without topics, if it is not UTF-8, if its markup nests too
// deeply, or if it is too large.
void TestOutreach::helpFileParsing_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("topics"); // "id|title|keyword;keyword"; empty: not a help file

    QTest::newRow("two topics") << QByteArray("@help Title\n@topic a First topic\n@keywords one; two ;;\n<p>x</p>\n"
                                              "@topic b Second\n@keywords three\n@keywords four\n")
                                << QStringList{"a|First topic|one;two", "b|Second|three;four"};
    QTest::newRow("CR LF and a byte order mark")
        << QByteArray("\xef\xbb\xbf@help Title\r\n@topic a First\r\n@keywords one\r\n") << QStringList{"a|First|one"};
    QTest::newRow("text before the first topic is no topic")
        << QByteArray("@help Title\nstray text\n@keywords lost\n@topic a First\n") << QStringList{"a|First|"};
    QTest::newRow("tags need a blank after them")
        << QByteArray("@help Title\n@topic a First\n@keywordsx no\n@topicb no\n") << QStringList{"a|First|"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("no @help line") << QByteArray("@topic a First\n") << QStringList{};
    QTest::newRow("no topics") << QByteArray("@help Title\n<p>x</p>\n") << QStringList{};
    QTest::newRow("not UTF-8") << QByteArray("@help Title\n@topic a F\xe9te\n") << QStringList{};
    QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfe", 5) << QStringList{};

    // Deep nesting would overflow the text layout's stack or hold the window; a flat or shallow topic is fine.
    const auto nested = [](const QByteArray& open, const QByteArray& close, int depth) {
        // A file with one topic whose markup opens `open` `depth` times around one character, then
        // closes it.
        return "@help Title\n@topic a A\n" + open.repeated(depth) + "x" + close.repeated(depth) + "\n";
    };
    QTest::newRow("3000 nested tables") << nested("<table><tr><td>", "</td></tr></table>", 3000) << QStringList{};
    // 32 nested lists are accepted and 33 refused, so one level more than 32 refuses the whole
    // file.
    QTest::newRow("33 nested lists, one too deep") << nested("<ul><li>", "</li></ul>", 33) << QStringList{};
    QTest::newRow("32 nested lists") << nested("<ul><li>", "</li></ul>", 32) << QStringList{"a|A|"};
    // 100 items and paragraphs left open in one list are not counted as 100 levels.
    QTest::newRow("unclosed items and paragraphs do not nest")
        << "@help Title\n@topic a A\n<ul>" + QByteArray("<li><p>x<br>").repeated(100) + "</ul>\n"
        << QStringList{"a|A|"};
    // 20 divs opened over separate lines in each of two topics are accepted.
    QTest::newRow("nesting counts across lines, and per topic")
        << "@help Title\n@topic a A\n" + QByteArray("<div>\n").repeated(20) + "@topic b B\n" +
               QByteArray("<div>\n").repeated(20)
        << QStringList{"a|A|", "b|B|"};
    // The header plus MaxSize bytes is more than MaxSize in all.
    QTest::newRow("too large") << "@help Title\n@topic a A\n" + QByteArray(HelpFile::MaxSize, 'x') << QStringList{};
}

void TestOutreach::helpFileParsing()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, topics);

    const auto help = HelpFile::parse(data);
    QCOMPARE(help.has_value(), !topics.isEmpty());
    if (!help)
        return;
    QCOMPARE(help->title, QString("Title"));
    QStringList found;
    // Rebuilds the row's text form from the parsed topics, in file order.
    for (const HelpTopic& topic : help->topics)
        found.append(topic.id + "|" + topic.title + "|" + topic.keywords.join(';'));
    QCOMPARE(found, topics);
}

// The help shipped with the program must equal the source file. Every topic must have keywords and
// every "#id" link must lead to a topic, and every menu command's caption must appear in the help
// text.
void TestOutreach::shippedHelpCoversEveryCommand()
{
    // The copy beside the test programs is the one the build put beside the executable.
    const QString beside = QCoreApplication::applicationDirPath() + "/../qp.hlp";
    QVERIFY2(QFile::exists(beside), "the build copies qp.hlp beside the executable");
    QFile built(beside), source(sourceHelpFile());
    QVERIFY(built.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
    QCOMPARE(built.readAll(), source.readAll());

    const auto help = HelpFile::load(sourceHelpFile());
    QVERIFY(help.has_value());
    QString text;
    for (const HelpTopic& topic : help->topics) {
        QVERIFY2(!topic.keywords.isEmpty(), qPrintable(topic.id));
        text += topic.html;
        // Every link between topics leads to one.
        static const QRegularExpression link(R"re(href="#([^"]*)")re");
        for (const auto& match : link.globalMatch(topic.html))
            QVERIFY2(help->topicIndex(match.captured(1)) >= 0, qPrintable(match.captured(0)));
    }
    QVERIFY(help->topicIndex("running") >= 0);
    QVERIFY(help->topicIndex("files") >= 0);

    // Every command of the menus and pop-up menus is explained by its caption.
    int commands = 0;
    for (const QMenu* menu : m_window->findChildren<QMenu*>()) {
        for (const QAction* action : menu->actions()) {
            // Separators and entries that open submenus are not commands.
            if (action->isSeparator() || action->menu())
                continue;
            // '&' marks an access key and a trailing "..." opens a dialog; neither appears in the
            // help text.
            QString caption = action->text().remove('&');
            if (caption.endsWith("..."))
                caption.chop(3);
            QVERIFY2(text.contains(caption), qPrintable(caption));
            ++commands;
        }
    }
    // At least 23 commands were found, so an empty menu search cannot pass.
    QVERIFY(commands >= 23);
}

void TestOutreach::helpViewer()
{
    // Topic one lists "shared" and "Shared", which must merge into one index entry; "shared" in
    // both topics gives one entry for each topic.
    const auto help = HelpFile::parse(
        "@help Test Help\n"
        "@topic one First\n@keywords pick; shared; autosave; Shared\n<p>Go to <a href=\"#two\">two</a>.</p>\n"
        "@topic two Second\n@keywords save; shared\n<p>Second text &lt;b&gt;</p>\n");
    QVERIFY(help.has_value());
    HelpViewer viewer(*help);
    viewer.show();
    QCOMPARE(viewer.windowTitle(), QString("Test Help"));

    // Opens at the contents, with the first topic shown.
    auto* tabs = viewer.findChild<QTabWidget*>("HelpTabs");
    auto* contents = viewer.findChild<QListWidget*>("Contents");
    auto* page = viewer.findChild<QTextBrowser*>("Topic");
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(contents->count(), 2);
    QCOMPARE(contents->item(1)->text(), QString("Second"));
    QCOMPARE(viewer.currentTopic(), 0);
    QVERIFY(page->toPlainText().startsWith("First"));

    // The index: sorted, one entry per word and topic in whatever capitals, a shared word names its topics, typing
    // narrows it by the words alone and chooses the first word that begins with the text, and Enter opens the
    // chosen entry.
    auto* index = viewer.findChild<QListWidget*>("Index");
    QStringList entries;
    for (int row = 0; row < index->count(); ++row)
        entries.append(index->item(row)->text());
    // Sorted by word; a word with several topics adds the topic title after a comma.
    QCOMPARE(entries, (QStringList{"autosave", "pick", "save", "shared, First", "shared, Second"}));
    auto* filter = viewer.findChild<QLineEdit*>("IndexFilter");
    // "Sec" matches only the title "Second", which is not an index word, so every row is hidden
    // and Enter leaves topic 0 shown.
    QTest::keyClicks(filter, "Sec");
    for (int row = 0; row < index->count(); ++row)
        QVERIFY2(index->item(row)->isHidden(), "a topic's title is no index word");
    QTest::keyClick(filter, Qt::Key_Return);
    QCOMPARE(viewer.currentTopic(), 0);
    filter->clear();
    QTest::keyClicks(filter, "sa");
    // Filtering hides rows instead of removing them.
    QCOMPARE(entries.size(), index->count());
    QList<bool> shown;
    for (int row = 0; row < index->count(); ++row)
        shown.append(!index->item(row)->isHidden());
    // "sa" appears inside "autosave" and "save" only, but "save" is chosen because it begins with
    // the text.
    QCOMPARE(shown, (QList<bool>{true, false, true, false, false}));
    QCOMPARE(index->currentItem()->text(), QString("save"));
    QTest::keyClick(filter, Qt::Key_Return);
    QCOMPARE(viewer.currentTopic(), 1);
    QCOMPARE(contents->currentRow(), 1);
    QVERIFY(page->toPlainText().contains("Second text <b>"));

    // Links between topics, and nowhere else.
    contents->setCurrentRow(0);
    emit page->anchorClicked(QUrl("#two"));
    QCOMPARE(viewer.currentTopic(), 1);
    // A link to anything other than a topic is ignored.
    emit page->anchorClicked(QUrl("https://www.example.org/"));
    QCOMPARE(viewer.currentTopic(), 1);

    // Back and Forward retrace the topics shown, from the keyboard wherever the focus is.
    QCOMPARE(page->accessibleName(), QString("Second"));
    auto* back = viewer.findChild<QAction*>("Back");
    auto* forward = viewer.findChild<QAction*>("Forward");
    QVERIFY(back->isEnabled());
    QVERIFY(!forward->isEnabled());
    viewer.activateWindow();
    // The window must be active for Alt+Left and Alt+Right to reach the viewer.
    QVERIFY(QTest::qWaitForWindowActive(&viewer));
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(viewer.currentTopic(), 0);
    QCOMPARE(contents->currentRow(), 0);
    QCOMPARE(page->accessibleName(), QString("First"));
    QVERIFY(forward->isEnabled());
    // Alt+Right works with the focus in the contents list as well as on the page.
    QTest::keyClick(contents, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(viewer.currentTopic(), 1);
    QVERIFY(!forward->isEnabled());
    // Going somewhere new from an earlier step replaces the steps after it; the ones before stay.
    back->trigger();
    QCOMPARE(viewer.currentTopic(), 0);
    emit page->anchorClicked(QUrl("#two"));
    QVERIFY(!forward->isEnabled());
    QList<int> before;
    // The history now runs topic 0 (start), 1 (index), 0 (contents row), 1 (link) after the last
    // link replaced the forward step. Going back from the end gives 0, 1, 0.
    while (back->isEnabled()) {
        back->trigger();
        before.append(viewer.currentTopic());
    }
    QCOMPARE(before, (QList<int>{0, 1, 0}));

    // A window of its own for a screen reader, not a pane.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&viewer);
    QVERIFY(window != nullptr);
    QCOMPARE(window->role(), QAccessible::Window);

    // Esc closes it.
    QTest::keyClick(filter, Qt::Key_Escape);
    QVERIFY(!viewer.isVisible());
}

// Each row gives a screen's available area and whether the usual 780 × 540 fits. 800 × 476 leaves
// 428 pixels of height once 48 are kept back, and 960 × 516 leaves 468, so both need a smaller
// size. The second screen starts at x = 1920, so the viewer must be placed on that screen.
void TestOutreach::helpViewerFitsTheScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<bool>("preferredSize");
    QTest::newRow("full HD") << QRect(0, 0, 1920, 1040) << true;
    QTest::newRow("1600 x 1000 at 200%") << QRect(0, 0, 800, 476) << false;
    QTest::newRow("1920 x 1080 at 200%, panel on top") << QRect(0, 24, 960, 516) << false;
    QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << true;
}

void TestOutreach::helpViewerFitsTheScreen()
{
    QFETCH(QRect, available);
    QFETCH(bool, preferredSize);
    const auto help = HelpFile::load(sourceHelpFile());
    QVERIFY(help.has_value());
    HelpViewer viewer(*help);
    viewer.fitInto(available);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));

    // Whole, with room left for a title bar, and at its usual size wherever that fits.
    const QRect room = available.adjusted(0, 0, -16, -48);
    QVERIFY2(
        room.contains(QRect(viewer.pos(), viewer.size())),
        qPrintable(QString("%1,%2 %3x%4").arg(viewer.x()).arg(viewer.y()).arg(viewer.width()).arg(viewer.height())));
    QCOMPARE(viewer.size() == QSize(780, 540), preferredSize);

    // The contents show their longest title whole.
    auto* contents = viewer.findChild<QListWidget*>("Contents");
    // The contents list is wide enough to show its longest title without cutting it.
    QVERIFY2(contents->viewport()->width() >= contents->sizeHintForColumn(0),
             qPrintable(QString::number(contents->viewport()->width())));
}

// An image and a style sheet are written to disk and named by plain path, by file URL and by a
// link tag. The viewer must show the topic without reading any of them.
void TestOutreach::helpPageLoadsNoFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString picture = dir.filePath("picture.png");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));
    const QString sheet = dir.filePath("style.css");
    QVERIFY(writeFile(sheet, "h2 { color: red }"));

    // The arguments fill %1 with the style sheet, %2 with the image path and %3 with its file URL.
    const QString html = QString("<p><img src=\"%2\"><img src=\"%3\"></p><link rel=\"stylesheet\" href=\"%1\">")
                             .arg(sheet, picture, QUrl::fromLocalFile(picture).toString());
    const auto help = HelpFile::parse(("@help H\n@topic a A\n" + html + "\n").toUtf8());
    QVERIFY(help.has_value());
    HelpViewer viewer(*help);
    viewer.show();
    auto* page = viewer.findChild<QTextBrowser*>("Topic");
    QVERIFY(page->toHtml().contains("picture.png")); // the topic is shown, laid out and drawn ...
    (void)page->grab();
    // ... and nothing it names is read: what the page has for it is empty.
    const auto nothingRead = [](const QVariant& resource) {
        // An empty resource is either a null value or empty bytes.
        return resource.isNull() || (resource.userType() == QMetaType::QByteArray && resource.toByteArray().isEmpty());
    };
    for (const QUrl& url : {QUrl(picture), QUrl::fromLocalFile(picture), QUrl(sheet)}) {
        for (const auto type : {QTextDocument::ImageResource, QTextDocument::StyleSheetResource})
            QVERIFY2(nothingRead(page->document()->resource(type, url)), qPrintable(url.toString()));
    }
}

// showHelp returns false and opens no viewer for a missing file or a file the parser refuses. For
// a good file it opens one top-level viewer under the main window, and a second call replaces that
// viewer.
void TestOutreach::qtDesktopHelp()
{
    QtDesktop desktop;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A missing file opens nothing and shows no message.
    QVERIFY(!desktop.showHelp(m_window.get(), dir.filePath("qp.hlp")));
    QVERIFY(m_window->findChild<HelpViewer*>() == nullptr);
    // A crafted file is as silent as a missing one.
    QVERIFY(writeFile(dir.filePath("qp.hlp"), "@help H\n@topic a A\n" + QByteArray("<table><tr><td>").repeated(3000)));
    QVERIFY(!desktop.showHelp(m_window.get(), dir.filePath("qp.hlp")));
    QVERIFY(m_window->findChild<HelpViewer*>() == nullptr);

    QVERIFY(desktop.showHelp(m_window.get(), sourceHelpFile()));
    QPointer<HelpViewer> viewer = m_window->findChild<HelpViewer*>();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QVERIFY(viewer->isWindow());
    // Asking again replaces the window rather than piling up another.
    QVERIFY(desktop.showHelp(m_window.get(), sourceHelpFile()));
    // The old viewer may be deleted later, so the check waits for the guarded pointer to go null.
    QTRY_VERIFY(viewer.isNull());
    // Exactly one viewer remains: the new one.
    QCOMPARE(m_window->findChildren<HelpViewer*>().size(), 1);
}

QTEST_MAIN(TestOutreach)
#include "tst_outreach.moc"
