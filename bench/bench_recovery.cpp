// Keeping the exchange for recovery: the write that follows every change, on the largest exchange, must stay far
// below what a command may cost; and reading it back at start-up.

#include "BenchNames.h"
#include "ScriptedDesktop.h"
#include "forms/Form2.h"
#include "recovery/RecoveryFormat.h"
#include "recovery/RecoveryKeeper.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

// Every participant has drawn: as many names in the file as the exchange ever holds.
void drawnExchange(Form2& window, int count)
{
    window.session().enterNames(participantNames(count));
    window.AutoPickAll();
}

// One whole write as the keeper makes it after a change: snapshot, text, check sum, written whole and synced.
void BM_RecoveryWrite(benchmark::State& state)
{
    ScriptedDesktop desktop;
    Form2 window;
    drawnExchange(window, int(state.range(0)));
    QTemporaryDir folder;
    RecoveryKeeper keeper(folder.path(), [&window] { return window.recoveryState(); });
    if (!keeper.claimSlot()) {
        state.SkipWithError("no recovery slot");
        return;
    }
    for (auto _ : state) {
        if (!keeper.writeNow()) {
            state.SkipWithError("the recovery file could not be written");
            return;
        }
    }
    state.counters["bytes"] = double(QFile(keeper.filePath()).size());
}
BENCHMARK(BM_RecoveryWrite)->Arg(32767)->Unit(benchmark::kMillisecond);

void BM_RecoveryRead(benchmark::State& state)
{
    ScriptedDesktop desktop;
    Form2 window;
    drawnExchange(window, int(state.range(0)));
    const QByteArray text = recoveryText(window.recoveryState());
    for (auto _ : state) {
        const RecoveryReading reading = readRecoveryText(text);
        if (!reading.state) {
            state.SkipWithError("the recovery text did not read back");
            return;
        }
        benchmark::DoNotOptimize(reading.state->results.size());
    }
}
BENCHMARK(BM_RecoveryRead)->Arg(32767)->Unit(benchmark::kMillisecond);

} // namespace
