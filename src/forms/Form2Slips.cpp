// The main window's commands that keep the draw a secret: hiding the recipients on screen, the exchange details,
// and a private slip for every giver, printed to cut out or saved as one PDF file per giver.

#include "Form2.h"

#include "FrmDetails.h"
#include "OutputPrompts.h"
#include "files/Module2.h"
#include "files/SlipFileNames.h"
#include "files/TextFiles.h"
#include "platform/Desktop.h"
#include "platform/ProgramFolder.h"
#include "printing/ExchangeDetails.h"
#include "printing/PaintPrinter.h"
#include "printing/PlainPdfPrinter.h"
#include "printing/SlipLayout.h"
#include "session/ResultsModel.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QProgressDialog>

namespace
{

const QString Options = QStringLiteral("Options");
const QString LastUsedFolder = QStringLiteral("Last Used Folder");
const QString HideRecipients = QStringLiteral("Hide recipients");

} // namespace

bool Form2::recipientsHidden() const
{
    return action("mnuviewhide")->isChecked();
}

void Form2::restoreViewOptions()
{
    const bool hidden = Settings.GetSetting(Options, HideRecipients, QStringLiteral("0")) == QLatin1String("1");
    action("mnuviewhide")->setChecked(hidden);
    qobject_cast<ResultsModel*>(m_session.resultsModel())->setRecipientsHidden(hidden);
}

void Form2::mnuviewhide_Click()
{
    const bool hidden = recipientsHidden();
    qobject_cast<ResultsModel*>(m_session.resultsModel())->setRecipientsHidden(hidden);
    Settings.SaveSetting(Options, HideRecipients, hidden ? QStringLiteral("1") : QStringLiteral("0"));
}

bool Form2::pairsMayBeShown()
{
    return !recipientsHidden() || confirmed(this, QStringLiteral("This shows every pair. Continue?"));
}

void Form2::mnueditdetails_Click()
{
    FrmDetails dialog(this, ExchangeDetails::load(Settings));
    if (dialog.exec() == QDialog::Accepted)
        dialog.details().save(Settings);
}

void Form2::mnufileslips_Click()
{
    if (!m_session.givers().isEmpty() &&
        !confirmed(this, QStringLiteral("All names have not been picked yet. Are you sure you want to print the "
                                        "slips?")))
        return;

    // The slips are printed from a copy of the results, which nothing can change half way through.
    const QList<ResultPair> results = m_session.results();
    const ExchangeDetails details = ExchangeDetails::load(Settings);
    const bool printed = printDocument(
        QStringLiteral("slips"), int(results.size()),
        [&](Printer& printer, const std::function<bool(int)>& progress) {
            return PrintSlips(printer, results, details, progress);
        },
        slipTexts(results, details));
    if (!printed)
        return;
    ResultsSaved = true;
    noteResultsSaved();
}

void Form2::mnufileslipspdf_Click()
{
    if (!m_session.givers().isEmpty() &&
        !confirmed(this, QStringLiteral("All names have not been picked yet. Are you sure you want to save the "
                                        "slips?")))
        return;
    const QString folder = Desktop::current().folderName(
        this, {QStringLiteral("Select a folder for the slips..."),
               {},
               dialogFolder(Settings.GetSetting(Options, LastUsedFolder, programFolder()), true)});
    if (folder.isEmpty())
        return;

    const QList<ResultPair> results = m_session.results();
    QStringList givers;
    givers.reserve(results.size());
    for (const ResultPair& pair : results)
        givers.append(pair.giver);
    const QStringList names = slipFileNames(givers);
    const QDir dir(folder);

    QStringList existing;
    for (const QString& name : names) {
        if (QFileInfo::exists(dir.filePath(name)))
            existing.append(name);
    }
    if (!existing.isEmpty()) {
        const QString text =
            existing.size() == 1
                ? QStringLiteral("\"%1\" is already in this folder and will be replaced. Continue?").arg(existing[0])
                : QStringLiteral("\"%1\" and %2 more of these files are already in this folder and will be replaced. "
                                 "Continue?")
                      .arg(existing[0])
                      .arg(existing.size() - 1);
        if (!confirmed(this, text))
            return;
    }
    Settings.SaveSetting(Options, LastUsedFolder, dir.filePath(names.value(0)));

    // Every file gets the page and resolution a PDF printer would use; asking once is enough.
    const QPrinter pdfPrinter(QPrinter::HighResolution);
    const QPageLayout layout = pdfPrinter.pageLayout();
    const int resolution = pdfPrinter.resolution();
    const ExchangeDetails details = ExchangeDetails::load(Settings);

    QProgressDialog progress(QStringLiteral("Saving the slips..."), QStringLiteral("Cancel"), 0, int(results.size()),
                             this);
    prepareProgress(progress, QStringLiteral("Save"));
    const QString where = QDir::toNativeSeparators(dir.absolutePath());
    // What unfinished saves of these files left behind is cleared in one look through the folder, not one per file.
    removeStaleTemporaries(dir.absolutePath(), names);
    int saved = 0;
    for (; saved < results.size(); ++saved) {
        if (saved % 16 == 0) {
            progress.setValue(saved);
            if (progress.wasCanceled())
                break;
        }
        const ResultPair& pair = results.at(saved);
        const QString path = dir.filePath(names.at(saved));
        // Each file is made whole in memory and written in one piece: a failure leaves no half of one behind.
        const QString title = QStringLiteral("For ") + pair.giver;
        QByteArray pdf;
        const auto make = [&](auto& printer) {
            if (!printer.startDoc())
                return false;
            PrintSlipPage(printer, pair, details);
            if (!printer.endDoc())
                return false;
            pdf = printer.pdfData();
            return true;
        };
        QString reason = QStringLiteral("The slip could not be drawn.");
        bool done = false;
        if (auto plain = PlainPdfPrinter::create(layout, title, slipTexts({pair}, details)))
            done = make(*plain);
        else
            done = make(*PaintPrinter::pdfDocument(layout, resolution, title));
        if (done)
            done = saveWholeFile(path, pdf, &reason, StaleTemporaries::AlreadyCleared);
        if (!done) {
            progress.close();
            tellError(this, QStringLiteral("The slip for \"%1\" could not be saved as \"%2\".\n\n%3\n\n%4 of the %5 "
                                           "slips %6 saved in %7 before this one; the rest were not saved.")
                                // One pass, so that a "%1" in a name or a path stays as it is.
                                .arg(pair.giver, QDir::toNativeSeparators(path), reason, QString::number(saved),
                                     QString::number(results.size()),
                                     saved == 1 ? QStringLiteral("was") : QStringLiteral("were"), where));
            return;
        }
    }
    progress.close();
    if (saved < results.size()) {
        Desktop::current().message(
            this, {QStringLiteral("File Saved"),
                   QStringLiteral("Stopped: %1 of the %2 slips %3 saved as PDF files in %4; the rest were not "
                                  "saved.")
                       .arg(saved)
                       .arg(results.size())
                       .arg(saved == 1 ? QStringLiteral("was") : QStringLiteral("were"))
                       .arg(where),
                   Desktop::Icon::Information, Desktop::Buttons::Ok});
        return;
    }
    Desktop::current().message(
        this,
        {QStringLiteral("File Saved"),
         saved == 1
             ? QStringLiteral("1 slip was saved as a PDF file in %1.").arg(where)
             : QStringLiteral("%1 slips were saved as PDF files in %2, one for each giver.").arg(saved).arg(where),
         Desktop::Icon::Information, Desktop::Buttons::Ok});
    ResultsSaved = true;
    noteResultsSaved();
}
