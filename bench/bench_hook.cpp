// What the window hook adds to every event of a hooked window: the main window's events all pass through it.

#include "forms/Form2.h"
#include "hook/IMessageSink.h"
#include "hook/MHookMe2.h"

#include <QCoreApplication>
#include <QEvent>

#include <benchmark/benchmark.h>

namespace
{

// Passes everything on, as the main window's sink does for all but a handful of events.
class PassOn : public IMessageSink
{
public:
    qintptr WindowProc(QWidget* hWnd, QEvent* event) override { return MHookMe2::CallOldWindowProc(hWnd, event); }
};

// An event type the window does nothing with, so the figure is the delivery alone.
const auto Idle = QEvent::Type(QEvent::registerEventType());

void BM_EventToMainWindow(benchmark::State& state)
{
    const bool hooked = state.range(0) != 0;
    PassOn sink;
    Form2 window;
    if (hooked)
        MHookMe2::HookWindow(&window, &sink);
    QEvent event(Idle);
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoreApplication::sendEvent(&window, &event));
    MHookMe2::UnhookWindow(&window);
    state.SetLabel(hooked ? "hooked" : "not hooked");
}
BENCHMARK(BM_EventToMainWindow)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

} // namespace
