#pragma once

#include "mail/SmtpSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QPushButton;

// The mail server settings page: server, port, security, user name, sender address, and whether this server may be
// used without encryption. No password: that is asked for at each sending.
class FrmMailSettings : public QDialog
{
    Q_OBJECT
public:
    FrmMailSettings(QWidget* owner, const SmtpSettings& settings);

    SmtpSettings settings() const;

public slots:
    void CmdOK_Click();

private:
    QLineEdit* TextServer;
    QSpinBox* SpinPort;
    QComboBox* ComboSecurity;
    QLineEdit* TextUser;
    QLineEdit* TextSender;
    QCheckBox* CheckPlain;
    QPushButton* CmdOK;
    QPushButton* CmdCancel;
};
