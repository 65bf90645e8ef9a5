// What only the Windows program does, against Windows itself (run under Wine on Linux): the registry as the
// settings store, the shell's "open" verb, text in the ANSI code page, and the tutorial's drag refused before the
// window moves.

#include "ScriptedDesktop.h"
#include "TestHelpers.h"
#include "files/TextEncoding.h"
#include "forms/Form2.h"
#include "forms/Form4.h"
#include "hook/IMessageSink.h"
#include "hook/MHookMe2.h"
#include "hook/WindowMovingEvent.h"
#include "settings/CRegSettings.h"
#include "shell/Module1.h"
#include "shell/SystemShell.h"

#include <QStandardPaths>
#include <QWidget>

#include <memory>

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

void TestWindows::theTutorialsDragIsRefusedBeforeItMoves()
{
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
    const RECT docked = windowRect(hwnd);

    const RECT granted = announceDrag(hwnd, QPoint(120, 90));
    QVERIFY2(sameRect(granted, docked), "the drag was not rewritten to the docked place");
    QVERIFY(sameRect(windowRect(hwnd), docked));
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
