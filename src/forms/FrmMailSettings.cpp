/*
 * Edits the mail server settings in a dialog. The constructor fills each field from the given
 * SmtpSettings, settings() reads the fields back into a fresh SmtpSettings, and CmdOK_Click
 * accepts only when that value's problem() is empty; otherwise it shows the problem and keeps the
 * dialog open. Two signal links keep the fields consistent while the user types: changing the
 * security can move the port, and editing the server name clears the permission to connect
 * unencrypted. The caller reads settings() after an accepted exec.
 */
#include "FrmMailSettings.h"

#include "FocusMark.h"
#include "platform/Desktop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

FrmMailSettings::FrmMailSettings(QWidget* owner, const SmtpSettings& settings)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmMailSettings"));
    setWindowTitle(QStringLiteral("Mail Server"));

    TextServer = new QLineEdit(settings.server, this);
    TextServer->setObjectName(QStringLiteral("TextServer"));
    TextServer->setPlaceholderText(QStringLiteral("smtp.example.org"));
    // 253 characters is the longest a DNS host name can be.
    TextServer->setMaxLength(253);
    ComboSecurity = new QComboBox(this);
    ComboSecurity->setObjectName(QStringLiteral("ComboSecurity"));
    ComboSecurity->addItems({QStringLiteral("STARTTLS"), QStringLiteral("TLS")});
    // Index 0 is STARTTLS and index 1 is TLS, following the order of addItems above. The security
    // handler and settings() use the same mapping, so the item order must stay as it is.
    ComboSecurity->setCurrentIndex(settings.security == SmtpSettings::Security::Tls ? 1 : 0);
    SpinPort = new QSpinBox(this);
    SpinPort->setObjectName(QStringLiteral("SpinPort"));
    // The range covers every TCP port. A value from settings that falls outside it is clamped by
    // QSpinBox into the range.
    SpinPort->setRange(1, 65535);
    SpinPort->setValue(settings.port);
    TextUser = new QLineEdit(settings.user, this);
    TextUser->setObjectName(QStringLiteral("TextUser"));
    // 320 characters is the usual upper bound for an e-mail address: a 64-character local part,
    // the @ and a 255-character domain.
    TextUser->setMaxLength(320);
    TextSender = new QLineEdit(settings.sender, this);
    TextSender->setObjectName(QStringLiteral("TextSender"));
    TextSender->setMaxLength(320);
    TextSender->setPlaceholderText(QStringLiteral("you@example.org"));
    CheckPlain = new QCheckBox(QStringLiteral("Allow an &unencrypted connection to this server"), this);
    CheckPlain->setObjectName(QStringLiteral("CheckPlain"));
    CheckPlain->setChecked(settings.allowUnencrypted);
    CheckPlain->setToolTip(QStringLiteral("Only for a server that offers no encryption: the password and the "
                                          "messages then travel readable to anyone on the way."));

    // Choosing a security moves the port along with it, while the port is the one the other security goes with.
    connect(ComboSecurity, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The port moves only while it still equals the usual port of the security being left. A
        // port the user typed that matches neither usual port stays as it is.
        const auto chosen = index == 1 ? SmtpSettings::Security::Tls : SmtpSettings::Security::StartTls;
        const auto other = index == 1 ? SmtpSettings::Security::StartTls : SmtpSettings::Security::Tls;
        if (SpinPort->value() == SmtpSettings::usualPort(other))
            SpinPort->setValue(SmtpSettings::usualPort(chosen));
    });
    // Allowing is for the server it was given for.
    connect(TextServer, &QLineEdit::textEdited, this, [this] { CheckPlain->setChecked(false); });

    auto* form = new QFormLayout;
    // Each caption label becomes the buddy of its field, so the ampersand mnemonic in the caption
    // moves focus to that field.
    const auto row = [this, form](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    row(QStringLiteral("&Server:"), TextServer);
    row(QStringLiteral("Se&curity:"), ComboSecurity);
    row(QStringLiteral("&Port:"), SpinPort);
    row(QStringLiteral("User &name:"), TextUser);
    row(QStringLiteral("Sender &address:"), TextSender);
    // The empty caption places the checkbox in the field column beneath the other fields, and its
    // own text carries the mnemonic.
    form->addRow(QString(), CheckPlain);
    auto* note =
        new QLabel(QStringLiteral("The password is asked for each time slips are sent, and never kept."), this);
    note->setWordWrap(true);

    CmdOK = new QPushButton(QStringLiteral("OK"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    // As the default button, OK answers Enter in any line edit, so Enter also goes through
    // CmdOK_Click's check.
    CmdOK->setDefault(true);
    CmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    connect(CmdOK, &QPushButton::clicked, this, &FrmMailSettings::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CmdOK);
    buttons->addWidget(CmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(buttons);
    FocusMark::attachAll(this);
    TextServer->setFocus();
}

SmtpSettings FrmMailSettings::settings() const
{
    SmtpSettings settings;
    // Only the server is trimmed. The user name and sender are kept exactly as typed, so problem()
    // sees any spaces in them.
    settings.server = TextServer->text().trimmed();
    settings.port = SpinPort->value();
    // Same index mapping as in the constructor: 1 means TLS, anything else STARTTLS.
    settings.security =
        ComboSecurity->currentIndex() == 1 ? SmtpSettings::Security::Tls : SmtpSettings::Security::StartTls;
    settings.user = TextUser->text();
    settings.sender = TextSender->text();
    settings.allowUnencrypted = CheckPlain->isChecked();
    return settings;
}

void FrmMailSettings::CmdOK_Click()
{
    // The check runs on a fresh reading of the fields. A non-empty result is shown as the alert
    // text and the dialog stays open with the user's entries intact.
    if (const QString problem = settings().problem(); !problem.isEmpty()) {
        Desktop::current().message(
            this, {QStringLiteral("Alert"), problem, Desktop::Icon::Exclamation, Desktop::Buttons::Ok});
        return;
    }
    accept();
}
