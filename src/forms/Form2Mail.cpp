// The main window's commands that send each giver their slip by e-mail: through the organiser's mail server, off the
// window's thread with progress and Cancel, or through the mail program one message at a time. Nothing about a pair
// is written down anywhere by the sending, and the password is forgotten when it ends.

#include "Form2.h"

#include "FrmMail.h"
#include "FrmMailReport.h"
#include "OutputPrompts.h"
#include "SlipPdf.h"
#include "files/EmailAddress.h"
#include "files/SlipFileNames.h"
#include "files/TextFiles.h"
#include "mail/SlipMail.h"
#include "mail/SmtpConnection.h"
#include "platform/Desktop.h"
#include "printing/ExchangeDetails.h"
#include "shell/MailProgram.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <optional>

namespace
{

const QString Stopped = QStringLiteral("Stopped before it was sent.");

void alert(QWidget* owner, const QString& text)
{
    Desktop::current().message(owner,
                               {QStringLiteral("Alert"), text, Desktop::Icon::Exclamation, Desktop::Buttons::Ok});
}

} // namespace

// What every message of a sending shares.
struct SlipSending {
    ExchangeDetails details;
    RecipientWishes wishes;
    QPageLayout layout;
    int resolution = 0;
    QString subject;
};

namespace
{

// The message for one giver, with their slip drawn; false when the slip could not be drawn.
bool slipMail(const SlipSending& sending, const ResultPair& pair, const QString& address, const QString& fileName,
              SlipMail* mail)
{
    mail->giver = pair.giver;
    mail->to = address;
    mail->subject = sending.subject;
    mail->body = slipMailBody(pair, sending.wishes.value(pair.recipient), sending.details);
    mail->attachmentName = fileName;
    return slipPdf(pair, sending.details, sending.wishes, sending.layout, sending.resolution, &mail->attachment);
}

// Shows the report of a sending; true when the organiser chose "Send again" and, for a server that logs in, typed
// the password again into `password`.
bool sendAgain(QWidget* owner, const QString& summary, const QList<FrmMailReport::Line>& lines,
               const QList<int>& failed, const SmtpSettings& smtp, QString* password)
{
    for (;;) {
        FrmMailReport report(owner, summary, lines, true);
        if (report.exec() != QDialog::Accepted || failed.isEmpty())
            return false;
        if (smtp.user.isEmpty())
            return true;
        // Cancelling the password box sends nothing and goes back to the report, which stays as it was.
        if (std::optional<QString> typed = Desktop::current().passwordBox(
                owner,
                QStringLiteral("The password of %1 on %2, to send the messages that were not sent:")
                    .arg(smtp.user, smtp.server),
                QStringLiteral("E-mail Slips"))) {
            *password = std::move(*typed);
            return true;
        }
    }
}

} // namespace

void Form2::mnufilemail_Click()
{
    if (m_session.results().isEmpty())
        return;
    if (!m_session.givers().isEmpty() &&
        !confirmed(this, QStringLiteral("All names have not been picked yet. Are you sure you want to e-mail the "
                                        "slips?")))
        return;
    mailSlips(m_session.results(), true);
}

void Form2::mnurespopmail_Click()
{
    const int selected = m_session.selectedResult();
    if (selected < 0)
        return;
    mailSlips({m_session.results().at(selected)}, false);
}

void Form2::mailSlips(const QList<ResultPair>& pairs, bool everyone)
{
    const ParticipantDetails people = m_session.details();
    QList<ResultPair> addressed;
    for (const ResultPair& pair : pairs) {
        const QString address = people.emailOf(pair.giver);
        if (!address.isEmpty() && emailAddressProblem(address).isEmpty())
            addressed.append(pair);
    }
    if (addressed.isEmpty()) {
        alert(this, everyone ? QStringLiteral("No giver has an e-mail address yet. Enter the addresses under Edit > "
                                              "Participants..., then try again.")
                             : QStringLiteral("\"%1\" has no e-mail address yet. Enter it under Edit > "
                                              "Participants..., then try again.")
                                   .arg(pairs.first().giver));
        return;
    }

    SlipSending sending;
    sending.details = ExchangeDetails::load(Settings);
    sending.wishes = recipientWishes(addressed, people);
    sending.subject = slipMailSubject(sending.details);
    FrmMail dialog(this, Settings, int(addressed.size()), int(pairs.size()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!slipsFitOrAgreed(this, addressed, sending.details, SlipSheet::Screen, QStringLiteral("Send the slips anyway?"),
                          sending.wishes))
        return;
    // Every slip gets the page and resolution a PDF printer would use, as the saved slips do.
    const QPrinter pdfPrinter(QPrinter::HighResolution);
    sending.layout = pdfPrinter.pageLayout();
    sending.resolution = pdfPrinter.resolution();

    QStringList givers;
    for (const ResultPair& pair : addressed)
        givers.append(pair.giver);
    const QStringList fileNames = slipFileNames(givers);
    QList<FrmMailReport::Line> lines;
    for (const ResultPair& pair : addressed)
        lines.append({pair.giver, people.emailOf(pair.giver), Stopped});

    if (dialog.way() == FrmMail::Way::MailProgram) {
        const QStringList failures = mailThroughProgram(addressed, fileNames, sending);
        int opened = 0;
        for (int i = 0; i < lines.size(); ++i) {
            lines[i].failure = failures.at(i);
            opened += failures.at(i).isEmpty() ? 1 : 0;
        }
        FrmMailReport report(this,
                             QStringLiteral("%1 of the %2 messages were opened in your mail program. Send each one as "
                                            "it is, without opening its attachment: nothing is sent until you send it "
                                            "there.")
                                 .arg(opened)
                                 .arg(lines.size()),
                             lines, false);
        report.exec();
        return;
    }

    const SmtpSettings smtp = dialog.smtp();
    QString password = dialog.password();
    dialog.forgetPassword();
    QList<int> toSend;
    for (int i = 0; i < addressed.size(); ++i)
        toSend.append(i);
    for (;;) {
        const QStringList failures = sendThroughServer(addressed, toSend, fileNames, sending, smtp, password);
        // The password is asked for each sending: none is kept while the report is open, nor for "Send again".
        password.fill(QLatin1Char('\0'));
        password.clear();
        QList<int> failed;
        for (int k = 0; k < toSend.size(); ++k) {
            lines[toSend.at(k)].failure = failures.at(k);
            if (!failures.at(k).isEmpty())
                failed.append(toSend.at(k));
        }
        int sent = 0;
        for (const FrmMailReport::Line& line : lines)
            sent += line.failure.isEmpty() ? 1 : 0;
        // The results count as kept only when every giver of the exchange has their slip in their mailbox.
        if (everyone && sent == pairs.size() && m_session.results() == pairs && !ResultsSaved) {
            ResultsSaved = true;
            noteResultsSaved();
        }
        QString summary = sent == lines.size() ? (sent == 1 ? QStringLiteral("The message was sent.")
                                                            : QStringLiteral("All %1 messages were sent.").arg(sent))
                                               : QStringLiteral("%1 of the %2 messages were sent; %3 were not.")
                                                     .arg(sent)
                                                     .arg(lines.size())
                                                     .arg(lines.size() - sent);
        if (addressed.size() < pairs.size())
            summary += QStringLiteral(" %1 givers have no e-mail address and got no message.")
                           .arg(pairs.size() - addressed.size());
        if (!sendAgain(this, summary, lines, failed, smtp, &password))
            break;
        toSend = failed;
    }
}

QStringList Form2::sendThroughServer(const QList<ResultPair>& pairs, const QList<int>& which,
                                     const QStringList& fileNames, const SlipSending& sending, const SmtpSettings& smtp,
                                     const QString& password)
{
    const ParticipantDetails people = m_session.details();
    QStringList failures(which.size(), Stopped);
    std::atomic_bool cancel{false};
    std::atomic_int done{0};
    const QString certificates = m_mailCertificates;

    QThread* worker = QThread::create([&] {
        SmtpConnection connection(smtp, password, certificates);
        for (qsizetype k = 0; k < which.size() && !cancel; ++k) {
            const int i = which.at(k);
            SlipMail mail;
            QString failure = QStringLiteral("The slip could not be drawn.");
            if (slipMail(sending, pairs.at(i), people.emailOf(pairs.at(i).giver), fileNames.at(i), &mail))
                failure = connection.send(mail, cancel);
            failures[k] = failure;
            done = int(k + 1);
        }
    });

    QProgressDialog progress(this);
    auto* label = new QLabel(&progress);
    label->setTextFormat(Qt::PlainText);
    progress.setLabel(label);
    progress.setCancelButtonText(QStringLiteral("Cancel"));
    progress.setRange(0, int(which.size()));
    prepareProgress(progress, QStringLiteral("E-mail Slips"));
    progress.setObjectName(QStringLiteral("MailProgress"));
    int shown = -1;
    const auto show = [&] {
        if (progress.wasCanceled())
            cancel = true;
        const int now = done;
        // The dialog counts its time to appear from its first value: the same value again must not restart it.
        if (now == shown)
            return;
        shown = now;
        if (now < which.size())
            progress.setLabelText(QStringLiteral("Sending the slip for %1 (%2 of %3)...")
                                      .arg(pairs.at(which.at(now)).giver)
                                      .arg(now + 1)
                                      .arg(which.size()));
        progress.setValue(now);
    };
    connect(&progress, &QProgressDialog::canceled, this, [&cancel] { cancel = true; });
    QEventLoop loop;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, show);
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    show();
    worker->start();
    tick.start(100);
    loop.exec();
    worker->wait();
    delete worker;
    progress.close();
    return failures;
}

QStringList Form2::mailThroughProgram(const QList<ResultPair>& pairs, const QStringList& fileNames,
                                      const SlipSending& sending)
{
    QStringList failures(pairs.size(), QStringLiteral("Not tried, after the failure above."));
    // The mail program reads each slip when the organiser sends it, so the files stay, readable by the organiser
    // alone, until Tinselpick ends; then they go.
    if (!m_mailFolder || !m_mailFolder->isValid())
        m_mailFolder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("tinselpick-XXXXXX")));
    if (!m_mailFolder->isValid()) {
        failures.fill(QStringLiteral("No folder could be made for the slips to attach: ") +
                      m_mailFolder->errorString());
        return failures;
    }
    QFile::setPermissions(m_mailFolder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const ParticipantDetails people = m_session.details();
    for (int i = 0; i < pairs.size(); ++i) {
        const ResultPair& pair = pairs.at(i);
        SlipMail mail;
        QString failure = QStringLiteral("The slip could not be drawn.");
        // Each giver's slip lies in a folder of its own, so that every file keeps the giver's own file name.
        const QString folder = QDir(m_mailFolder->path()).filePath(QString::number(i));
        if (slipMail(sending, pair, people.emailOf(pair.giver), fileNames.at(i), &mail)) {
            const QString path = QDir(folder).filePath(fileNames.at(i));
            if (!QDir().mkpath(folder))
                failure = QStringLiteral("The slip could not be written for the mail program.");
            else if (!saveWholeFile(path, mail.attachment, &failure))
                failure = QStringLiteral("The slip could not be written for the mail program: ") + failure;
            else
                failure = MailProgram::compose(mail.to, mail.subject, mail.body, path);
        }
        failures[i] = failure;
        // A mail program that cannot be opened for one giver cannot for the others either.
        if (!failure.isEmpty())
            break;
    }
    return failures;
}
