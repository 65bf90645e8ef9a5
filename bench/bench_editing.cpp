// Changing a big exchange under way, with the views attached: returning every pair, renaming and deleting a name.

#include "BenchNames.h"
#include "ScriptedDesktop.h"
#include "forms/Form2.h"

#include <QAction>
#include <QApplication>

#include <benchmark/benchmark.h>

namespace
{

void trigger(Form2& window, const char* name)
{
    window.findChild<QAction*>(QLatin1String(name))->trigger();
}

const Desktop::Message ReturnAllQuestion{QStringLiteral("Please Confirm"),
                                         QStringLiteral("Return all names to the pools?"), Desktop::Icon::Question,
                                         Desktop::Buttons::OkCancel};
const QString EditPrompt =
    QStringLiteral("Make changes to the name below. Name will be changed in both pools and results if found.");

// Every participant has drawn; then all pairs go back into the empty pools.
void BM_ReturnAll(benchmark::State& state)
{
    const QStringList everybody = participantNames(int(state.range(0)));
    ScriptedDesktop desktop;
    Form2 window;
    window.show();
    for (auto _ : state) {
        state.PauseTiming();
        window.session().emptyResults();
        window.session().emptyPools();
        window.session().enterNames(everybody);
        window.AutoPickAll();
        QApplication::processEvents();
        desktop.expect(ReturnAllQuestion, Desktop::Answer::Ok);
        state.ResumeTiming();

        trigger(window, "mnueditallback");
        QApplication::processEvents();
    }
    if (!window.session().results().isEmpty() || window.session().givers().size() != everybody.size())
        state.SkipWithError("Return all did not return every pair");
    window.ResultsSaved = true;
}
BENCHMARK(BM_ReturnAll)->Arg(16383)->Unit(benchmark::kMillisecond);

// A full session in which half the names have drawn; the last recipient-pool name is renamed there and in the
// other pool, so both lookups run to their ends.
void BM_RenameInFullSession(benchmark::State& state)
{
    const QStringList everybody = participantNames(int(state.range(0)));
    ScriptedDesktop desktop;
    Form2 window;
    window.show();
    Session& session = window.session();
    session.enterNames(everybody);
    session.selectRecipient(int(session.recipients().size()) - 1);
    QApplication::processEvents();
    int renames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString oldName = session.recipients().constLast();
        desktop.expectInput(EditPrompt, QStringLiteral("Edit Name"), oldName,
                            QStringLiteral("Renamed %1").arg(++renames));
        state.ResumeTiming();

        trigger(window, "mnueditreciped");
        QApplication::processEvents();
    }
    if (session.givers().constLast() != session.recipients().constLast())
        state.SkipWithError("the rename did not reach the other pool");
}
BENCHMARK(BM_RenameInFullSession)->Arg(32767)->Unit(benchmark::kMicrosecond);

// Deleting the last giver of a full session: found last in the recipient pool, not in the results.
void BM_DeleteInFullSession(benchmark::State& state)
{
    const QStringList everybody = participantNames(int(state.range(0)));
    ScriptedDesktop desktop;
    Form2 window;
    window.show();
    Session& session = window.session();
    session.enterNames(everybody.mid(0, everybody.size() - 1));
    for (auto _ : state) {
        state.PauseTiming();
        session.enterName(everybody.constLast());
        session.selectGiver(int(session.givers().size()) - 1);
        QApplication::processEvents();
        desktop.expect({QStringLiteral("Confirm Delete"),
                        QStringLiteral("Delete \"") + everybody.constLast() +
                            QStringLiteral("\" from participant list? (Will also be deleted from results if found.)"),
                        Desktop::Icon::Question, Desktop::Buttons::OkCancel},
                       Desktop::Answer::Ok);
        state.ResumeTiming();

        trigger(window, "mnueditgiverdel");
        QApplication::processEvents();
    }
    if (session.givers().size() != everybody.size() - 1 || session.recipients().size() != everybody.size() - 1)
        state.SkipWithError("the delete did not reach both pools");
}
BENCHMARK(BM_DeleteInFullSession)->Arg(32767)->Unit(benchmark::kMicrosecond);

} // namespace
