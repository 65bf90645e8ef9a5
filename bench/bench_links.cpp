// What a click on a link costs before the browser or mail program is started: finding the desktop's program for
// the link's kind. It runs on the window's thread, so the window waits for exactly this long.

#include "shell/XdgMimeApps.h"

#include <QProcess>

#include <benchmark/benchmark.h>

namespace
{

// The lookup the program makes, over this machine's own records.
void BM_DefaultProgramLookup(benchmark::State& state)
{
    const XdgMimeApps apps(XdgMimeApps::fromEnvironment());
    const QString type =
        state.range(0) == 0 ? QStringLiteral("x-scheme-handler/mailto") : QStringLiteral("x-scheme-handler/https");
    for (auto _ : state)
        benchmark::DoNotOptimize(apps.defaultApplication(type));
    state.SetLabel(type.toStdString());
}
BENCHMARK(BM_DefaultProgramLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// For comparison: asking `xdg-mime`, a shell script, the same question in a process of its own.
void BM_XdgMimeProcess(benchmark::State& state)
{
    for (auto _ : state) {
        QProcess query;
        query.start(QStringLiteral("xdg-mime"),
                    {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
        query.waitForFinished(-1);
        benchmark::DoNotOptimize(query.readAllStandardOutput());
    }
}
BENCHMARK(BM_XdgMimeProcess)->Unit(benchmark::kMillisecond);

} // namespace
