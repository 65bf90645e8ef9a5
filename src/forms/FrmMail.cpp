/*
 * Lets the organiser choose how the slips go out by e-mail: through a mail server described by
 * SmtpSettings, loaded from the settings store, or through the mail program with one message per
 * giver. The constructor says how many givers have an address, turns off each way this build or
 * machine cannot use, and checks a starting choice. Settings... edits the server settings in
 * FrmMailSettings, stores them and redraws the summary. Send refuses a server whose settings
 * report a problem. way(), password() and forgetPassword() give access to the choice and the typed
 * password from outside the dialog.
 */
#include "FrmMail.h"

#include "FocusMark.h"
#include "FrmMailSettings.h"
#include "mail/SmtpConnection.h"
#include "platform/Desktop.h"
#include "settings/CRegSettings.h"
#include "shell/MailProgram.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FrmMail::FrmMail(QWidget* owner, CRegSettings& settings, int addressed, int givers)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_settings(settings), m_smtp(SmtpSettings::load(settings))
{
    setObjectName(QStringLiteral("FrmMail"));
    setWindowTitle(QStringLiteral("E-mail Slips"));

    QString intro = QStringLiteral("Each giver with an e-mail address gets one message with their own slip. ");
    // Example: 3 addressed of 5 gives "3 of the 5 givers have an address; the others get no
    // message".
    intro += addressed == givers ? QStringLiteral("All %1 givers have an address.").arg(givers)
                                 : QStringLiteral("%1 of the %2 givers have an address; the others get no message "
                                                  "(Edit > Participants... takes their addresses).")
                                       .arg(addressed)
                                       .arg(givers);
    auto* LabelIntro = new QLabel(intro, this);
    LabelIntro->setObjectName(QStringLiteral("LabelIntro"));
    LabelIntro->setWordWrap(true);

    OptServer = new QRadioButton(QStringLiteral("Through my &mail server"), this);
    OptServer->setObjectName(QStringLiteral("OptServer"));
    LabelServer = new QLabel(this);
    LabelServer->setObjectName(QStringLiteral("LabelServer"));
    LabelServer->setTextFormat(Qt::PlainText);
    LabelServer->setWordWrap(true);
    CmdSettings = new QPushButton(QStringLiteral("&Settings..."), this);
    CmdSettings->setObjectName(QStringLiteral("CmdSettings"));
    CmdSettings->setAutoDefault(false);
    LabelPassword = new QLabel(QStringLiteral("Pass&word:"), this);
    TextPassword = new QLineEdit(this);
    TextPassword->setObjectName(QStringLiteral("TextPassword"));
    TextPassword->setEchoMode(QLineEdit::Password);
    TextPassword->setMaxLength(1024);
    LabelPassword->setBuddy(TextPassword);

    OptProgram = new QRadioButton(QStringLiteral("Through my mail &program, one message per giver"), this);
    OptProgram->setObjectName(QStringLiteral("OptProgram"));
    // Without a mail program the organiser is told why, in place of how the messages would open.
    QString programText = MailProgram::unavailable();
    if (programText.isEmpty())
        programText = QStringLiteral("Each message opens ready in your mail program. Send each one as it is, without "
                                     "opening its attachment: the slip shows whom the giver draws.");
    LabelProgram = new QLabel(programText, this);
    LabelProgram->setObjectName(QStringLiteral("LabelProgram"));
    LabelProgram->setWordWrap(true);
    OptProgram->setEnabled(MailProgram::available());

    if (!SmtpConnection::available()) {
        OptServer->setEnabled(false);
        OptServer->setText(QStringLiteral("Through my mail server (not available in this build)"));
    }
    (OptServer->isEnabled() && (m_smtp.problem().isEmpty() || !OptProgram->isEnabled()) ? OptServer : OptProgram)
        ->setChecked(true);

    CmdSend = new QPushButton(QStringLiteral("Send"), this);
    CmdSend->setObjectName(QStringLiteral("CmdSend"));
    CmdSend->setDefault(true);
    CmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));

    auto* server = new QGridLayout;
    // The 20-pixel first column indents each way's details under its radio button.
    server->setColumnMinimumWidth(0, 20);
    server->addWidget(OptServer, 0, 0, 1, 3);
    server->addWidget(LabelServer, 1, 1);
    server->addWidget(CmdSettings, 1, 2);
    server->addWidget(LabelPassword, 2, 1);
    server->addWidget(TextPassword, 3, 1, 1, 2);
    server->addWidget(OptProgram, 4, 0, 1, 3);
    server->addWidget(LabelProgram, 5, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CmdSend);
    buttons->addWidget(CmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelIntro);
    layout->addLayout(server);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    connect(CmdSettings, &QPushButton::clicked, this, &FrmMail::CmdSettings_Click);
    connect(CmdSend, &QPushButton::clicked, this, &FrmMail::CmdSend_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The two radio buttons share a parent and switch each other off, so this one signal covers
    // both.
    connect(OptServer, &QRadioButton::toggled, this, &FrmMail::updateFields);
    FocusMark::attachAll(this);
    showServer();
    updateFields();
    // The password box takes focus only when it is in use.
    if (TextPassword->isEnabled())
        TextPassword->setFocus();
}

FrmMail::Way FrmMail::way() const
{
    return OptServer->isChecked() ? Way::Server : Way::MailProgram;
}

QString FrmMail::password() const
{
    return TextPassword->text();
}

void FrmMail::forgetPassword()
{
    TextPassword->clear();
}

void FrmMail::showServer()
{
    // Any problem shows the set-up prompt in place of a summary.
    if (!m_smtp.problem().isEmpty()) {
        LabelServer->setText(QStringLiteral("No mail server is set up yet: click Settings..."));
        return;
    }
    // Any security other than Tls shows as STARTTLS; the optional unencrypted note goes straight
    // after it with no separator.
    LabelServer->setText(
        QStringLiteral("%1, port %2, %3%4, as %5")
            .arg(m_smtp.server)
            .arg(m_smtp.port)
            .arg(m_smtp.security == SmtpSettings::Security::Tls ? QStringLiteral("TLS") : QStringLiteral("STARTTLS"))
            .arg(m_smtp.allowUnencrypted ? QStringLiteral(" (or unencrypted)") : QString())
            .arg(m_smtp.sender));
}

void FrmMail::updateFields()
{
    const bool server = OptServer->isChecked();
    LabelServer->setEnabled(server);
    CmdSettings->setEnabled(server);
    // An empty user name means there is no login, so the password box stays off even when the
    // server way is chosen.
    LabelPassword->setEnabled(server && !m_smtp.user.isEmpty());
    TextPassword->setEnabled(server && !m_smtp.user.isEmpty());
}

void FrmMail::CmdSettings_Click()
{
    // FrmMailSettings starts from the settings now in use; anything other than OK leaves them
    // alone.
    FrmMailSettings dialog(this, m_smtp);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_smtp = dialog.settings();
    // Settings that could not be stored are still used for this sending, and the organiser is told
    // so.
    if (!m_smtp.save(m_settings)) {
        Desktop::current().message(this, {QStringLiteral("Alert"),
                                          QStringLiteral("The mail server settings could not be kept for next time; "
                                                         "they are used for this sending."),
                                          Desktop::Icon::Exclamation, Desktop::Buttons::Ok});
    }
    // The summary and the password box both depend on the new settings.
    showServer();
    updateFields();
}

void FrmMail::CmdSend_Click()
{
    // Only the server way checks its settings; the program way accepts at once. The password is
    // not checked here.
    if (way() == Way::Server) {
        if (const QString problem = m_smtp.problem(); !problem.isEmpty()) {
            Desktop::current().message(this, {QStringLiteral("Alert"),
                                              problem + QStringLiteral(" Click Settings... to set up the mail server."),
                                              Desktop::Icon::Exclamation, Desktop::Buttons::Ok});
            return;
        }
    }
    accept();
}
