#include "hook/IMessageSink.h"
#include "hook/MHookMe2.h"

#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <functional>
#include <stdexcept>

namespace
{

// Events of our own, so that what the tests look at is never mixed with the events Qt sends a widget anyway.
const auto Ping = QEvent::Type(QEvent::registerEventType());
const auto Quiet = QEvent::Type(QEvent::registerEventType());

// An event carrying a rectangle, as a window system's "about to move" notice would: a sink may change it on the way.
class RectEvent : public QEvent
{
public:
    explicit RectEvent(const QRect& rect) : QEvent(Ping), rect(rect) {}
    QRect rect;
};

bool ours(const QEvent* event)
{
    return event->type() == Ping || event->type() == Quiet;
}

// A window that writes down what its own handling received. It handles Ping and declines Quiet.
class Probe : public QWidget
{
public:
    explicit Probe(QStringList* log = nullptr) : m_log(log) {}
    int handled = 0;
    QRect lastRect;

protected:
    bool event(QEvent* event) override
    {
        if (m_log != nullptr && (ours(event) || event->type() == QEvent::Move))
            *m_log << QStringLiteral("window %1").arg(int(event->type()));
        if (!ours(event))
            return QWidget::event(event);
        ++handled;
        if (auto* rectEvent = dynamic_cast<RectEvent*>(event))
            lastRect = rectEvent->rect;
        return event->type() == Ping;
    }

private:
    QStringList* m_log;
};

// A sink that writes down what it saw and then does what the test told it to.
class Sink : public IMessageSink
{
public:
    enum class Mode { PassOn, Answer, Fail, Rewrite };
    Mode mode = Mode::PassOn;
    qintptr answer = 0;
    QRect rewriteTo;
    // Our own events, with the window they came for.
    QList<QPair<QWidget*, QEvent::Type>> seen;
    // Every event's type, Qt's own included.
    QList<QEvent::Type> everything;
    QStringList* log = nullptr;
    // Runs inside the handling of our events, before the sink decides.
    std::function<void(QWidget*)> during;

    qintptr WindowProc(QWidget* hWnd, QEvent* event) override
    {
        everything << event->type();
        if (log != nullptr && (ours(event) || event->type() == QEvent::Move))
            *log << QStringLiteral("sink %1").arg(int(event->type()));
        if (!ours(event))
            return MHookMe2::CallOldWindowProc(hWnd, event);
        seen << qMakePair(hWnd, event->type());
        if (during)
            during(hWnd);
        switch (mode) {
        case Mode::Answer:
            return answer;
        case Mode::Fail:
            throw std::runtime_error("sink failed");
        case Mode::Rewrite:
            // Only a RectEvent has a rectangle: a plain event of the same type must not be written into.
            if (auto* rectEvent = dynamic_cast<RectEvent*>(event))
                rectEvent->rect = rewriteTo;
            return MHookMe2::CallOldWindowProc(hWnd, event);
        case Mode::PassOn:
            break;
        }
        return MHookMe2::CallOldWindowProc(hWnd, event);
    }
};

// Writes down the properties a window loses. Installed before the hook, it sees only what the hook lets through.
class PropertyWatch : public QObject
{
public:
    QStringList removed;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange) {
            const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
            if (!watched->property(name).isValid())
                removed << QString::fromLatin1(name);
        }
        return false;
    }
};

bool hasHookProperties(const QObject* window)
{
    return window->property("ObjectPointer").isValid() || window->property("OldWindowProc").isValid();
}

} // namespace

class TestHook : public QObject
{
    Q_OBJECT
private slots:
    void contract_data();
    void contract();
    void hookingTwiceKeepsTheFirstSink();
    void unhookingAWindowNeverHookedDoesNothing();
    void destroyingAWindowUnhooksItBeforeItIsGone();
    void oneSinkServesSeveralWindows();
    void dispatchReenters();
    void aSinkMayUnhookTheWindowItIsHandling();
    void qtEventsReachTheSinkBeforeTheWindow();
};

void TestHook::contract_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("declinedByWindow");
    QTest::addColumn<qlonglong>("result");
    QTest::addColumn<bool>("windowSawIt");
    QTest::addColumn<QRect>("rectTheWindowSaw");
    QTest::addColumn<bool>("hookedAfter");

    const QRect sent(10, 20, 30, 40);
    const QRect rewritten(1, 2, 3, 4);
    QTest::newRow("passed on: the window's result comes back")
        << int(Sink::Mode::PassOn) << false << 1LL << true << sent << true;
    QTest::newRow("passed on, declined by the window: its 0 comes back")
        << int(Sink::Mode::PassOn) << true << 0LL << true << QRect() << true;
    QTest::newRow("answered by the sink: the window never sees it")
        << int(Sink::Mode::Answer) << false << 42LL << false << QRect() << true;
    QTest::newRow("rewritten by the sink: the window acts on the new data")
        << int(Sink::Mode::Rewrite) << false << 1LL << true << rewritten << true;
    QTest::newRow("sink fails: result 0, the window is unhooked")
        << int(Sink::Mode::Fail) << false << 0LL << false << QRect() << false;
}

void TestHook::contract()
{
    QFETCH(int, mode);
    QFETCH(bool, declinedByWindow);
    QFETCH(qlonglong, result);
    QFETCH(bool, windowSawIt);
    QFETCH(QRect, rectTheWindowSaw);
    QFETCH(bool, hookedAfter);

    Sink sink;
    Probe window;
    sink.mode = Sink::Mode(mode);
    sink.answer = 42;
    sink.rewriteTo = QRect(1, 2, 3, 4);
    MHookMe2::HookWindow(&window, &sink);
    QVERIFY(MHookMe2::isHooked(&window));

    // HookWindowProc is what Qt runs for every event of the hooked window; calling it directly shows the result.
    RectEvent rectEvent(QRect(10, 20, 30, 40));
    QEvent quiet(Quiet);
    QEvent* event = declinedByWindow ? &quiet : static_cast<QEvent*>(&rectEvent);
    QCOMPARE(qlonglong(MHookMe2::HookWindowProc(&window, event)), result);
    QCOMPARE(sink.seen.size(), 1);
    QCOMPARE(window.handled, windowSawIt ? 1 : 0);
    QCOMPARE(window.lastRect, rectTheWindowSaw);
    QCOMPARE(MHookMe2::isHooked(&window), hookedAfter);
    QCOMPARE(hasHookProperties(&window), hookedAfter);

    // The next event, sent the ordinary way: through the sink while hooked, straight to the window once unhooked.
    const int handledBefore = window.handled;
    QEvent next(Ping);
    QCoreApplication::sendEvent(&window, &next);
    QCOMPARE(sink.seen.size(), hookedAfter ? 2 : 1);
    if (!hookedAfter)
        QCOMPARE(window.handled, handledBefore + 1);
}

void TestHook::hookingTwiceKeepsTheFirstSink()
{
    Sink first;
    Sink second;
    Probe window;
    second.mode = Sink::Mode::Answer;
    MHookMe2::HookWindow(&window, &first);
    MHookMe2::HookWindow(&window, &first);
    MHookMe2::HookWindow(&window, &second);

    QEvent ping(Ping);
    QCoreApplication::sendEvent(&window, &ping);
    QCOMPARE(first.seen.size(), 1);
    QVERIFY(second.seen.isEmpty());
    // Hooked once, so one unhook ends it and the window's own handling runs once, not twice.
    QCOMPARE(window.handled, 1);
    MHookMe2::UnhookWindow(&window);
    QVERIFY(!MHookMe2::isHooked(&window));
    QCoreApplication::sendEvent(&window, &ping);
    QCOMPARE(first.seen.size(), 1);
    QCOMPARE(window.handled, 2);

    // A window unhooked may be hooked again, now with the other sink.
    MHookMe2::HookWindow(&window, &second);
    QCoreApplication::sendEvent(&window, &ping);
    QCOMPARE(second.seen.size(), 1);
    QCOMPARE(window.handled, 2);
}

void TestHook::unhookingAWindowNeverHookedDoesNothing()
{
    Probe window;
    MHookMe2::UnhookWindow(&window);
    MHookMe2::UnhookWindow(&window);
    QVERIFY(!MHookMe2::isHooked(&window));
    QVERIFY(!hasHookProperties(&window));

    QEvent ping(Ping);
    QCoreApplication::sendEvent(&window, &ping);
    QCOMPARE(window.handled, 1);

    // An event handed to the hook's dispatch for a window without a sink goes nowhere and gives 0.
    QCOMPARE(qlonglong(MHookMe2::HookWindowProc(&window, &ping)), 0LL);
    QCOMPARE(window.handled, 1);
}

void TestHook::destroyingAWindowUnhooksItBeforeItIsGone()
{
    Sink sink;
    PropertyWatch watch;
    auto* window = new Probe;
    window->installEventFilter(&watch);
    MHookMe2::HookWindow(window, &sink);

    delete window;
    QVERIFY(!sink.everything.isEmpty());
    QCOMPARE(sink.everything.last(), QEvent::Destroy);
    // Both properties went while the window was still there to lose them.
    QCOMPARE(watch.removed, (QStringList{"ObjectPointer", "OldWindowProc"}));
}

void TestHook::oneSinkServesSeveralWindows()
{
    Sink sink;
    Probe first;
    Probe second;
    MHookMe2::HookWindow(&first, &sink);
    MHookMe2::HookWindow(&second, &sink);

    QEvent ping(Ping);
    QCoreApplication::sendEvent(&second, &ping);
    QCoreApplication::sendEvent(&first, &ping);
    const QList<QPair<QWidget*, QEvent::Type>> expected = {{&second, Ping}, {&first, Ping}};
    QCOMPARE(sink.seen, expected);
    QCOMPARE(first.handled, 1);
    QCOMPARE(second.handled, 1);

    // Unhooking one leaves the other hooked.
    MHookMe2::UnhookWindow(&first);
    QVERIFY(MHookMe2::isHooked(&second));
    QCoreApplication::sendEvent(&first, &ping);
    QCoreApplication::sendEvent(&second, &ping);
    QCOMPARE(sink.seen.size(), 3);
    QCOMPARE(sink.seen.last().first, &second);
}

void TestHook::dispatchReenters()
{
    // While handling an event of one window, the sink sends events to that window and to another hooked window;
    // each nested event goes through the sink and gets its own result, and the outer one keeps its own.
    Sink sink;
    Probe first;
    Probe second;
    MHookMe2::HookWindow(&first, &sink);
    MHookMe2::HookWindow(&second, &sink);
    QList<qlonglong> nestedResults;
    sink.during = [&](QWidget* hWnd) {
        if (hWnd != &first || sink.seen.size() > 1)
            return;
        QEvent quiet(Quiet);
        nestedResults << MHookMe2::HookWindowProc(&second, &quiet);
        QEvent ping(Ping);
        nestedResults << MHookMe2::HookWindowProc(&first, &ping);
    };

    QEvent ping(Ping);
    QCOMPARE(qlonglong(MHookMe2::HookWindowProc(&first, &ping)), 1LL);
    QCOMPARE(nestedResults, (QList<qlonglong>{0, 1}));
    const QList<QPair<QWidget*, QEvent::Type>> expected = {{&first, Ping}, {&second, Quiet}, {&first, Ping}};
    QCOMPARE(sink.seen, expected);
    QCOMPARE(first.handled, 2);
    QCOMPARE(second.handled, 1);
}

void TestHook::aSinkMayUnhookTheWindowItIsHandling()
{
    // The main window unhooks itself while it handles its own close; the event still reaches the window, and its
    // later events go to it directly.
    Sink sink;
    Probe window;
    MHookMe2::HookWindow(&window, &sink);
    sink.during = [](QWidget* hWnd) { MHookMe2::UnhookWindow(hWnd); };

    QEvent ping(Ping);
    QCOMPARE(qlonglong(MHookMe2::HookWindowProc(&window, &ping)), 1LL);
    QCOMPARE(window.handled, 1);
    QVERIFY(!MHookMe2::isHooked(&window));
    QCoreApplication::sendEvent(&window, &ping);
    QCOMPARE(sink.seen.size(), 1);
    QCOMPARE(window.handled, 2);
}

void TestHook::qtEventsReachTheSinkBeforeTheWindow()
{
    QStringList log;
    Sink sink;
    sink.log = &log;
    Probe window(&log);
    window.resize(120, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MHookMe2::HookWindow(&window, &sink);

    log.clear();
    window.move(window.pos() + QPoint(7, 5));
    QTRY_VERIFY(!log.isEmpty());
    const QString move = QString::number(int(QEvent::Move));
    QCOMPARE(log.mid(0, 2), (QStringList{"sink " + move, "window " + move}));

    // A sink that keeps an event to itself keeps it from the window, whatever the event.
    log.clear();
    sink.mode = Sink::Mode::Answer;
    QEvent ping(Ping);
    QVERIFY(QCoreApplication::sendEvent(&window, &ping));
    QCOMPARE(log, QStringList{"sink " + QString::number(int(Ping))});
    MHookMe2::UnhookWindow(&window);
}

QTEST_MAIN(TestHook)
#include "tst_hook.moc"
