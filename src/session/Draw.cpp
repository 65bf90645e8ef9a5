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

namespace
{

// Counts the recipient-pool slots still in the pool and finds the k-th of them, both in O(log p).
class AliveSlots
{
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

// The working state of one run. Names are interned to small integers up front, and every per-name table is a flat
// array, so a draw is a handful of array accesses and a run allocates a few blocks in all.
class AutoPicker
{
public:
    AutoPicker(const QStringList& givers, const QStringList& recipientPool, const QList<ResultPair>& results)
        : m_givers(givers), m_pool(recipientPool), m_slots(int(recipientPool.size()))
    {
        m_ids.reserve(recipientPool.size() + givers.size() + 2 * results.size());
        m_slotName.reserve(recipientPool.size());
        for (const QString& name : recipientPool)
            m_slotName.push_back(intern(name));
        m_giverIds.reserve(givers.size());
        for (const QString& name : givers)
            m_giverIds.push_back(intern(name));
        std::vector<std::pair<int, int>> drew;
        drew.reserve(results.size());
        for (const ResultPair& pair : results)
            drew.emplace_back(intern(pair.giver), intern(pair.recipient));

        // Each name's pool positions, ascending, side by side in one array.
        const int names = int(m_ids.size());
        m_begin.assign(names + 1, 0);
        for (int id : m_slotName)
            ++m_begin[id + 1];
        for (int id = 0; id < names; ++id)
            m_begin[id + 1] += m_begin[id];
        m_head.assign(m_begin.begin(), m_begin.end() - 1);
        m_positions.resize(m_slotName.size());
        std::vector<int> fill = m_head;
        for (int slot = 0; slot < int(m_slotName.size()); ++slot)
            m_positions[fill[m_slotName[slot]]++] = slot;

        m_drewFirst.assign(names, -1);
        m_drew.reserve(results.size() + givers.size());
        for (const auto& [giver, recipient] : drew)
            noteDrew(giver, recipient);
    }

    bool run(const RandomSource& random, QList<ResultPair>& newPairs, QString& strandedGiver)
    {
        newPairs.reserve(newPairs.size() + m_givers.size());
        std::vector<int> excluded;
        for (int i = 0; i < int(m_giverIds.size()); ++i) {
            const int giver = m_giverIds[i];
            excluded.assign(1, giver);
            for (int link = m_drewFirst[giver]; link >= 0; link = m_drew[link].next) {
                if (m_drew[link].giver != giver)
                    excluded.push_back(m_drew[link].giver);
            }
            int excludedAlive = 0;
            for (int id : excluded)
                excludedAlive += aliveCount(id);
            const int candidateCount = m_slots.alive() - excludedAlive;
            if (candidateCount <= 0) {
                strandedGiver = m_givers.at(i);
                return false;
            }
            const int slot = candidateSlot(drawIndex(random(), candidateCount), excluded);
            const int recipient = m_slotName[slot];
            // The drawn name leaves the pool at its first remaining position.
            m_slots.remove(m_positions[m_head[recipient]++]);
            newPairs.append({m_givers.at(i), m_pool.at(slot)});
            noteDrew(giver, recipient);
        }
        return true;
    }

    QStringList remainingPool() const
    {
        std::vector<bool> gone(m_pool.size(), false);
        for (int id = 0; id + 1 < int(m_begin.size()); ++id) {
            for (int i = m_begin[id]; i < m_head[id]; ++i)
                gone[m_positions[i]] = true;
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
    // One "giver drew this name" entry; a name's entries form a list through `next`.
    struct Drew {
        int giver;
        int next;
    };

    int intern(const QString& name)
    {
        auto it = m_ids.constFind(name);
        if (it == m_ids.constEnd())
            it = m_ids.insert(name, int(m_ids.size()));
        return it.value();
    }

    int aliveCount(int id) const { return m_begin[id + 1] - m_head[id]; }

    // Alive positions of the name at or before `slot`.
    int aliveUpTo(int id, int slot) const
    {
        const auto first = m_positions.begin() + m_head[id];
        return int(std::upper_bound(first, m_positions.begin() + m_begin[id + 1], slot) - first);
    }

    void noteDrew(int giver, int recipient)
    {
        for (int link = m_drewFirst[recipient]; link >= 0; link = m_drew[link].next) {
            if (m_drew[link].giver == giver)
                return;
        }
        m_drew.push_back({giver, m_drewFirst[recipient]});
        m_drewFirst[recipient] = int(m_drew.size()) - 1;
    }

    int excludedUpTo(int slot, const std::vector<int>& excluded) const
    {
        int count = 0;
        for (int id : excluded)
            count += aliveUpTo(id, slot);
        return count;
    }

    // Position of the candidate with rank k, the candidates being the alive slots whose name is not excluded.
    int candidateSlot(int k, const std::vector<int>& excluded) const
    {
        // Usually only a handful of excluded slots lie before the answer: step past them one jump at a time.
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

    const QStringList& m_givers;
    const QStringList& m_pool;
    AliveSlots m_slots;
    QHash<QString, int> m_ids;
    std::vector<int> m_slotName; // name of each pool position
    std::vector<int> m_giverIds; // name of each giver, in drawing order
    std::vector<int> m_begin;    // a name's positions are m_positions[m_begin[id] .. m_begin[id + 1])
    std::vector<int> m_head;     // ... of which those before m_head[id] have been drawn
    std::vector<int> m_positions;
    std::vector<int> m_drewFirst; // newest "drew this name" entry of each name, or -1
    std::vector<Drew> m_drew;
};

} // namespace

bool autoPickRun(const QStringList& givers, QStringList& recipientPool, const QList<ResultPair>& results,
                 const RandomSource& random, QList<ResultPair>& newPairs, QString& strandedGiver)
{
    AutoPicker picker(givers, recipientPool, results);
    if (!picker.run(random, newPairs, strandedGiver))
        return false;
    recipientPool = picker.remainingPool();
    return true;
}
