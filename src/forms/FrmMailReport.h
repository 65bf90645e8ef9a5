#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;

// What happened to each giver's message: sent, or not and why, in the server's words. Names the givers and their
// addresses only, never a recipient. "Send again" (accept) is offered while some messages failed.
class FrmMailReport : public QDialog
{
    Q_OBJECT
public:
    struct Line {
        QString giver;
        QString address;
        // Empty when the message went out.
        QString failure;
    };

    FrmMailReport(QWidget* owner, const QString& summary, const QList<Line>& lines, bool mayRetry);

private:
    QLabel* LabelSummary;
    QTableWidget* Table1;
    QPushButton* CmdRetry;
    QPushButton* CmdClose;
};
