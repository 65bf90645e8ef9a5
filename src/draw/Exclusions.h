#pragma once

#include "ResultPair.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Who must never draw whom, as the organiser entered it: single pairs "giver never draws recipient", and households,
// whose members never draw one another. A pair names names, not positions: it holds for every copy of either name
// in the pools. Names need not be in play; a pair about someone absent simply has no effect.
class Exclusions
{
public:
    struct Entry {
        // A pair: {giver, recipient}. A household: its members, two or more, in the order chosen.
        QStringList names;
        bool household = false;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    bool isEmpty() const { return m_entries.isEmpty(); }
    const QList<Entry>& entries() const { return m_entries; }

    // Adds "giver never draws recipient". Returns false, changing nothing, for a name paired with itself or a pair
    // already there.
    bool addPair(const QString& giver, const QString& recipient);
    // Adds a household of the distinct names among `names`; false, changing nothing, when fewer than two remain or
    // one household already holds them all.
    bool addHousehold(const QStringList& names);
    // Makes the household at `index` the distinct names among `names`; false, changing nothing, when fewer than two
    // remain or the entry is not a household.
    bool changeHousehold(int index, const QStringList& names);
    // Whether "giver never draws recipient" is in the list as a pair.
    bool hasPair(const QString& giver, const QString& recipient) const
    {
        return m_pairs.value(giver).contains(recipient);
    }
    // Whether one household holds every name of `names`.
    bool inOneHousehold(const QStringList& names) const;
    void removeAt(int index);
    // The same entries with every `oldName` read as `newName`; an entry that would then pair a name with itself, or
    // repeat an earlier one, is left out.
    Exclusions renamed(const QString& oldName, const QString& newName) const;

    // Whether `giver` may not draw `recipient` because of an entry here.
    bool excludes(const QString& giver, const QString& recipient) const;

    // The ordered pairs the entries stand for, households spelt out, each once, entries in order.
    QList<ResultPair> pairs() const;

    // How an entry reads in a list: "Ann > Bob", or "Ann, Bob and Cid (household)".
    static QString describe(const Entry& entry);

    friend bool operator==(const Exclusions& a, const Exclusions& b) { return a.m_entries == b.m_entries; }

private:
    void reindex();

    QList<Entry> m_entries;
    QHash<QString, QSet<QString>> m_pairs;     // giver -> recipients of the single pairs
    QHash<QString, QList<int>> m_householdsOf; // name -> entries of the households it belongs to
};

// "Ann", "Ann and Bob", "Ann, Bob and Cid": names joined the way a sentence lists them.
QString joinNames(const QStringList& names);
