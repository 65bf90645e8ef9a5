#pragma once

#include "draw/ResultPair.h"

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

    // While hidden, the recipient column shows HiddenRecipient instead of the name, in every role a view, a tool
    // tip or a screen reader reads, so that nobody passing the organiser's screen learns who gives to whom.
    void setRecipientsHidden(bool hidden);
    bool recipientsHidden() const { return m_hidden; }
    static const QString HiddenRecipient;

private:
    friend class Session;
    const QList<ResultPair>* m_results;
    bool m_hidden = false;
};
