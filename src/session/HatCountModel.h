#pragma once

#include <QAbstractListModel>

// One line that says how many names a pool holds and nothing of which: what the recipient pool shows while the
// recipients are hidden, since the name that leaves it at a draw is the name just drawn.
class HatCountModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // Follows `pool`, which must outlive this model.
    HatCountModel(const QAbstractItemModel* pool, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // "3 names left in the hat", "1 name left in the hat", "No names left in the hat".
    static QString describe(int count);

private:
    void countChanged();

    const QAbstractItemModel* m_pool;
};
