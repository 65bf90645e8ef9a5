// Whole commands of the real windows, offscreen, with the views attached: what a user waits for.

#include "BenchNames.h"
#include "ScriptedDesktop.h"
#include "Settle.h"
#include "forms/Form2.h"
#include "forms/Form3.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace
{

// Queued before each trigger so the scripted desktop answers the command's first question with OK.
const Desktop::Message AutoPickQuestion{QStringLiteral("Please Confirm"),
                                        QStringLiteral("Automatically pick all names remaining in the list?"),
                                        Desktop::Icon::Question, Desktop::Buttons::OkCancel};

void BM_AutoPickAll(benchmark::State& state)
{
    const QStringList names = participantNames(int(state.range(0)));
    ScriptedDesktop desktop;
    Form2 window;
    window.show();
    QAction* command = window.findChild<QAction*>(QStringLiteral("mnufileauto"));
    for (auto _ : state) {
        // Emptying and refilling the pools is not timed, and settle() lets the views lay out the
        // refilled pools before the clock restarts, so that layout is not charged to the command.
        state.PauseTiming();
        window.session().emptyResults();
        window.session().emptyPools();
        window.session().enterNames(names);
        settle();
        desktop.expect(AutoPickQuestion, Desktop::Answer::Ok);
        state.ResumeTiming();

        command->trigger();
        // Counts the deferred row layout and accessibility work that follow the draw, which the
        // user also waits for.
        settle();
    }
    // All givers must have left the pool and every name must have a result pair.
    if (!window.session().givers().isEmpty() || window.session().results().size() != names.size())
        state.SkipWithError("Auto Pick All did not draw for everybody");
    window.ResultsSaved = true;
}
BENCHMARK(BM_AutoPickAll)->Arg(1024)->Arg(4096)->Arg(32767)->Unit(benchmark::kMillisecond);

void BM_AddNamesOk(benchmark::State& state)
{
    const QStringList names = participantNames(int(state.range(0)));
    ScriptedDesktop desktop;
    Form2 window;
    window.show();
    for (auto _ : state) {
        state.PauseTiming();
        window.session().emptyPools();
        settle();
        // A new dialog holding all the names each iteration, shown and settled before timing
        // resumes, so only the OK click and what it sets off are measured.
        Form3 dialog(&window);
        dialog.appendNames(names);
        dialog.show();
        settle();
        // The dialog's OK button, found by its object name.
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("Command5"));
        state.ResumeTiming();

        ok->click();
        settle();
    }
    // Each iteration refills the emptied pools, so the givers must number exactly the names.
    if (window.session().givers().size() != names.size())
        state.SkipWithError("OK did not enter the names");
}
BENCHMARK(BM_AddNamesOk)->Arg(32767)->Unit(benchmark::kMillisecond);

// Typing one more name into a long list: the duplicate check must not make it sluggish.
void BM_AddNameToLongList(benchmark::State& state)
{
    ScriptedDesktop desktop;
    Form2 window;
    Form3 dialog(&window);
    dialog.appendNames(participantNames(int(state.range(0))));
    dialog.show();
    auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("Text1"));
    // A counter makes every typed name distinct, so the duplicate check never rejects one and each
    // click adds a name.
    int next = 0;
    for (auto _ : state) {
        box->setText(QStringLiteral("Newcomer %1").arg(next++));
        dialog.Command1_Click();
    }
}
// Few enough iterations that the list never reaches its limit.
BENCHMARK(BM_AddNameToLongList)->Arg(32000)->Iterations(500)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless the caller chose one, so the benchmarks need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before benchmark::Initialize: QApplication removes the options it recognises from
    // argc and argv, and the benchmark library then parses what is left.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
