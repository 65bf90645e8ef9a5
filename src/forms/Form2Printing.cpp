// The main window's print command: the results table on the default printer, or in a PDF file where there is no
// printer.

#include "Form2.h"

#include "output/Module2.h"
#include "output/PaintPrinter.h"
#include "output/PrintListView.h"
#include "platform/Desktop.h"
#include "platform/ProgramFolder.h"
#include "session/ResultsModel.h"

#include <QProgressDialog>

namespace
{

const QString Options = QStringLiteral("Options");
const QString LastUsedFolder = QStringLiteral("Last Used Folder");

bool confirmed(QWidget* owner, const QString& text)
{
    return Desktop::current().message(owner, {QStringLiteral("Please Confirm"), text, Desktop::Icon::Question,
                                              Desktop::Buttons::OkCancel}) == Desktop::Answer::Ok;
}

void tellError(QWidget* owner, const QString& text)
{
    Desktop::current().message(owner, {QStringLiteral("Error"), text, Desktop::Icon::Critical, Desktop::Buttons::Ok});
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

    std::unique_ptr<Printer> printer = Desktop::current().defaultPrinter();
    QString pdfPath;
    if (!printer) {
        if (!confirmed(this, QStringLiteral("No printer is set up on this computer. Save the results as a PDF file "
                                            "instead?")))
            return;
        pdfPath = ShowSaveDialog(this, QStringLiteral("PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*"),
                                 QStringLiteral("Select file name..."),
                                 Settings.GetSetting(Options, LastUsedFolder, programFolder()));
        if (pdfPath.isEmpty())
            return;
        Settings.SaveSetting(Options, LastUsedFolder, pdfPath);
        printer = PaintPrinter::pdfFile(pdfPath);
    }

    const auto failed = [&] {
        tellError(this, pdfPath.isEmpty()
                            ? QStringLiteral("The results could not be printed: the printer did not accept them.")
                            : QStringLiteral("The results could not be saved as a PDF file:\n%1").arg(pdfPath));
    };
    if (!printer->startDoc()) {
        failed();
        return;
    }

    // The table is printed from a copy of the results, which nothing can change half way through.
    const QList<ResultPair> results = m_session.results();
    ResultsModel table(&results, nullptr);

    // A long table or a slow printer shows its progress after half a second, and can be stopped there: a stopped
    // print is given up whole.
    QProgressDialog progress(QStringLiteral("Printing the results..."), QStringLiteral("Cancel"), 0,
                             int(results.size()), this);
    progress.setObjectName(QStringLiteral("PrintProgress"));
    progress.setWindowTitle(QStringLiteral("Print"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoClose(false);
    progress.setValue(0);

    printer->setCurrentX(1440);
    printer->setCurrentY(1440);
    const bool laidOut = PrintListView(*printer, table, [&progress](int done) {
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    if (!laidOut) {
        printer->abortDoc();
        const bool cancelled = progress.wasCanceled();
        progress.close();
        if (!cancelled)
            failed();
        return;
    }
    const bool ended = printer->endDoc();
    progress.close();
    if (!ended) {
        failed();
        return;
    }
    ResultsSaved = true;
}
