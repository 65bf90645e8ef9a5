#pragma once

#include "ResultPair.h"

#include <QAbstractTableModel>
#include <QList>

class Session;

// Two-column model over the session's results: column 0 the giver, column 1 the recipient.
class ResultsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    ResultsModel(const QList<ResultPair>* results, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    friend class Session;
    const QList<ResultPair>* m_results;
};
