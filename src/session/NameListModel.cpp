/*
 * Exposes a name list held elsewhere, read through a pointer, as a flat Qt list model that shows
 * each name as its text and tool tip.
 */
#include "NameListModel.h"

NameListModel::NameListModel(const QStringList* names, QObject* parent) : QAbstractListModel(parent), m_names(names) {}

int NameListModel::rowCount(const QModelIndex& parent) const
{
    // Only the invisible root has rows; a valid parent has none.
    return parent.isValid() ? 0 : int(m_names->size());
}

QVariant NameListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_names->at(index.row());
    return {};
}
