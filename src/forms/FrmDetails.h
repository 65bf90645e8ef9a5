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

    // A note longer than this is cut when OK is pressed: it has to fit on a slip.
    static constexpr int NoteLimit = 300;

private:
    QLineEdit* TxtTitle;
    QLineEdit* TxtLimit;
    QLineEdit* TxtDate;
    QLineEdit* TxtPlace;
    QPlainTextEdit* TxtNote;
    QPushButton* CmdOK;
    QPushButton* CmdCancel;
};
