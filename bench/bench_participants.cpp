// Importing the participants' spreadsheet at the pools' limit, end to end: file chosen, read, checked, merged and
// shown in the dialog's table.

#include "ScriptedDesktop.h"
#include "files/ParticipantCsv.h"
#include "forms/Form2.h"
#include "forms/FrmPeople.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

void BM_ImportParticipantsCsv(benchmark::State& state)
{
    // Builds that read no spreadsheet files skip instead of failing.
    if (!participantCsvReadable()) {
        state.SkipWithError("this build reads no spreadsheet files");
        return;
    }
    // The remembered folder saved below goes to Qt's test locations, not the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    const int count = int(state.range(0));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("people.csv"));
    {
        QList<ParticipantRow> rows;
        for (int i = 0; i < count; ++i) {
            // Every row's wishes hold a quote and a line break, which the written file has to
            // carry and the import has to read back as one row each.
            rows.append({QStringLiteral("Participant %1").arg(i), QStringLiteral("p%1@example.org").arg(i),
                         QStringLiteral("books, \"no\" chocolate\nor socks")});
        }
        const QByteArray bytes = writeParticipantCsv(rows);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the spreadsheet");
            return;
        }
    }
    const QStringList filters = {QStringLiteral("Spreadsheet Files (*.csv)"), QStringLiteral("Text Files (*.txt)"),
                                 QStringLiteral("All Files (*)")};
    ScriptedDesktop desktop;
    Form2 window;
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // An empty name list and empty details make every imported row new, matching the expected
        // message.
        auto dialog = std::make_unique<FrmPeople>(&window, QStringList{}, ParticipantDetails{});
        dialog->show();
        QApplication::processEvents();
        desktop.expectOpenFile({QStringLiteral("Select file to import..."), filters, folder.path()}, path);
        // arg() fills both %1 placeholders with the same number: 32767 gives "32767 rows were
        // read; 32767 names are new ...".
        desktop.expect(
            {QStringLiteral("Import"),
             QStringLiteral("%1 rows were read; %1 names are new and go into the pools when you click OK.").arg(count),
             Desktop::Icon::Information, Desktop::Buttons::Ok},
            Desktop::Answer::Ok);
        // Rewritten every iteration so each import starts from the same remembered location.
        window.Settings.SaveSetting(QStringLiteral("Options"), QStringLiteral("Last Used Folder"), path);
        state.ResumeTiming();

        dialog->Command1_Click();
        QApplication::processEvents();

        state.PauseTiming();
        // The table's row count is read outside the timing; each of the `count` rows must be
        // shown.
        shown = dialog->findChild<QTableView*>(QStringLiteral("Table1"))->model()->rowCount();
        dialog.reset();
        state.ResumeTiming();
    }
    // Anything still in desktop.pending() is an expected dialog the import never showed.
    if (shown != count || !desktop.pending().isEmpty())
        state.SkipWithError("the import did not read every row");
}
BENCHMARK(BM_ImportParticipantsCsv)->Arg(32767)->Unit(benchmark::kMillisecond);

} // namespace
