#pragma once

#include "printing/ExchangeDetails.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Exchange Details": the title, spending limit, date, place and a short note that the slips print under each
// giver's recipient. Works on a copy; OK hands it back.
class FrmDetails : public QDialog
{
    Q_OBJECT
public:
    FrmDetails(QWidget* owner, const ExchangeDetails& details);

    // What the boxes hold now.
    ExchangeDetails details() const;

    // The longest note OK takes; less may be all that fits a slip with the other details.
    static constexpr int NoteLimit = 300;

    // The message OK gives for details that do not all fit on a slip; the dialog then stays open.
    static const QString TooLong;

private:
    // Takes the details only when all of them print on every slip.
    void CmdOK_Click();

    QLineEdit* TxtTitle;
    QLineEdit* TxtLimit;
    QLineEdit* TxtDate;
    QLineEdit* TxtPlace;
    QPlainTextEdit* TxtNote;
    QPushButton* CmdOK;
    QPushButton* CmdCancel;
};
