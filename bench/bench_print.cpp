// Printing a big exchange through the real printer paths: into a PDF file as on a machine without a printer, and
// to a CUPS queue of a private server until the job is accepted (the table, and the givers' slips).

#include "BenchNames.h"
#include "PrivateCups.h"
#include "ScriptedDesktop.h"
#include "files/Module2.h"
#include "forms/Form2.h"
#include "platform/ProgramFolder.h"
#include "printing/Printer.h"
#include "printing/SystemPrinters.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

const Desktop::Message PdfOffer{
    QStringLiteral("Please Confirm"),
    QStringLiteral("No printer is set up on this computer. Save the results as a PDF file instead?"),
    Desktop::Icon::Question, Desktop::Buttons::OkCancel};
const QString PdfFilter = QStringLiteral("PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*");

void BM_PrintToPdf(benchmark::State& state)
{
    // The command remembers the chosen file; keep that away from the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("results.pdf"));
    const QStringList names = participantNames(int(state.range(0)));

    ScriptedDesktop desktop;
    Form2 window;
    window.show();
    window.session().enterNames(names);
    if (!window.AutoPickAll().completed)
        state.SkipWithError("Auto Pick All did not draw for everybody");
    QApplication::processEvents();
    QAction* command = window.findChild<QAction*>(QStringLiteral("mnufileprint"));
    for (auto _ : state) {
        state.PauseTiming();
        window.ResultsSaved = false;
        const QString location = window.Settings.GetSetting("Options", "Last Used Folder", programFolder());
        desktop.expect(PdfOffer, Desktop::Answer::Ok);
        desktop.expectSaveFile({QStringLiteral("Select file name..."), nameFilters(PdfFilter),
                                dialogFolder(location, true), QStringLiteral("pdf")},
                               path);
        state.ResumeTiming();

        command->trigger();
        QApplication::processEvents();
    }
    if (!window.ResultsSaved || !desktop.pending().isEmpty())
        state.SkipWithError("the results were not printed");
    state.counters["pdf_bytes"] = double(QFileInfo(path).size());
    window.Settings.DeleteSetting(QStringLiteral("Options"), QString());
}
BENCHMARK(BM_PrintToPdf)->Arg(16383)->Unit(benchmark::kMillisecond);

// Runs `commandName` on an exchange of `names`, all drawn, until the private CUPS queue has accepted the job.
void printToCups(benchmark::State& state, const char* commandName, const QStringList& names)
{
    if (PrivateCups::scheduler().isEmpty()) {
        state.SkipWithError("cupsd is not installed");
        return;
    }
    // One server for the whole run: libcups keeps the first server it found.
    static PrivateCups cups;
    static QString error;
    static const bool started = cups.start(&error) && cups.addQueue(QStringLiteral("Tinselpick_Bench"), &error) &&
                                cups.makeDefault(QStringLiteral("Tinselpick_Bench"), &error);
    if (!started) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    QStandardPaths::setTestModeEnabled(true);

    ScriptedDesktop desktop;
    desktop.setPrinters([] { return SystemPrinters::defaultPrinter(); });
    Form2 window;
    window.show();
    window.session().enterNames(names);
    if (!window.AutoPickAll().completed)
        state.SkipWithError("Auto Pick All did not draw for everybody");
    QApplication::processEvents();
    QAction* command = window.findChild<QAction*>(QString::fromLatin1(commandName));
    bool accepted = true;
    for (auto _ : state) {
        window.ResultsSaved = false;
        command->trigger();
        QApplication::processEvents();
        accepted = accepted && window.ResultsSaved;
    }
    if (!accepted || !desktop.pending().isEmpty())
        state.SkipWithError(qPrintable(QStringLiteral("CUPS did not accept the job: ") +
                                       (desktop.shown().isEmpty() ? QString() : desktop.shown().constLast().text)));
    window.ResultsSaved = true;
}
void BM_PrintToCups(benchmark::State& state)
{
    printToCups(state, "mnufileprint", participantNames(int(state.range(0))));
}
BENCHMARK(BM_PrintToCups)->Arg(16383)->Unit(benchmark::kMillisecond);

// The givers' slips, eight to a page, through the same queue.
void BM_PrintSlipsToCups(benchmark::State& state)
{
    printToCups(state, "mnufileslips", participantNames(int(state.range(0))));
}
BENCHMARK(BM_PrintSlipsToCups)->Arg(16383)->Unit(benchmark::kMillisecond);

// Four pairs, one of them a name as long as a name can be: its column is narrowed to the page and the name cut to
// fit, which must take no longer than printing any short table.
void BM_PrintLongNames(benchmark::State& state)
{
    printToCups(
        state, "mnufileprint",
        {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cid"), QString(32767, QLatin1Char('L'))});
}
BENCHMARK(BM_PrintLongNames)->Unit(benchmark::kMillisecond);

} // namespace
