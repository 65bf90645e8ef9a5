// The main window's commands that keep the draw a secret: hiding the recipients on screen, the exchange details,
// and a private slip for every giver, printed to cut out or saved as one PDF file per giver.

#include "Form2.h"

#include "FrmDetails.h"
#include "OutputPrompts.h"
#include "SlipPdf.h"
#include "files/Module2.h"
#include "files/SlipFileNames.h"
#include "files/TextFiles.h"
#include "platform/Desktop.h"
#include "platform/ProgramFolder.h"
#include "printing/ExchangeDetails.h"
#include "printing/PaintPrinter.h"
#include "printing/PlainPdfPrinter.h"
#include "printing/SlipCheck.h"
#include "printing/SlipLayout.h"
#include "session/HatCountModel.h"
#include "session/ResultsModel.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListView>
#include <QPrinter>
#include <QProgressDialog>

namespace
{

const QString Options = QStringLiteral("Options");
const QString LastUsedFolder = QStringLiteral("Last Used Folder");
const QString HideRecipients = QStringLiteral("Hide recipients");
const QString OneSlipPerSheet = QStringLiteral("One slip per sheet");

// What stands at a slip's name when it is something a slip must not be written to: "a link", "a folder", or
// "something else"; empty for a plain file or nothing at all.
QString notAPlainFile(const QFileInfo& info)
{
    if (info.isSymLink() || info.isJunction())
        return QStringLiteral("a link");
    if (info.isDir())
        return QStringLiteral("a folder");
    if (info.exists() && !info.isFile())
        return QStringLiteral("something else");
    return {};
}

// A name as a message quotes it: a long one shortened, so that the question still fits the screen.
QString quoted(const QString& name)
{
    constexpr qsizetype Longest = 40;
    if (name.size() <= Longest)
        return name;
    return name.left(name.at(Longest - 1).isHighSurrogate() ? Longest - 1 : Longest) + QStringLiteral("\u2026");
}

} // namespace

// Slips that cannot show everything are known before they go out: a name too long for a slip ends in "…" there,
// details that do not all fit lose their last lines. Asks whether to go on; true when there is nothing to tell or
// the organiser agrees.
bool slipsFitOrAgreed(QWidget* owner, const QList<ResultPair>& results, const ExchangeDetails& details, SlipSheet sheet,
                      const QString& question, const RecipientWishes& wishes)
{
    QStringList told;
    const QStringList cut = namesCutOnPaper(results, sheet);
    if (cut.size() == 1)
        told.append(QStringLiteral("The names on the slip for \"%1\" are too long to print in full; they will end "
                                   "in \"\u2026\".")
                        .arg(quoted(cut[0])));
    else if (cut.size() > 1)
        told.append(QStringLiteral("The names on the slips for \"%1\" and %2 more givers are too long to print in "
                                   "full; they will end in \"\u2026\".")
                        .arg(quoted(cut[0]))
                        .arg(cut.size() - 1));
    if (!detailsFitOnPaper(details, sheet))
        told.append(QStringLiteral("The exchange details do not all fit on a slip; the last lines will be left out. "
                                   "Edit > Exchange details... can shorten them."));
    const QStringList crowded = wishesCutOnPaper(results, details, wishes, sheet);
    if (crowded.size() == 1)
        told.append(QStringLiteral("The wishes and the exchange details on the slip for \"%1\" do not all fit; the "
                                   "last lines will be left out. Edit > Participants... can shorten the wishes.")
                        .arg(quoted(crowded[0])));
    else if (crowded.size() > 1)
        told.append(QStringLiteral("The wishes and the exchange details on the slips for \"%1\" and %2 more givers do "
                                   "not all fit; the last lines will be left out. Edit > Participants... can shorten "
                                   "the wishes.")
                        .arg(quoted(crowded[0]))
                        .arg(crowded.size() - 1));
    if (told.isEmpty())
        return true;
    return confirmed(owner, told.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n") + question);
}

RecipientWishes recipientWishes(const QList<ResultPair>& pairs, const ParticipantDetails& details)
{
    RecipientWishes wishes;
    if (details.isEmpty())
        return wishes;
    for (const ResultPair& pair : pairs) {
        if (const QString text = details.wishesOf(pair.recipient); !text.isEmpty())
            wishes.insert(pair.recipient, text);
    }
    return wishes;
}

bool slipPdf(const ResultPair& pair, const ExchangeDetails& details, const RecipientWishes& wishes,
             const QPageLayout& layout, int resolution, QByteArray* pdf)
{
    const QString title = QStringLiteral("For ") + pair.giver;
    const auto make = [&](auto& printer) {
        if (!printer.startDoc())
            return false;
        PrintScreenSlip(printer, pair, details, wishes);
        if (!printer.endDoc())
            return false;
        *pdf = printer.pdfData();
        return true;
    };
    if (auto plain = PlainPdfPrinter::create(layout, title, slipTexts({pair}, details, wishes)))
        return make(*plain);
    return make(*PaintPrinter::pdfDocument(layout, resolution, title));
}

bool Form2::recipientsHidden() const
{
    return action("mnuviewhide")->isChecked();
}

void Form2::restoreViewOptions()
{
    const bool hidden = Settings.GetSetting(Options, HideRecipients, QStringLiteral("0")) == QLatin1String("1");
    action("mnuviewhide")->setChecked(hidden);
    showRecipientsHidden(hidden);
    action("mnufileslipsone")
        ->setChecked(Settings.GetSetting(Options, OneSlipPerSheet, QStringLiteral("0")) == QLatin1String("1"));
}

void Form2::mnufileslipsone_Click()
{
    Settings.SaveSetting(Options, OneSlipPerSheet,
                         action("mnufileslipsone")->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

std::optional<SlipSheet> Form2::slipSheet()
{
    if (action("mnufileslipsone")->isChecked())
        return SlipSheet::WholePage;
    if (!recipientsHidden())
        return SlipSheet::Shared;
    // Whoever cuts eight slips apart sees eight pairs; an organiser keeping the secret may rather hand out sheets.
    switch (Desktop::current().message(
        this, {QStringLiteral("Please Confirm"),
               QStringLiteral("The slips are printed eight to a sheet, and cutting them apart shows the pairs to "
                              "whoever cuts them. Print one slip per sheet instead, to fold without cutting?"),
               Desktop::Icon::Question, Desktop::Buttons::YesNoCancel})) {
    case Desktop::Answer::Yes:
        return SlipSheet::WholePage;
    case Desktop::Answer::No:
        return SlipSheet::Shared;
    default:
        return std::nullopt;
    }
}

void Form2::showRecipientsHidden(bool hidden)
{
    qobject_cast<ResultsModel*>(m_session.resultsModel())->setRecipientsHidden(hidden);
    // The name that leaves the recipient pool at a draw is the name drawn, so while hidden the pool shows only how
    // many are left. A name selected there would stay reachable through the pool's commands: the selection goes.
    if ((List2->model() == m_hatCount) == hidden)
        return;
    QItemSelectionModel* viewOwn =
        List2->selectionModel() == m_session.recipientSelection() ? nullptr : List2->selectionModel();
    if (hidden) {
        m_session.recipientSelection()->clear();
        List2->setModel(m_hatCount);
    } else {
        List2->setModel(m_session.recipientModel());
        QItemSelectionModel* made = List2->selectionModel();
        List2->setSelectionModel(m_session.recipientSelection());
        delete made;
    }
    delete viewOwn;
}

void Form2::mnuviewhide_Click()
{
    const bool hidden = recipientsHidden();
    // With results drawn, one key would show them all to whoever is looking.
    if (!hidden && !m_session.results().isEmpty() &&
        !confirmed(this, QStringLiteral("This shows every pair. Continue?"))) {
        action("mnuviewhide")->setChecked(true);
        return;
    }
    showRecipientsHidden(hidden);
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
    const RecipientWishes wishes = recipientWishes(results, m_session.details());
    const std::optional<SlipSheet> sheet = slipSheet();
    if (!sheet || !slipsFitOrAgreed(this, results, details, *sheet, QStringLiteral("Print the slips anyway?"), wishes))
        return;
    const bool printed = printDocument(
        QStringLiteral("slips"), int(results.size()),
        [&](Printer& printer, const std::function<bool(int)>& progress) {
            return PrintSlips(printer, results, details, progress, *sheet, wishes);
        },
        slipTexts(results, details, wishes));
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
    const QList<ResultPair> results = m_session.results();
    const ExchangeDetails details = ExchangeDetails::load(Settings);
    const RecipientWishes wishes = recipientWishes(results, m_session.details());
    if (!slipsFitOrAgreed(this, results, details, SlipSheet::Screen, QStringLiteral("Save the slips anyway?"), wishes))
        return;
    const QString folder = Desktop::current().folderName(
        this, {QStringLiteral("Select a folder for the slips..."),
               {},
               dialogFolder(Settings.GetSetting(Options, LastUsedFolder, programFolder()), true)});
    if (folder.isEmpty())
        return;

    QStringList givers;
    givers.reserve(results.size());
    for (const ResultPair& pair : results)
        givers.append(pair.giver);
    const QStringList names = slipFileNames(givers);
    const QDir dir(folder);

    // A slip is never written through a link or in place of anything but a file: that would put a giver's pair
    // outside the chosen folder, or destroy something. Whatever stands in the way is reported before anything is
    // written.
    QStringList existing;
    QStringList blocked;
    QString blockedKind;
    for (const QString& name : names) {
        const QFileInfo info(dir.filePath(name));
        if (const QString kind = notAPlainFile(info); !kind.isEmpty()) {
            if (blocked.isEmpty())
                blockedKind = kind;
            blocked.append(name);
        } else if (info.exists()) {
            existing.append(name);
        }
    }
    if (!blocked.isEmpty()) {
        QString text = QStringLiteral("\"%1\" in %2 is %3, not a file. Slips are never written through a link or in "
                                      "place of anything but a file.")
                           .arg(blocked[0], QDir::toNativeSeparators(dir.absolutePath()), blockedKind);
        if (blocked.size() > 1)
            text += QStringLiteral(" %1 more of the slips' file names are taken the same way.").arg(blocked.size() - 1);
        tellError(this, text + QStringLiteral("\n\nNo slips were saved. Move what is in the way, or choose another "
                                              "folder."));
        return;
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
    Settings.SaveSetting(Options, LastUsedFolder, QDir::toNativeSeparators(dir.filePath(names.value(0))));

    // Every file gets the page and resolution a PDF printer would use; asking once is enough.
    const QPrinter pdfPrinter(QPrinter::HighResolution);
    const QPageLayout layout = pdfPrinter.pageLayout();
    const int resolution = pdfPrinter.resolution();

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
        QByteArray pdf;
        QString reason = QStringLiteral("The slip could not be drawn.");
        bool done = false;
        // Something may have taken the name since the folder was looked through.
        if (const QString kind = notAPlainFile(QFileInfo(path)); !kind.isEmpty())
            reason = QStringLiteral("It is now %1, not a file.").arg(kind);
        else
            done = slipPdf(pair, details, wishes, layout, resolution, &pdf);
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

void Form2::mnurespopslipsave_Click()
{
    const int selected = m_session.selectedResult();
    if (selected < 0)
        return;
    const ResultPair pair = m_session.results().at(selected);
    const ExchangeDetails details = ExchangeDetails::load(Settings);
    const RecipientWishes wishes = recipientWishes({pair}, m_session.details());
    if (!slipsFitOrAgreed(this, {pair}, details, SlipSheet::Screen, QStringLiteral("Save the slip anyway?"), wishes))
        return;
    // The dialog adds ".pdf" itself, so that its question about replacing a file is about the file really written.
    QString path = ShowSaveDialog(this, QStringLiteral("PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*"),
                                  QStringLiteral("Select file name..."),
                                  Settings.GetSetting(Options, LastUsedFolder, programFolder()), QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    Settings.SaveSetting(Options, LastUsedFolder, path);

    const QPrinter pdfPrinter(QPrinter::HighResolution);
    QByteArray pdf;
    QString reason = QStringLiteral("The slip could not be drawn.");
    bool done = false;
    // The slip holds a pair: it is never written through a link or in place of anything but a file.
    if (const QString kind = notAPlainFile(QFileInfo(path)); !kind.isEmpty())
        reason = QStringLiteral("It is %1, not a file.").arg(kind);
    else if (slipPdf(pair, details, wishes, pdfPrinter.pageLayout(), pdfPrinter.resolution(), &pdf))
        done = saveWholeFile(path, pdf, &reason);
    if (!done) {
        showSaveError(this, path, reason);
        return;
    }
    Desktop::current().message(this, {QStringLiteral("File Saved"),
                                      QStringLiteral("The slip for \"%1\" was saved as \"%2\".")
                                          .arg(quoted(pair.giver), QDir::toNativeSeparators(path)),
                                      Desktop::Icon::Information, Desktop::Buttons::Ok});
}

void Form2::mnurespopslipprint_Click()
{
    const int selected = m_session.selectedResult();
    if (selected < 0)
        return;
    const ResultPair pair = m_session.results().at(selected);
    const ExchangeDetails details = ExchangeDetails::load(Settings);
    const RecipientWishes wishes = recipientWishes({pair}, m_session.details());
    if (!slipsFitOrAgreed(this, {pair}, details, SlipSheet::Shared, QStringLiteral("Print the slip anyway?"), wishes))
        return;
    printDocument(
        QStringLiteral("slip"), 1,
        [&](Printer& printer, const std::function<bool(int)>& progress) {
            return PrintSlips(printer, {pair}, details, progress, SlipSheet::Shared, wishes);
        },
        slipTexts({pair}, details, wishes));
}
