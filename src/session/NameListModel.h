#pragma once

#include <QAbstractListModel>
#include <QStringList>

class Session;

// Read-only list model over one of the session's pools. The session owns the names and tells the model about every
// change, so views never hold a copy of their own.
class NameListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    NameListModel(const QStringList* names, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    friend class Session;
    const QStringList* m_names;
};
