// Auto Pick All on pools that make random runs dead-end: the whole command, from the question to its message.

#include "ScriptedDesktop.h"
#include "forms/Form2.h"

#include <QAction>
#include <QApplication>

#include <benchmark/benchmark.h>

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
void runFailingAutoPick(benchmark::State& state, const QStringList& names)
{
    AgreeingDesktop desktop;
    Form2 window;
    window.show();
    window.session().enterNames(names);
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

} // namespace
