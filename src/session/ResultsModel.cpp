#include "ResultsModel.h"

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
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const ResultPair& pair = m_results->at(index.row());
    return index.column() == 0 ? pair.giver : pair.recipient;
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
