#pragma once

#include "mail/SmtpSettings.h"

#include <QDialog>

class CRegSettings;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "E-mail Slips": how the slips go out, through the organiser's mail server (asking for its password, which is never
// kept) or through the mail program one message at a time.
class FrmMail : public QDialog
{
    Q_OBJECT
public:
    enum class Way { Server, MailProgram };

    // `addressed` of `givers` have an address and get a message.
    FrmMail(QWidget* owner, CRegSettings& settings, int addressed, int givers);

    Way way() const;
    QString password() const;
    // Empties the password field, once the password has been taken.
    void forgetPassword();
    const SmtpSettings& smtp() const { return m_smtp; }

public slots:
    void CmdSettings_Click();
    void CmdSend_Click();

private:
    void showServer();
    void updateFields();

    CRegSettings& m_settings;
    SmtpSettings m_smtp;
    QRadioButton* OptServer;
    QRadioButton* OptProgram;
    QLabel* LabelServer;
    QPushButton* CmdSettings;
    QLabel* LabelPassword;
    QLineEdit* TextPassword;
    QLabel* LabelProgram;
    QPushButton* CmdSend;
    QPushButton* CmdCancel;
};
