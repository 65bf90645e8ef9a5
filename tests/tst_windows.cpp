// What only the Windows program does, against Windows itself (run under Wine on Linux): the registry as the
// settings store, the shell's "open" verb, text in the ANSI code page, and the tutorial's drag refused before the
// window moves.

#include "ScriptedDesktop.h"
#include "StoreAndFiles.h"
#include "TestHelpers.h"
#include "files/TextEncoding.h"
#include "forms/Form1.h"
#include "forms/Form2.h"
#include "forms/Form4.h"
#include "forms/Form5.h"
#include "forms/FrmAbt.h"
#include "hook/IMessageSink.h"
#include "hook/MHookMe2.h"
#include "hook/WindowMovingEvent.h"
#include "settings/CRegSettings.h"
#include "shell/Module1.h"
#include "shell/SystemShell.h"

#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QWidget>

#include <memory>

#include <dwmapi.h>
#include <windows.h>

namespace
{

// A company of its own, so the test never meets the settings of an installed Tinselpick.
const QString TestCompany = QStringLiteral("Quillmere Test");
const wchar_t TestOptionsKey[] = L"Software\\Quillmere Test\\Tinselpick\\Options";

struct RegistryValue {
    DWORD type = REG_NONE;
    QString text;
    bool found = false;
};

RegistryValue readRegistry(const wchar_t* key, const QString& name)
{
    RegistryValue value;
    wchar_t buffer[1024];
    DWORD size = sizeof buffer;
    const LONG status = RegGetValueW(HKEY_CURRENT_USER, key, reinterpret_cast<LPCWSTR>(name.utf16()),
                                     RRF_RT_ANY | RRF_NOEXPAND, &value.type, buffer, &size);
    if (status != ERROR_SUCCESS)
        return value;
    value.found = true;
    if (value.type == REG_SZ)
        value.text = QString::fromWCharArray(buffer, int(size / sizeof(wchar_t))).section(QChar(0), 0, 0);
    return value;
}

HWND handleOf(QWidget* widget)
{
    return reinterpret_cast<HWND>(widget->winId());
}

RECT windowRect(HWND hwnd)
{
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return rect;
}

// A drag of `offset` as the window system announces it: the frame the window would have, sent before it moves.
RECT announceDrag(HWND hwnd, QPoint offset)
{
    RECT rect = windowRect(hwnd);
    OffsetRect(&rect, offset.x(), offset.y());
    SendMessageW(hwnd, WM_MOVING, WMSZ_TOP, reinterpret_cast<LPARAM>(&rect));
    return rect;
}

bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The frame as the user sees it: without the resize border Windows 10 does not draw, where there is one.
RECT drawnRect(HWND hwnd)
{
    RECT rect{};
    if (FAILED(DwmGetWindowAttribute(hwnd, DWMWA_EXTENDED_FRAME_BOUNDS, &rect, sizeof rect)) || rect.right <= rect.left)
        rect = windowRect(hwnd);
    return rect;
}

// One key pressed and let go, as the keyboard sends it to whichever window has the focus.
void pressKey(WORD key)
{
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = key;
    inputs[1] = inputs[0];
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

QString rectText(const RECT& rect)
{
    return QStringLiteral("(%1,%2)-(%3,%4)").arg(rect.left).arg(rect.top).arg(rect.right).arg(rect.bottom);
}

} // namespace

class TestWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void settingsAreRegistryStrings_data();
    void settingsAreRegistryStrings();
    void deletingTheSectionRemovesTheKey();
    void shellOpen_data();
    void shellOpen();
    void textFilesUseTheAnsiCodePage_data();
    void textFilesUseTheAnsiCodePage();
    void filesWithoutAMarkReadAsUtf8WhenTheyAre_data();
    void filesWithoutAMarkReadAsUtf8WhenTheyAre();
    void dialogsTakeTheKeyboardAsTheyOpen_data();
    void dialogsTakeTheKeyboardAsTheyOpen();
    void theStartupScreenHasATaskBarButton();
    void theTutorialsDragIsRefusedBeforeItMoves_data();
    void theTutorialsDragIsRefusedBeforeItMoves();
    void anUnhookedWindowMovesFreely();
};

void TestWindows::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    switchOffStartupScreen();
}

void TestWindows::cleanup()
{
    CRegSettings settings;
    settings.Company(TestCompany);
    settings.DeleteSetting(QStringLiteral("Options"), {});
}

void TestWindows::settingsAreRegistryStrings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("start-up screen off") << "Show splash"
                                         << "0";
    QTest::newRow("folder") << "Last Used Folder"
                            << "C:\\Users\\Organiser\\Documents";
    QTest::newRow("folder beyond the code page") << "Last Used Folder"
                                                 << "C:\\Users\\Łukasz\\Документы\\贈り物";
    QTest::newRow("empty") << "Last Used Folder"
                           << "";
}

void TestWindows::settingsAreRegistryStrings()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    CRegSettings settings;
    settings.Company(TestCompany);
    QVERIFY(settings.SaveSetting(QStringLiteral("Options"), name, text));

    const RegistryValue stored = readRegistry(TestOptionsKey, name);
    QVERIFY(stored.found);
    QCOMPARE(stored.type, DWORD(REG_SZ));
    QCOMPARE(stored.text, text);
    QCOMPARE(settings.GetSetting(QStringLiteral("Options"), name, QStringLiteral("<none>")), text);
}

void TestWindows::deletingTheSectionRemovesTheKey()
{
    CRegSettings settings;
    settings.Company(TestCompany);
    QVERIFY(settings.SaveSetting(QStringLiteral("Options"), QStringLiteral("Show splash"), QStringLiteral("1")));
    QVERIFY(settings.DeleteSetting(QStringLiteral("Options"), {}));
    HKEY key = nullptr;
    QCOMPARE(RegOpenKeyExW(HKEY_CURRENT_USER, TestOptionsKey, 0, KEY_READ, &key), LONG(ERROR_FILE_NOT_FOUND));
}

void TestWindows::shellOpen_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("result");
    // The one failure the user is told about: nothing is registered for the link's kind.
    QTest::newRow("no program for the scheme") << "tinselpick-no-such-scheme:gift" << ShellResult::NoAssociation;
    QTest::newRow("missing file") << "C:\\no such folder\\no such file.tinselpick" << ShellResult::FileNotFound;
}

void TestWindows::shellOpen()
{
    QFETCH(QString, target);
    QFETCH(int, result);
    QCOMPARE(SystemShell::open(nullptr, target), result);
}

void TestWindows::textFilesUseTheAnsiCodePage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain") << "Ann > Bob\r\n" << QByteArray("Ann > Bob\r\n");
    QTest::newRow("accents") << "Zoë > Åsa\r\n" << QByteArray("Zo\xEB > \xC5sa\r\n");
    QTest::newRow("euro sign") << "€5 limit"
                               << QByteArray("\x80"
                                             "5 limit");
    // Windows would quietly write "Lukasz" ("best fit"): the name goes out as UTF-8 instead.
    QTest::newRow("outside the code page") << "Łukasz"
                                           << QByteArray("\xEF\xBB\xBF"
                                                         "\xC5\x81ukasz");
    QTest::newRow("chinese") << "王芳"
                             << QByteArray("\xEF\xBB\xBF"
                                           "\xE7\x8E\x8B\xE8\x8A\xB3");
}

void TestWindows::textFilesUseTheAnsiCodePage()
{
    if (GetACP() != 1252)
        QSKIP("the expected bytes are those of code page 1252");
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encodeFileText(text), bytes);
    QCOMPARE(decodeFileText(bytes), text);
}

void TestWindows::filesWithoutAMarkReadAsUtf8WhenTheyAre_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Notepad writes UTF-8 without a byte-order mark, and so do Linux editors.
    QTest::newRow("utf-8 from notepad") << QByteArray("Zo\xC3\xAB\r\n\xC5\x81ukasz\r\n") << "Zoë\r\nŁukasz\r\n";
    QTest::newRow("code page") << QByteArray("Zo\xEB\r\nRen\xE9"
                                             "e\r\n")
                               << "Zoë\r\nRenée\r\n";
    QTest::newRow("ascii") << QByteArray("Ann\r\n") << "Ann\r\n";
}

void TestWindows::filesWithoutAMarkReadAsUtf8WhenTheyAre()
{
    if (GetACP() != 1252)
        QSKIP("the code page row is in code page 1252");
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeFileText(bytes), text);
}

void TestWindows::dialogsTakeTheKeyboardAsTheyOpen_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("pick") << "pick";
    QTest::newRow("about") << "about";
    QTest::newRow("tell a friend") << "tell a friend";
}

void TestWindows::dialogsTakeTheKeyboardAsTheyOpen()
{
    // Tool windows are shown without being activated: the dialog would sit with a grey title bar over a disabled
    // main window, and Esc would go nowhere until a click.
    QFETCH(QString, dialog);
    ScriptedDesktop desktop;
    Form2 window;
    window.Form_Load();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QTRY_VERIFY(GetForegroundWindow() == handleOf(&window));

    std::unique_ptr<QDialog> opened;
    if (dialog == "pick") {
        auto pick = std::make_unique<Form1>(&window);
        pick->setGiver(QStringLiteral("Ann"));
        opened = std::move(pick);
    } else if (dialog == "about") {
        opened = std::make_unique<FrmAbt>(&window);
    } else {
        opened = std::make_unique<Form5>(&window);
    }
    bool active = false;
    bool escaped = false;
    QTimer::singleShot(0, [&] {
        active = QTest::qWaitFor([&] { return GetForegroundWindow() == handleOf(opened.get()); }, 5000);
        pressKey(VK_ESCAPE);
        escaped = QTest::qWaitFor([&] { return !opened->isVisible(); }, 5000);
        if (opened->isVisible())
            opened->reject();
    });
    opened->exec();
    QVERIFY2(active, "the dialog opened without being the active window");
    QVERIFY2(escaped, "Esc did not reach the dialog the moment it opened");
    VERIFY_SCRIPT_DONE(desktop);
}

void TestWindows::theStartupScreenHasATaskBarButton()
{
    // The start-up screen is the only window when the program starts: a window owned by none and no tool window,
    // which is what gives it a task bar button, and it has the keyboard.
    CRegSettings settings = programSettings();
    QVERIFY(settings.SaveSetting(QStringLiteral("Options"), QStringLiteral("Show splash"), QStringLiteral("1")));
    const auto restore = qScopeGuard([] { switchOffStartupScreen(); });
    ScriptedDesktop desktop;
    Form2 window;
    bool seen = false;
    LONG_PTR exStyle = 0;
    HWND owner = nullptr;
    bool active = false;
    QTimer::singleShot(0, [&] {
        auto* screen = qobject_cast<FrmAbt*>(QApplication::activeModalWidget());
        if (screen == nullptr)
            return;
        seen = true;
        const HWND hwnd = handleOf(screen);
        active = QTest::qWaitFor([&] { return GetForegroundWindow() == hwnd; }, 5000);
        exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
        owner = GetWindow(hwnd, GW_OWNER);
        pressKey(VK_RETURN); // OK
        if (!QTest::qWaitFor([&] { return !screen->isVisible(); }, 5000))
            screen->reject();
    });
    window.Form_Load();
    QCoreApplication::processEvents();
    QVERIFY(seen);
    QVERIFY2(owner == nullptr, "the start-up screen is owned by the hidden main window");
    QVERIFY2((exStyle & WS_EX_TOOLWINDOW) == 0, "the start-up screen is a tool window");
    QVERIFY2(active, "the start-up screen opened without the keyboard");
    VERIFY_SCRIPT_DONE(desktop);
}

void TestWindows::theTutorialsDragIsRefusedBeforeItMoves_data()
{
    // Display scales, as Qt's scale factor: the window system's rectangles are in device pixels, Qt's in
    // device-independent ones, and a mix-up shows only where the two differ.
    QTest::addColumn<QByteArray>("scale");
    QTest::newRow("100%") << QByteArray("1");
    QTest::newRow("150%") << QByteArray("1.5");
    QTest::newRow("200%") << QByteArray("2");
}

void TestWindows::theTutorialsDragIsRefusedBeforeItMoves()
{
    QFETCH(QByteArray, scale);
    // The scale is the program's from its start: each one runs in a program of its own.
    if (qgetenv("QT_SCALE_FACTOR") != scale) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("theTutorialsDragIsRefusedBeforeItMoves:") + QString::fromLatin1(QTest::currentDataTag()),
             QStringLiteral("-platform"), QStringLiteral("windows")});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        return;
    }

    ScriptedDesktop desktop;
    Form2 window;
    window.Form_Load();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    trigger(&window, "mnuhelptut");
    auto* tutorial = window.findChild<Form4*>();
    QVERIFY(tutorial != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(tutorial));
    const HWND hwnd = handleOf(tutorial);

    // Flush: the tutorial's frame starts where the main window's ends, at the same height.
    const RECT main = drawnRect(handleOf(&window));
    QTRY_COMPARE(drawnRect(hwnd).left, main.right);
    QCOMPARE(drawnRect(hwnd).top, main.top);

    const RECT docked = windowRect(hwnd);
    for (const QPoint offset : {QPoint(120, 90), QPoint(30, 20), QPoint(-7, 3)}) {
        const RECT granted = announceDrag(hwnd, offset);
        QVERIFY2(sameRect(granted, docked),
                 qPrintable(QStringLiteral("the drag was rewritten to %1, not to the docked %2")
                                .arg(rectText(granted), rectText(docked))));
        QVERIFY(sameRect(windowRect(hwnd), docked));
    }
    VERIFY_SCRIPT_DONE(desktop);
}

void TestWindows::anUnhookedWindowMovesFreely()
{
    // A hooked window whose sink leaves the frame alone, next to one that is not hooked: neither drag is touched.
    struct PassingSink : IMessageSink {
        qintptr WindowProc(QWidget* hWnd, QEvent* event) override { return MHookMe2::CallOldWindowProc(hWnd, event); }
    } sink;
    QWidget hooked;
    QWidget plain;
    for (QWidget* widget : {&hooked, &plain}) {
        widget->resize(200, 100);
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
    }
    MHookMe2::HookWindow(&hooked, &sink);
    for (QWidget* widget : {&hooked, &plain}) {
        RECT expected = windowRect(handleOf(widget));
        OffsetRect(&expected, 30, 20);
        QVERIFY(sameRect(announceDrag(handleOf(widget), QPoint(30, 20)), expected));
    }
    MHookMe2::UnhookWindow(&hooked);
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
