// The file commands on their largest inputs, end to end: dialog answered, file read or written, list shown.

#include "ScriptedDesktop.h"
#include "forms/Form2.h"
#include "forms/Form3.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

const QStringList TextFilters = {QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")};

// Measures the name-list import of the add-names dialog on a generated file of `count` names, from
// the button click to the list being shown.
void BM_ImportNameList(benchmark::State& state)
{
    // Writable standard locations now point at Qt's test folders, so the remembered folder saved
    // below stays out of the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    const int count = int(state.range(0));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("names.txt"));
    {
        QByteArray bytes;
        // Each name is followed by an empty CRLF line, so the reader has to skip blank lines;
        // count 2 gives "Participant 0\r\n\r\nParticipant 1\r\n\r\n", and the final check still
        // expects exactly 2 names.
        for (int i = 0; i < count; ++i)
            bytes += "Participant " + QByteArray::number(i) + "\r\n\r\n";
        QFile file(path);
        // A short or failed write skips the benchmark rather than timing an import of a partial
        // list.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the name list");
            return;
        }
    }
    ScriptedDesktop desktop;
    Form2 window;
    qsizetype imported = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh dialog for every iteration, built outside the timing, so each import starts from
        // an empty list.
        auto dialog = std::make_unique<Form3>(&window);
        dialog->show();
        QApplication::processEvents();
        desktop.expectOpenFile({QStringLiteral("Select file to import..."), TextFilters, folder.path()}, path);
        // Rewritten every iteration so each run starts from the same remembered location.
        CRegSettings().SaveSetting(QStringLiteral("Options"), QStringLiteral("Last Used Folder"), path);
        state.ResumeTiming();

        dialog->Command6_Click();
        QApplication::processEvents();

        // Reading the count and destroying the dialog with its list are kept out of the figure.
        state.PauseTiming();
        imported = dialog->names().size();
        dialog.reset();
        state.ResumeTiming();
    }
    // Only the last iteration's count is checked.
    if (imported != count)
        state.SkipWithError("the import did not read every name");
}
BENCHMARK(BM_ImportNameList)->Arg(32767)->Unit(benchmark::kMillisecond);

void BM_SaveResults(benchmark::State& state)
{
    QStandardPaths::setTestModeEnabled(true);
    const int count = int(state.range(0));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("results.txt"));
    ScriptedDesktop desktop;
    Form2 window;
    window.show();
    for (int i = 0; i < count; ++i)
        window.session().recordPair(QStringLiteral("Giver %1").arg(i), QStringLiteral("Recipient %1").arg(i));
    QApplication::processEvents();
    // Set once, before the loop; the save dialog is expected in folder.path() on every iteration.
    CRegSettings().SaveSetting(QStringLiteral("Options"), QStringLiteral("Last Used Folder"), path);
    for (auto _ : state) {
        state.PauseTiming();
        desktop.expectSaveFile({QStringLiteral("Select file name..."), TextFilters, folder.path()}, path);
        desktop.expect(
            {QString(), QStringLiteral("File saved successfully."), Desktop::Icon::Information, Desktop::Buttons::Ok},
            Desktop::Answer::Ok);
        state.ResumeTiming();

        // Each iteration writes to the same path, so it overwrites the previous file, and each
        // queues its own success message beforehand.
        window.mnufilesave_Click();
    }
    // A size check only, about 20 bytes per pair: for 16383 pairs the file must reach 327,660
    // bytes.
    if (QFile(path).size() < count * 20)
        state.SkipWithError("the results file is incomplete");
}
BENCHMARK(BM_SaveResults)->Arg(16383)->Unit(benchmark::kMillisecond);

} // namespace
