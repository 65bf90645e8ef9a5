// The givers' slips of a big exchange through the real commands: all of them printed into one PDF file as on a
// machine without a printer, and one PDF file per giver.

#include "BenchNames.h"
#include "ScriptedDesktop.h"
#include "files/Module2.h"
#include "forms/Form2.h"
#include "platform/ProgramFolder.h"
#include "printing/ExchangeDetails.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

// Saved into the window's settings by prepare, so every slip carries a full set of exchange
// details.
const ExchangeDetails Details{QStringLiteral("Office gift exchange 2026"), QStringLiteral("20 euros"),
                              QStringLiteral("Friday 18 December, 4 pm"), QStringLiteral("The meeting room"),
                              QStringLiteral("Wrap it nicely!")};

// A window whose exchange of `count` names is completely drawn, with the details set; settings in test mode.
void prepare(Form2& window, int count, benchmark::State& state)
{
    // Qt's test mode keeps the settings written and deleted here apart from a user's own.
    QStandardPaths::setTestModeEnabled(true);
    window.show();
    Details.save(window.Settings);
    window.session().enterNames(participantNames(count));
    // Without a complete draw there are no slips to make, so the benchmark is marked as skipped.
    if (!window.AutoPickAll().completed)
        state.SkipWithError("Auto Pick All did not draw for everybody");
    QApplication::processEvents();
}

// Removes both settings groups a run writes, the options (with the last used folder) and the
// exchange details, so no later run starts from them.
void forget(Form2& window)
{
    window.Settings.DeleteSetting(QStringLiteral("Options"), QString());
    window.Settings.DeleteSetting(QStringLiteral("Exchange details"), QString());
}

void BM_PrintSlipsToPdf(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("slips.pdf"));
    ScriptedDesktop desktop;
    Form2 window;
    prepare(window, int(state.range(0)), state);
    // Found by object name and triggered, as a click on the menu command would be.
    QAction* command = window.findChild<QAction*>(QStringLiteral("mnufileslips"));
    for (auto _ : state) {
        // Only the command itself and its queued events are timed; scripting the expected dialogs
        // is not.
        state.PauseTiming();
        // Cleared every round, so the check after the loop sees whether the last round saved.
        window.ResultsSaved = false;
        // The scripted dialog must open in the folder the command offers: the Last Used Folder
        // setting, defaulting to the program folder.
        const QString location = window.Settings.GetSetting("Options", "Last Used Folder", programFolder());
        // Answering Ok to the no-printer question sends the slips to a PDF file instead.
        desktop.expect({QStringLiteral("Please Confirm"),
                        QStringLiteral("No printer is set up on this computer. Save the slips as a PDF file instead?"),
                        Desktop::Icon::Question, Desktop::Buttons::OkCancel},
                       Desktop::Answer::Ok);
        // Every round names the same path, so each round writes over the last one's file.
        desktop.expectSaveFile({QStringLiteral("Select file name..."),
                                nameFilters(QStringLiteral("PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*")),
                                dialogFolder(location, true)},
                               path);
        state.ResumeTiming();

        command->trigger();
        // Lets work the command queued finish inside the timed part.
        QApplication::processEvents();
    }
    // An expected dialog still pending means the command took another path than the one scripted.
    if (!window.ResultsSaved || !desktop.pending().isEmpty())
        state.SkipWithError("the slips were not printed");
    state.counters["pdf_bytes"] = double(QFileInfo(path).size());
    forget(window);
}
BENCHMARK(BM_PrintSlipsToPdf)->Arg(16383)->Unit(benchmark::kMillisecond);

void BM_SaveSlipPdfs(benchmark::State& state)
{
    QTemporaryDir top;
    ScriptedDesktop desktop;
    Form2 window;
    const int count = int(state.range(0));
    prepare(window, count, state);
    QAction* command = window.findChild<QAction*>(QStringLiteral("mnufileslipspdf"));
    int run = 0;
    QString folder;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh folder each time, so that no run is asked about replacing the files of the one before.
        folder = top.filePath(QString::number(run++));
        // The folder must exist before the folder chooser returns it.
        QDir().mkpath(folder);
        window.ResultsSaved = false;
        const QString location = window.Settings.GetSetting("Options", "Last Used Folder", programFolder());
        desktop.expectFolder({QStringLiteral("Select a folder for the slips..."), {}, dialogFolder(location, true)},
                             folder);
        // The closing message names the count and the folder in native separators, so it matches
        // only if all `count` slips went there.
        desktop.expect({QStringLiteral("File Saved"),
                        QStringLiteral("%1 slips were saved as PDF files in %2, one for each giver.")
                            .arg(count)
                            .arg(QDir::toNativeSeparators(folder)),
                        Desktop::Icon::Information, Desktop::Buttons::Ok},
                       Desktop::Answer::Ok);
        state.ResumeTiming();

        command->trigger();
        QApplication::processEvents();
    }
    if (!window.ResultsSaved || !desktop.pending().isEmpty())
        state.SkipWithError("the slips were not saved");
    // Counts the files in the last round's folder, which should equal the number of givers.
    state.counters["files"] = double(QDir(folder).entryList(QDir::Files).size());
    forget(window);
}
BENCHMARK(BM_SaveSlipPdfs)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
