#pragma once

#include "session/ParticipantDetails.h"

#include <QDialog>

class Form2;
class ParticipantTableModel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

// The participants dialog: every name of the exchange with its e-mail address and wishes. The organiser fills the
// details in below the table for the name chosen in it, or reads them (and new names) from a spreadsheet file, and
// writes them to one. Works on a copy; OK hands the details, and any names a file added, back to the session.
class FrmPeople : public QDialog
{
    Q_OBJECT
public:
    FrmPeople(Form2* owner, const QStringList& names, const ParticipantDetails& details);
    ~FrmPeople() override;

    const ParticipantDetails& details() const;
    // Names read from a file that are not in the exchange yet, in file order.
    const QStringList& addedNames() const { return m_added; }

public slots:
    void Command1_Click(); // Import...
    void Command2_Click(); // Export...
    void CmdOK_Click();

private:
    void showChosen();
    void emailEdited(const QString& text);
    void wishesEdited();
    void showAddressCheck(const QString& address);
    int chosenRow() const;
    QString lastUsedFolder() const;
    void rememberFolder(const QString& path);
    void alert(const QString& text);

    Form2* m_owner;
    ParticipantTableModel* m_model;
    QStringList m_added;
    // The fields are being filled from the table: their change signals are not the organiser's edits.
    bool m_loading = false;

    QTableView* Table1;
    QLabel* Label1;
    QLineEdit* Text1;
    QLabel* Label3;
    QLabel* Label2;
    QPlainTextEdit* Text2;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* CmdOK;
    QPushButton* CmdCancel;
};
