/*
 * Builds a read-only report dialog: a summary label above a three-column table with one row per
 * Line, showing the giver, the address and the result. A non-empty failure becomes a red "Not
 * sent: " entry. The dialog's result carries the user's choice: Retry accepts and Close rejects,
 * so the caller tells "send again" from closing by what exec returns. Retry is shown only when the
 * caller allows it and at least one line failed.
 */
#include "FrmMailReport.h"

#include "FocusMark.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

FrmMailReport::FrmMailReport(QWidget* owner, const QString& summary, const QList<Line>& lines, bool mayRetry)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmMailReport"));
    setWindowTitle(QStringLiteral("E-mail Slips"));
    LabelSummary = new QLabel(summary, this);
    LabelSummary->setObjectName(QStringLiteral("LabelSummary"));
    // Plain text, so a summary that happens to look like markup is shown as written instead of
    // being rendered as rich text.
    LabelSummary->setTextFormat(Qt::PlainText);
    LabelSummary->setWordWrap(true);

    // The row count is fixed from lines here, and the loop below fills the rows in the same order,
    // so row i always shows lines[i].
    Table1 = new QTableWidget(int(lines.size()), 3, this);
    Table1->setObjectName(QStringLiteral("Table1"));
    Table1->setAccessibleName(QStringLiteral("Messages"));
    Table1->setHorizontalHeaderLabels({QStringLiteral("Giver"), QStringLiteral("E-mail"), QStringLiteral("Result")});
    Table1->verticalHeader()->hide();
    Table1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With Tab navigation off, Tab leaves the table for the buttons instead of stepping from cell
    // to cell.
    Table1->setTabKeyNavigation(false);
    Table1->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < lines.size(); ++row) {
        const Line& line = lines.at(row);
        Table1->setItem(row, 0, new QTableWidgetItem(line.giver));
        Table1->setItem(row, 1, new QTableWidgetItem(line.address));
        // Example: a failure of "mailbox full" shows as "Not sent: mailbox full" in red, and an
        // empty failure shows as "Sent".
        auto* result = new QTableWidgetItem(line.failure.isEmpty() ? QStringLiteral("Sent")
                                                                   : QStringLiteral("Not sent: ") + line.failure);
        if (!line.failure.isEmpty())
            result->setForeground(Qt::red);
        Table1->setItem(row, 2, result);
    }
    Table1->setColumnWidth(0, 140);
    Table1->setColumnWidth(1, 180);

    // True when any line has a non-empty failure; with no lines at all it is false, so Retry stays
    // hidden.
    const bool failed =
        std::any_of(lines.cbegin(), lines.cend(), [](const Line& line) { return !line.failure.isEmpty(); });
    CmdRetry = new QPushButton(QStringLiteral("Send &again"), this);
    CmdRetry->setObjectName(QStringLiteral("CmdRetry"));
    CmdRetry->setToolTip(QStringLiteral("Send the messages that were not sent"));
    CmdRetry->setVisible(mayRetry && failed);
    CmdClose = new QPushButton(QStringLiteral("Close"), this);
    CmdClose->setObjectName(QStringLiteral("CmdClose"));
    CmdClose->setDefault(true);
    // Accept means send again; Close, like the window's close button, rejects.
    connect(CmdRetry, &QPushButton::clicked, this, &QDialog::accept);
    connect(CmdClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CmdRetry);
    buttons->addWidget(CmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelSummary);
    layout->addWidget(Table1, 1);
    layout->addLayout(buttons);
    resize(600, 360);
    FocusMark::attachAll(this);
    // Focus starts on Close, the default button, so pressing Enter closes the dialog and never
    // resends.
    CmdClose->setFocus();
}
