/*
 * Shows a pool model as a single row whose text is the pool's row count in words, re-announcing
 * that row whenever the pool gains or loses rows or is reset.
 */
#include "HatCountModel.h"

HatCountModel::HatCountModel(const QAbstractItemModel* pool, QObject* parent) : QAbstractListModel(parent), m_pool(pool)
{
    connect(pool, &QAbstractItemModel::rowsInserted, this, &HatCountModel::countChanged);
    connect(pool, &QAbstractItemModel::rowsRemoved, this, &HatCountModel::countChanged);
    connect(pool, &QAbstractItemModel::modelReset, this, &HatCountModel::countChanged);
}

int HatCountModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: the root has one row, and that row has no children.
    return parent.isValid() ? 0 : 1;
}

QVariant HatCountModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // The count is read from the pool at each call and not cached, so display, tooltip and
    // accessible text always agree.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
        return describe(m_pool->rowCount());
    return {};
}

QString HatCountModel::describe(int count)
{
    if (count == 0)
        return QStringLiteral("No names left in the hat");
    if (count == 1)
        return QStringLiteral("1 name left in the hat");
    return QStringLiteral("%1 names left in the hat").arg(count);
}

void HatCountModel::countChanged()
{
    // Row 0 is the only row; marking it changed makes views ask data() again and pick up the new
    // count.
    emit dataChanged(index(0), index(0));
}
