// Auto Pick All on pools that make random runs dead-end: the whole command, from the question to its message.

#include "BenchNames.h"
#include "HardExchanges.h"
#include "ScriptedDesktop.h"
#include "draw/CompleteDraw.h"
#include "forms/Form2.h"

#include <QAction>
#include <QApplication>

#include <benchmark/benchmark.h>

#include <random>

namespace
{

// Answers OK to every message box and remembers the last one, whatever its text.
class AgreeingDesktop : public ScriptedDesktop
{
public:
    Answer message(QWidget*, const Message& message) override
    {
        last = message;
        return message.buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }
    Message last;
};

// Runs Auto Pick All on `names` once per iteration; the command must end with an "Alert" and change nothing.
void runFailingAutoPick(benchmark::State& state, const QStringList& names, const Exclusions& exclusions = {})
{
    AgreeingDesktop desktop;
    Form2 window;
    window.show();
    window.session().enterNames(names);
    window.session().setExclusions(exclusions);
    QApplication::processEvents();
    QAction* command = window.findChild<QAction*>(QStringLiteral("mnufileauto"));
    for (auto _ : state) {
        desktop.last = {};
        command->trigger();
        QApplication::processEvents();
    }
    if (desktop.last.caption != QStringLiteral("Alert") || !window.session().results().isEmpty())
        state.SkipWithError("Auto Pick All did not end with its alert");
    state.SetLabel(desktop.last.text.left(120).toStdString());
}

// Names A0 ... A16382 and as many copies of X: every X giver may only draw an A who has not drawn an X, so every
// run is bound to strand an X.
void BM_AutoPickAllManyCopies(benchmark::State& state)
{
    const int half = int(state.range(0)) / 2;
    QStringList names;
    names.reserve(2 * half);
    for (int i = 0; i < half; ++i)
        names.append(QStringLiteral("A%1").arg(i));
    for (int i = 0; i < half; ++i)
        names.append(QStringLiteral("X"));
    runFailingAutoPick(state, names);
}
BENCHMARK(BM_AutoPickAllManyCopies)->Arg(32766)->Unit(benchmark::kMillisecond);

// Households of 2 to 6 neighbours, each excluded within itself, and 5,000 pairs from last year between households.
Exclusions neighbourhoodExclusions(const QStringList& names)
{
    std::mt19937 generator(2026);
    Exclusions exclusions;
    std::vector<int> householdOf(names.size());
    for (int first = 0, household = 0; first < names.size(); ++household) {
        const int size = std::min(std::uniform_int_distribution<int>(2, 6)(generator), int(names.size()) - first);
        for (int i = first; i < first + size; ++i)
            householdOf[i] = household;
        if (size >= 2)
            exclusions.addHousehold(names.mid(first, size));
        first += size;
    }
    std::uniform_int_distribution<int> anyone(0, int(names.size()) - 1);
    for (int added = 0; added < 5000;) {
        const int giver = anyone(generator);
        const int recipient = anyone(generator);
        if (householdOf[giver] != householdOf[recipient] && exclusions.addPair(names[giver], names[recipient]))
            ++added;
    }
    return exclusions;
}

// Auto Pick All from full pools under `exclusions`, once per iteration; every giver must be served within them.
void runCompletingAutoPick(benchmark::State& state, const QStringList& names, const Exclusions& exclusions)
{
    AgreeingDesktop desktop;
    Form2 window;
    window.show();
    window.session().setExclusions(exclusions);
    QAction* command = window.findChild<QAction*>(QStringLiteral("mnufileauto"));
    for (auto _ : state) {
        state.PauseTiming();
        window.session().emptyResults();
        window.session().emptyPools();
        window.session().enterNames(names);
        QApplication::processEvents();
        desktop.last = {};
        state.ResumeTiming();

        command->trigger();
        QApplication::processEvents();
    }
    bool honoured = window.session().results().size() == names.size();
    for (const ResultPair& pair : window.session().results())
        honoured = honoured && !exclusions.excludes(pair.giver, pair.recipient);
    if (!honoured || desktop.last.caption == QStringLiteral("Alert"))
        state.SkipWithError(qPrintable("Auto Pick All did not complete within the exclusions: " + desktop.last.text));
    window.ResultsSaved = true;
}

void BM_AutoPickAllExclusions(benchmark::State& state)
{
    const QStringList names = participantNames(int(state.range(0)));
    runCompletingAutoPick(state, names, neighbourhoodExclusions(names));
}
BENCHMARK(BM_AutoPickAllExclusions)->Arg(32767)->Unit(benchmark::kMillisecond);

// Every participant in a household of `size` neighbours (the last one smaller).
Exclusions householdsOf(const QStringList& names, int size)
{
    Exclusions exclusions;
    for (int first = 0; first + 1 < names.size(); first += size)
        exclusions.addHousehold(names.mid(first, size));
    return exclusions;
}

void BM_AutoPickAllHouseholds(benchmark::State& state)
{
    const QStringList names = participantNames(int(state.range(0)));
    runCompletingAutoPick(state, names, householdsOf(names, int(state.range(1))));
}
BENCHMARK(BM_AutoPickAllHouseholds)
    ->Args({32767, 2})
    ->Args({32767, 20})
    ->Args({32767, 40})
    ->Args({32767, 64})
    ->Unit(benchmark::kMillisecond);

// One Pick for the first giver under `exclusions`: the draw and both checks of its warning.
void runPick(benchmark::State& state, const QStringList& names, const Exclusions& exclusions)
{
    AgreeingDesktop desktop;
    Form2 window;
    window.show();
    window.session().setExclusions(exclusions);
    int picks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.session().emptyResults();
        window.session().emptyPools();
        window.session().enterNames(names);
        window.session().selectGiver(0);
        QApplication::processEvents();
        state.ResumeTiming();

        picks += window.pick() ? 1 : 0;
    }
    if (picks != int(state.iterations()) || window.session().results().size() != 1)
        state.SkipWithError("Pick did not draw");
    window.ResultsSaved = true;
}

void BM_PickWithExclusions(benchmark::State& state)
{
    const QStringList names = participantNames(int(state.range(0)));
    runPick(state, names, neighbourhoodExclusions(names));
}
BENCHMARK(BM_PickWithExclusions)->Arg(32767)->Unit(benchmark::kMillisecond);

// The same with every participant in a household of range(1) neighbours.
void BM_PickWithHouseholds(benchmark::State& state)
{
    const QStringList names = participantNames(int(state.range(0)));
    runPick(state, names, householdsOf(names, int(state.range(1))));
}
BENCHMARK(BM_PickWithHouseholds)->Args({32767, 20})->Args({32767, 64})->Unit(benchmark::kMillisecond);

// One household larger than half the names: its members cannot all be served.
void BM_AutoPickAllImpossible(benchmark::State& state)
{
    const QStringList names = participantNames(int(state.range(0)));
    Exclusions exclusions;
    exclusions.addHousehold(names.mid(0, int(names.size()) / 2 + 1));
    runFailingAutoPick(state, names, exclusions);
}
BENCHMARK(BM_AutoPickAllImpossible)->Arg(32767)->Unit(benchmark::kMillisecond);

// Deciding, as Pick's warning and the exclusions dialog's line do, an exchange that is impossible only through the
// both-ways rule and hides that behind many ways of serving its other parts (see hardMutualExchange()).
void BM_DecideHardMutual(benchmark::State& state)
{
    const HardExchange exchange = hardMutualExchange();
    CompleteDraw::Status status = CompleteDraw::Status::Found;
    for (auto _ : state) {
        CompleteDraw draw(exchange.names, exchange.names, {}, exchange.exclusions);
        status = draw.decide();
        benchmark::DoNotOptimize(status);
    }
    if (status != CompleteDraw::Status::Impossible)
        state.SkipWithError("the exchange was not found impossible");
}
BENCHMARK(BM_DecideHardMutual)->Unit(benchmark::kMillisecond);

// Auto Pick All on 32,767 entries of three names: with as many copies as these, no draw can go round the three
// (their counts differ), and the command must say so.
void BM_AutoPickAllThreeNames(benchmark::State& state)
{
    runFailingAutoPick(state, threeNames(int(state.range(0))));
}
BENCHMARK(BM_AutoPickAllThreeNames)->Arg(32767)->Unit(benchmark::kMillisecond);

} // namespace
