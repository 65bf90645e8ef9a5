#include "Draw.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <bit>
#include <vector>

int drawIndex(std::uint32_t r, int candidateCount)
{
    Q_ASSERT(candidateCount >= 1);
    // r * (n - 1) = (u * (n - 1)) / 2^32: the integer part and the remainder give an exact round-half-to-even.
    const std::uint64_t product = std::uint64_t(r) * std::uint64_t(candidateCount - 1);
    std::uint64_t k = product >> 32;
    const std::uint64_t rest = product & 0xffffffffu;
    constexpr std::uint64_t half = std::uint64_t(1) << 31;
    if (rest > half || (rest == half && (k & 1) != 0))
        ++k;
    return int(k);
}

QStringList candidatesFor(const QString& giver, const QStringList& recipientPool, const QList<ResultPair>& results)
{
    QSet<QString> drewGiver;
    for (const ResultPair& pair : results) {
        if (pair.recipient == giver)
            drewGiver.insert(pair.giver);
    }
    QStringList candidates;
    for (const QString& name : recipientPool) {
        if (name != giver && !drewGiver.contains(name))
            candidates.append(name);
    }
    return candidates;
}

namespace {

// Counts the recipient-pool slots still in the pool and finds the k-th of them, both in O(log p).
class AliveSlots {
public:
    explicit AliveSlots(int size) : m_tree(size + 1, 0), m_size(size), m_alive(size)
    {
        for (int i = 1; i <= size; ++i) {
            m_tree[i] += 1;
            const int parent = i + (i & -i);
            if (parent <= size)
                m_tree[parent] += m_tree[i];
        }
    }

    int alive() const { return m_alive; }

    void remove(int slot)
    {
        --m_alive;
        for (int i = slot + 1; i <= m_size; i += i & -i)
            --m_tree[i];
    }

    // Number of alive slots at positions <= slot.
    int countUpTo(int slot) const
    {
        int count = 0;
        for (int i = slot + 1; i > 0; i -= i & -i)
            count += m_tree[i];
        return count;
    }

    // Position of the alive slot with 0-based rank k.
    int kth(int k) const
    {
        int position = 0;
        int remaining = k + 1;
        for (int step = int(std::bit_floor(unsigned(std::max(m_size, 1)))); step > 0; step >>= 1) {
            const int next = position + step;
            if (next <= m_size && m_tree[next] < remaining) {
                position = next;
                remaining -= m_tree[next];
            }
        }
        return position; // the answer is tree index position + 1, which is slot position
    }

private:
    std::vector<int> m_tree;
    int m_size;
    int m_alive;
};

// The working state of one run. Names are interned to small integers so that every lookup is an array access.
class AutoPicker {
public:
    AutoPicker(const QStringList& recipientPool, const QList<ResultPair>& results)
        : m_pool(recipientPool), m_slots(int(recipientPool.size()))
    {
        m_slotName.reserve(recipientPool.size());
        for (int slot = 0; slot < recipientPool.size(); ++slot) {
            const int id = intern(recipientPool.at(slot));
            m_slotName.push_back(id);
            m_byName[id].positions.push_back(slot);
        }
        for (const ResultPair& pair : results)
            noteDrew(intern(pair.giver), intern(pair.recipient));
    }

    bool run(const QStringList& givers, const RandomSource& random, QList<ResultPair>& newPairs,
             QString& strandedGiver)
    {
        newPairs.reserve(newPairs.size() + givers.size());
        std::vector<int> excluded;
        for (const QString& giverName : givers) {
            const int giver = intern(giverName);
            excluded.assign(1, giver);
            for (int drewMe : m_byName[giver].drewMe) {
                if (drewMe != giver)
                    excluded.push_back(drewMe);
            }
            int excludedAlive = 0;
            for (int id : excluded)
                excludedAlive += m_byName[id].aliveCount();
            const int candidateCount = m_slots.alive() - excludedAlive;
            if (candidateCount <= 0) {
                strandedGiver = giverName;
                return false;
            }
            const int slot = candidateSlot(drawIndex(random(), candidateCount), excluded);
            const int recipient = m_slotName[slot];
            // The drawn name leaves the pool at its first remaining position.
            NameEntry& entry = m_byName[recipient];
            m_slots.remove(entry.positions[entry.head++]);
            newPairs.append({giverName, m_pool.at(slot)});
            noteDrew(giver, recipient);
        }
        return true;
    }

    QStringList remainingPool() const
    {
        std::vector<bool> gone(m_pool.size(), false);
        for (const NameEntry& entry : m_byName) {
            for (int i = 0; i < entry.head; ++i)
                gone[entry.positions[i]] = true;
        }
        QStringList pool;
        pool.reserve(m_slots.alive());
        for (int slot = 0; slot < m_pool.size(); ++slot) {
            if (!gone[slot])
                pool.append(m_pool.at(slot));
        }
        return pool;
    }

private:
    struct NameEntry {
        std::vector<int> positions; // pool positions holding this name, ascending
        int head = 0;           // positions before head have been drawn
        std::vector<int> drewMe; // distinct names that drew this one

        int aliveCount() const { return int(positions.size()) - head; }
        int aliveUpTo(int slot) const
        {
            return int(std::upper_bound(positions.begin() + head, positions.end(), slot) - (positions.begin() + head));
        }
    };

    int intern(const QString& name)
    {
        auto it = m_ids.constFind(name);
        if (it != m_ids.constEnd())
            return it.value();
        m_byName.emplace_back();
        return m_ids.insert(name, int(m_byName.size()) - 1).value();
    }

    void noteDrew(int giver, int recipient)
    {
        std::vector<int>& drewMe = m_byName[recipient].drewMe;
        if (std::find(drewMe.begin(), drewMe.end(), giver) == drewMe.end())
            drewMe.push_back(giver);
    }

    int excludedUpTo(int slot, const std::vector<int>& excluded) const
    {
        int count = 0;
        for (int id : excluded)
            count += m_byName[id].aliveUpTo(slot);
        return count;
    }

    // Position of the candidate with rank k, the candidates being the alive positions whose name is not excluded.
    int candidateSlot(int k, const std::vector<int>& excluded) const
    {
        // Usually only a handful of excluded positions lie before the answer: step past them one jump at a time.
        int skipped = 0;
        for (int jump = 0; jump < 32; ++jump) {
            const int slot = m_slots.kth(k + skipped);
            const int excludedBefore = excludedUpTo(slot, excluded);
            if (excludedBefore == skipped)
                return slot;
            skipped = excludedBefore;
        }
        // Many copies of an excluded name: search the position whose candidate count reaches k + 1.
        int low = 0;
        int high = int(m_pool.size()) - 1;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (m_slots.countUpTo(middle) - excludedUpTo(middle, excluded) >= k + 1)
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    }

    const QStringList& m_pool;
    AliveSlots m_slots;
    std::vector<int> m_slotName;
    QHash<QString, int> m_ids;
    std::vector<NameEntry> m_byName;
};

} // namespace

bool autoPickRun(const QStringList& givers, QStringList& recipientPool, const QList<ResultPair>& results,
                 const RandomSource& random, QList<ResultPair>& newPairs, QString& strandedGiver)
{
    AutoPicker picker(recipientPool, results);
    if (!picker.run(givers, random, newPairs, strandedGiver))
        return false;
    recipientPool = picker.remainingPool();
    return true;
}
