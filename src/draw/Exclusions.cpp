/*
 * Keeps the exclusion entries in one list, which is the only source of truth, and derives two
 * lookup maps from it: single pairs keyed by giver, and household entry indices keyed by member
 * name. Adding appends an entry and updates the maps in place. Changing or removing an entry
 * rebuilds both maps through reindex(). excludes() answers from the maps alone, while pairs() and
 * describe() read the entries. renamed() replays every entry through the adding methods, so their
 * checks drop entries that collapse or repeat.
 */
#include "Exclusions.h"

#include <algorithm>

bool Exclusions::addPair(const QString& giver, const QString& recipient)
{
    // Self-pairs and exact repeats are refused before anything changes, so a false return leaves
    // the list and both maps as they were; the repeat check reads only single pairs, so a pair
    // already covered by a household is still accepted.
    if (giver == recipient || m_pairs.value(giver).contains(recipient))
        return false;
    m_entries.append({{giver, recipient}, false});
    m_pairs[giver].insert(recipient);
    return true;
}

namespace
{

// Keeps the first occurrence of each name in its original order: {Ann, Bob, Ann} gives {Ann, Bob}.
QStringList distinct(const QStringList& names)
{
    QStringList members;
    QSet<QString> seen;
    for (const QString& name : names) {
        if (!seen.contains(name)) {
            seen.insert(name);
            members.append(name);
        }
    }
    return members;
}

} // namespace

bool Exclusions::inOneHousehold(const QStringList& names) const
{
    if (names.isEmpty())
        return false;
    // Only households of the first name can hold every name, so those are the only ones scanned;
    // an empty list counts as held by none.
    const QList<int> first = m_householdsOf.value(names.first());
    for (int index : first) {
        const QStringList& members = m_entries.at(index).names;
        if (std::all_of(names.begin(), names.end(), [&members](const QString& name) { return members.contains(name); }))
            return true;
    }
    return false;
}

bool Exclusions::changeHousehold(int index, const QStringList& names)
{
    const QStringList members = distinct(names);
    // The checks run on the deduplicated names, so {Ann, Ann} is refused as a single member; after
    // the names are replaced, both maps are rebuilt because the old members' index lists would
    // still point at this entry.
    if (index < 0 || index >= m_entries.size() || !m_entries.at(index).household || members.size() < 2)
        return false;
    m_entries[index].names = members;
    reindex();
    return true;
}

bool Exclusions::addHousehold(const QStringList& names)
{
    const QStringList members = distinct(names);
    if (members.size() < 2 || inOneHousehold(members))
        return false;
    m_entries.append({members, true});
    // The new entry is the last one, so its index is size - 1 and the maps can be extended rather
    // than rebuilt.
    for (const QString& name : members)
        m_householdsOf[name].append(int(m_entries.size()) - 1);
    return true;
}

void Exclusions::removeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    // Removal shifts every later entry down by one, which leaves the stored household indices
    // stale until reindex() runs.
    m_entries.removeAt(index);
    reindex();
}

Exclusions Exclusions::renamed(const QString& oldName, const QString& newName) const
{
    Exclusions result;
    for (const Entry& entry : m_entries) {
        QStringList names = entry.names;
        for (int i = 0; i < names.size(); ++i) {
            if (entry.names.at(i) == oldName)
                names[i] = newName;
        }
        // Replaying through addHousehold and addPair lets their checks discard an entry that now
        // pairs a name with itself, shrinks below two members, or repeats an earlier one.
        if (entry.household)
            result.addHousehold(names);
        else
            result.addPair(names.at(0), names.at(1));
    }
    return result;
}

void Exclusions::reindex()
{
    // Every change that alters the names or indices of existing entries has to call this.
    m_pairs.clear();
    m_householdsOf.clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries.at(i);
        if (entry.household) {
            for (const QString& name : entry.names)
                m_householdsOf[name].append(i);
        } else {
            m_pairs[entry.names.at(0)].insert(entry.names.at(1));
        }
    }
}

bool Exclusions::excludes(const QString& giver, const QString& recipient) const
{
    if (giver == recipient)
        return false;
    if (const auto it = m_pairs.constFind(giver); it != m_pairs.constEnd() && it->contains(recipient))
        return true;
    // Household exclusion is symmetric: two names exclude each other when their lists of household
    // entry indices share any index.
    const auto households = m_householdsOf.constFind(giver);
    if (households == m_householdsOf.constEnd())
        return false;
    const auto others = m_householdsOf.constFind(recipient);
    if (others == m_householdsOf.constEnd())
        return false;
    for (int index : *households) {
        if (others->contains(index))
            return true;
    }
    return false;
}

QList<ResultPair> Exclusions::pairs() const
{
    QList<ResultPair> list;
    // A household of three gives six ordered pairs, each member to each other member; seen keeps
    // only the first appearance when a pair repeats across entries.
    QSet<QPair<QString, QString>> seen;
    const auto add = [&](const QString& giver, const QString& recipient) {
        if (!seen.contains({giver, recipient})) {
            seen.insert({giver, recipient});
            list.append({giver, recipient});
        }
    };
    for (const Entry& entry : m_entries) {
        if (!entry.household) {
            add(entry.names.at(0), entry.names.at(1));
            continue;
        }
        for (const QString& giver : entry.names) {
            for (const QString& recipient : entry.names) {
                if (giver != recipient)
                    add(giver, recipient);
            }
        }
    }
    return list;
}

QString Exclusions::describe(const Entry& entry)
{
    if (!entry.household)
        return entry.names.at(0) + QStringLiteral(" > ") + entry.names.at(1);
    return joinNames(entry.names) + QStringLiteral(" (household)");
}

QString joinNames(const QStringList& names)
{
    // An empty list gives an empty string through value(0); {Ann, Bob, Cid} becomes "Ann, Bob"
    // plus " and " plus "Cid".
    if (names.size() <= 1)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.constLast();
}
