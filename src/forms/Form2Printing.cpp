// The main window's print command: the results table on the default printer, on one the user picks where none is
// the default, or in a PDF file where there is no printer at all.

#include "Form2.h"

#include "OutputPrompts.h"
#include "files/Module2.h"
#include "files/TextFiles.h"
#include "platform/Desktop.h"
#include "platform/ProgramFolder.h"
#include "printing/PlainPdfPrinter.h"
#include "printing/PrintListView.h"
#include "printing/PrintServerWait.h"
#include "session/ResultsModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

namespace
{

const QString Options = QStringLiteral("Options");
const QString LastUsedFolder = QStringLiteral("Last Used Folder");

// What went wrong, in the printer's or the system's own words where it gave them.
void tellPrintError(QWidget* owner, const Printer& printer, const QString& what)
{
    const QString where =
        printer.destination().isEmpty()
            ? QStringLiteral("The %1 could not be printed.").arg(what)
            : QStringLiteral("The %1 could not be printed on \"%2\".").arg(what, printer.destination());
    const QString reason =
        printer.errorString().isEmpty() ? QStringLiteral("The printer did not accept them.") : printer.errorString();
    tellError(owner, where + QStringLiteral("\n\n") + reason);
}

// Waits for the print server with `progress` saying so: it shows once the wait passes half a second, and its Cancel
// gives the wait up. The window's other input waits meanwhile: the dialog is modal to it.
PrintServerWait::Waiter waitShowing(QProgressDialog& progress)
{
    return [&progress](const QString& text, const std::function<bool()>& finished) {
        progress.setLabelText(text);
        QEventLoop loop;
        QTimer poll;
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!progress.isVisible() && waited.elapsed() >= 500)
                progress.show();
            if (finished() || progress.wasCanceled())
                loop.quit();
        });
        poll.start(10);
        loop.exec();
        return !progress.wasCanceled();
    };
}

} // namespace

void Form2::mnufileprint_Click()
{
    if (!pairsMayBeShown())
        return;
    if (!m_session.givers().isEmpty() &&
        !confirmed(this, QStringLiteral("All names have not been picked yet. Are you sure you want to print the "
                                        "results?")))
        return;

    // The table is printed from a copy of the results, which nothing can change half way through.
    const QList<ResultPair> results = m_session.results();
    ResultsModel table(&results, nullptr);
    const bool printed = printDocument(QStringLiteral("results"), int(2 * results.size()),
                                       [&table](Printer& printer, const std::function<bool(int)>& progress) {
                                           printer.setCurrentX(1440);
                                           printer.setCurrentY(1440);
                                           return PrintListView(printer, table, progress);
                                       });
    if (!printed)
        return;
    ResultsSaved = true;
    noteResultsSaved();
}

bool Form2::printDocument(const QString& what, int steps, const PrintLayout& layout, const QStringList& texts)
{
    Desktop& desktop = Desktop::current();
    std::unique_ptr<Printer> printer;
    {
        // Finding the printer asks the print server too, which may keep us waiting.
        QProgressDialog finding(QStringLiteral("Waiting for the print server..."), QStringLiteral("Cancel"), 0, 0,
                                this);
        prepareProgress(finding, QStringLiteral("Print"));
        PrintServerWait::Scope waiting(waitShowing(finding));
        printer = desktop.defaultPrinter();
        // Printers without a default one: the user says which, rather than being told there is none.
        if (!printer && desktop.printersInstalled()) {
            finding.close();
            printer = desktop.choosePrinter(this);
            if (!printer)
                return false;
        }
    }
    QString pdfPath;
    if (!printer) {
        if (!confirmed(this, QStringLiteral("No printer is set up on this computer. Save the %1 as a PDF file "
                                            "instead?")
                                 .arg(what)))
            return false;
        // A PDF named without an extension would open nowhere by a double click: the dialog adds ".pdf" itself, so
        // that its question about replacing a file is about the file really written.
        pdfPath = ShowSaveDialog(this, QStringLiteral("PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*"),
                                 QStringLiteral("Select file name..."),
                                 Settings.GetSetting(Options, LastUsedFolder, programFolder()), QStringLiteral("pdf"));
        if (pdfPath.isEmpty())
            return false;
        Settings.SaveSetting(Options, LastUsedFolder, pdfPath);
        printer = pdfFilePrinter(pdfPath, texts);
    }

    // "Tinselpick Results", "Tinselpick Slips": what the print queue shows for the job.
    printer->setDocumentTitle(QStringLiteral("Tinselpick ") + what.left(1).toUpper() + what.mid(1));
    if (pdfPath.isEmpty() && !texts.isEmpty())
        printer->expectTexts(texts);
    const auto failed = [&] {
        // A wait for the printer that the user gave up on needs no message.
        if (printer->cancelled())
            return;
        if (pdfPath.isEmpty())
            tellPrintError(this, *printer, what);
        else
            showSaveError(this, pdfPath, printer->errorString());
    };
    if (!printer->startDoc()) {
        failed();
        return false;
    }

    // A long document or a slow printer shows its progress after half a second, and can be stopped there, while the
    // document is measured, printed and finished: a stopped print is given up whole, before anything is handed over.
    QProgressDialog progress(pdfPath.isEmpty() ? QStringLiteral("Printing the %1...").arg(what)
                                               : QStringLiteral("Saving the %1 as a PDF file...").arg(what),
                             QStringLiteral("Cancel"), 0, steps, this);
    prepareProgress(progress, QStringLiteral("Print"));

    const bool laidOut = layout(*printer, [&progress](int done) {
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    // Finishing a long document takes a moment of its own; a Cancel pressed meanwhile still stops it before anything
    // is handed over.
    const bool finished = laidOut && printer->finishDoc();
    if (finished && progress.isVisible())
        QCoreApplication::processEvents();
    if (!finished || progress.wasCanceled()) {
        printer->abortDoc();
        const bool cancelled = progress.wasCanceled();
        progress.close();
        if (!cancelled)
            failed();
        return false;
    }
    // Handing the document over may wait on the print server: the window goes on meanwhile, and the progress's Cancel
    // stops the wait.
    bool ended = false;
    {
        PrintServerWait::Scope waiting(waitShowing(progress));
        ended = printer->endDoc();
    }
    progress.close();
    if (!ended) {
        failed();
        return false;
    }
    // Accepted, but held where it cannot come out yet: not printed until it does.
    if (const QString held = printer->heldReason(); !held.isEmpty()) {
        Desktop::current().message(this,
                                   {QStringLiteral("Print"),
                                    held + QStringLiteral(" The %1 will print when it is started again.").arg(what),
                                    Desktop::Icon::Exclamation, Desktop::Buttons::Ok});
        return false;
    }
    // Handed to a spooler that does not say whether it comes out (Windows, once the job has gone on to the printer):
    // not known to be printed, so leaving still asks.
    if (!printer->outcomeKnown())
        return false;
    return true;
}
