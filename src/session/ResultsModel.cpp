/*
 * Shows the session's result pairs, read through a pointer, as a giver and recipient table whose
 * recipient column can be masked. setRecipientsHidden flips the mask and repaints only column 1.
 * data then gives the bullet text for display and tool tip, and a plain word for the accessibility
 * roles.
 */
#include "ResultsModel.h"

const QString ResultsModel::HiddenRecipient = QStringLiteral("\u2022 \u2022 \u2022");

ResultsModel::ResultsModel(const QList<ResultPair>* results, QObject* parent)
    : QAbstractTableModel(parent), m_results(results)
{
}

int ResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_results->size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Masking touches only the recipient column; givers stay readable while hidden.
    const bool masked = m_hidden && index.column() == 1;
    // A screen reader is told plainly what the bullets stand for.
    if (masked && (role == Qt::AccessibleTextRole || role == Qt::AccessibleDescriptionRole))
        return QStringLiteral("hidden");
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const ResultPair& pair = m_results->at(index.row());
    if (index.column() == 0)
        return pair.giver;
    return masked ? HiddenRecipient : pair.recipient;
}

void ResultsModel::setRecipientsHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    // An empty table has no row 0, so no range is sent; with 3 results the repaint covers (0,1)
    // through (2,1).
    if (!m_results->isEmpty())
        emit dataChanged(index(0, 1), index(rowCount() - 1, 1));
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return QStringLiteral("Giver");
    case 1:
        return QStringLiteral("Recipient");
    default:
        return {};
    }
}
