#include "Draw.h"

#include "Exclusions.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <bit>
#include <unordered_set>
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

QStringList candidatesFor(const QString& giver, const QStringList& recipientPool, const QList<ResultPair>& results,
                          const Exclusions* exclusions)
{
    if (exclusions != nullptr && exclusions->isEmpty())
        exclusions = nullptr;
    QSet<QString> drewGiver;
    for (const ResultPair& pair : results) {
        if (pair.recipient == giver)
            drewGiver.insert(pair.giver);
    }
    QStringList candidates;
    for (const QString& name : recipientPool) {
        if (name != giver && !drewGiver.contains(name) && (exclusions == nullptr || !exclusions->excludes(giver, name)))
            candidates.append(name);
    }
    return candidates;
}

namespace
{

// Counts the marked pool positions and finds the k-th of them, both in O(log p).
class PositionTree
{
public:
    // Every position marked when `marked` is null.
    explicit PositionTree(int size, const std::vector<char>* marked = nullptr) : m_tree(size + 1, 0), m_size(size)
    {
        for (int i = 1; i <= size; ++i) {
            if (marked == nullptr || (*marked)[i - 1] != 0) {
                m_tree[i] += 1;
                ++m_total;
            }
            const int parent = i + (i & -i);
            if (parent <= size)
                m_tree[parent] += m_tree[i];
        }
    }

    int total() const { return m_total; }

    void add(int position, int delta)
    {
        m_total += delta;
        for (int i = position + 1; i <= m_size; i += i & -i)
            m_tree[i] += delta;
    }

    // Number of marked positions <= position.
    int countUpTo(int position) const
    {
        int count = 0;
        for (int i = position + 1; i > 0; i -= i & -i)
            count += m_tree[i];
        return count;
    }

    // Position of the marked position with 0-based rank k.
    int kth(int k) const { return kthWithout(k, nullptr); }

    // Position of the position with 0-based rank k among those marked here and not in `minus`, whose marks are a
    // subset of ours: one descent through both trees at once.
    int kthWithout(int k, const PositionTree* minus) const
    {
        int position = 0;
        int remaining = k + 1;
        for (int step = int(std::bit_floor(unsigned(std::max(m_size, 1)))); step > 0; step >>= 1) {
            const int next = position + step;
            if (next > m_size)
                continue;
            const int here = m_tree[next] - (minus != nullptr ? minus->m_tree[next] : 0);
            if (here < remaining) {
                position = next;
                remaining -= here;
            }
        }
        return position; // the answer is tree index position + 1, which is slot position
    }

private:
    std::vector<int> m_tree;
    int m_size;
    int m_total = 0;
};

// The largest of a list of values under point updates, and where it stands.
class MaxTree
{
public:
    explicit MaxTree(int size) : m_leaves(int(std::bit_ceil(unsigned(std::max(size, 1))))), m_tree(2 * m_leaves, 0) {}

    void set(int index, int value)
    {
        int i = index + m_leaves;
        m_tree[i] = value;
        for (i /= 2; i > 0; i /= 2)
            m_tree[i] = std::max(m_tree[2 * i], m_tree[2 * i + 1]);
    }
    int max() const { return m_tree[1]; }
    int argMax() const
    {
        int i = 1;
        while (i < m_leaves)
            i = m_tree[2 * i] == m_tree[i] ? 2 * i : 2 * i + 1;
        return i - m_leaves;
    }

private:
    int m_leaves;
    std::vector<int> m_tree;
};

} // namespace

// The working state of the runs. Names are interned to small integers up front, and every per-name table is a flat
// array, so a draw is a handful of array accesses and a run allocates a few blocks in all.
//
// A giver may not draw any copy of the names in its excluded set: itself and whoever drew it. Givers that stand in
// the pool more than once ("groups") are tracked: their count of excluded names still in the hat is kept up to
// date, and once a group excludes many names it gets a tree of its excluded positions, so its draws cost O(log p)
// however many people drew it. The same counts tell when a group has fewer names left to draw than members still
// to draw, which dooms the run long before its last giver is reached.
class AutoPicker
{
public:
    AutoPicker(const QStringList& givers, const QStringList& recipientPool, const QList<ResultPair>& results,
               const Exclusions* exclusions)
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
        // "Ann never draws Bob" excludes Bob from Ann's draws exactly as "Bob drew Ann" does.
        if (exclusions != nullptr) {
            std::vector<int> members;
            for (const Exclusions::Entry& entry : exclusions->entries()) {
                members.clear();
                for (const QString& name : entry.names)
                    members.push_back(intern(name));
                if (!entry.household) {
                    drew.emplace_back(members[1], members[0]);
                    continue;
                }
                for (int a : members) {
                    for (int b : members) {
                        if (a != b)
                            drew.emplace_back(a, b);
                    }
                }
            }
        }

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

        m_remaining.assign(names, 0);
        for (int id : m_giverIds)
            ++m_remaining[id];
        m_track.assign(names, -1);
        for (int id = 0; id < names; ++id) {
            if (m_remaining[id] >= 2) {
                m_track[id] = int(m_groups.size());
                m_groups.push_back({id, aliveCount(id), 1, -1});
            }
        }
        m_need = MaxTree(int(m_groups.size()));
        m_watchers.resize(names);

        m_drewFirst.assign(names, -1);
        m_drewLength.assign(names, 0);
        m_drew.reserve(drew.size() + givers.size());
        for (const auto& [giver, recipient] : uniquePairs(drew, names))
            noteNewDrew(giver, recipient);
        for (int t = 0; t < int(m_groups.size()); ++t)
            updateNeed(t);

        m_baseSlots = m_slots;
        m_baseHead = m_head;
        m_baseDrewFirst = m_drewFirst;
        m_baseDrewLength = m_drewLength;
        m_baseDrew = m_drew.size();
        m_baseRemaining = m_remaining;
        m_baseGroups = m_groups;
        m_baseNeed = m_need;
        m_logging = true;
    }

    // Back to the state before the first draw: O(n + p) copies, no allocation.
    void reset()
    {
        for (std::uint64_t key : m_pairLog)
            m_drewPairs.erase(key);
        m_pairLog.clear();
        for (auto it = m_watchLog.rbegin(); it != m_watchLog.rend(); ++it)
            m_watchers[*it].pop_back();
        m_watchLog.clear();
        m_slots = m_baseSlots;
        m_head = m_baseHead;
        m_drewFirst = m_baseDrewFirst;
        m_drewLength = m_baseDrewLength;
        m_drew.resize(m_baseDrew);
        m_remaining = m_baseRemaining;
        m_groups = m_baseGroups;
        m_need = m_baseNeed;
        m_trees.clear();
    }

    bool run(const RandomSource& random, QList<ResultPair>& newPairs, QString& strandedGiver, bool stopWhenBoundToFail)
    {
        newPairs.reserve(newPairs.size() + m_givers.size());
        std::vector<int> excluded;
        const int givers = int(m_giverIds.size());
        for (int i = 0; i < givers; ++i) {
            if (stopWhenBoundToFail && boundToFail(i, strandedGiver))
                return false;
            const int giver = m_giverIds[i];
            const int group = m_track[giver];
            const PositionTree* tree = nullptr;
            int candidateCount = 0;
            excluded.clear();
            if (group >= 0) {
                tree = groupTree(group);
                candidateCount = m_slots.total() - m_groups[group].excludedAlive;
                if (tree == nullptr)
                    collectExcluded(giver, excluded);
            } else {
                collectExcluded(giver, excluded);
                int excludedAlive = 0;
                for (int id : excluded)
                    excludedAlive += aliveCount(id);
                candidateCount = m_slots.total() - excludedAlive;
            }
            if (candidateCount <= 0) {
                strandedGiver = m_givers.at(i);
                return false;
            }
            const int k = drawIndex(random(), candidateCount);
            const int slot = tree != nullptr ? m_slots.kthWithout(k, tree) : candidateSlot(k, excluded);
            const int recipient = m_slotName[slot];
            // The drawn name leaves the pool at its first remaining position.
            takeSlot(recipient, m_positions[m_head[recipient]++]);
            newPairs.append({m_givers.at(i), m_pool.at(slot)});
            --m_remaining[giver];
            if (group >= 0)
                updateNeed(group);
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
        pool.reserve(m_slots.total());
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

    // A name that stands among the givers more than once.
    struct Group {
        int name;
        int excludedAlive; // pool positions still in the hat whose name the group may not draw
        int excludedNames; // size of its excluded set, itself included
        int tree;          // index into m_trees, or -1
    };

    // Beyond this many excluded names a group's draws go through a tree of its own; a few trees at most, since
    // each is as large as the pool.
    static constexpr int TreeThreshold = 16;
    static constexpr int MaxTrees = 64;
    // Longer than a household the random runs take on (see Session), so household members are walked, not hashed.
    static constexpr int ShortList = 64;

    int intern(const QString& name)
    {
        auto it = m_ids.constFind(name);
        if (it == m_ids.constEnd()) {
            it = m_ids.insert(name, int(m_ids.size()));
            m_names.push_back(name);
        }
        return it.value();
    }

    int aliveCount(int id) const { return m_begin[id + 1] - m_head[id]; }

    // Alive positions of the name at or before `slot`.
    int aliveUpTo(int id, int slot) const
    {
        const auto first = m_positions.begin() + m_head[id];
        return int(std::upper_bound(first, m_positions.begin() + m_begin[id + 1], slot) - first);
    }

    void collectExcluded(int giver, std::vector<int>& excluded) const
    {
        excluded.push_back(giver);
        for (int link = m_drewFirst[giver]; link >= 0; link = m_drew[link].next)
            excluded.push_back(m_drew[link].giver);
    }

    static std::uint64_t pairKey(int giver, int recipient)
    {
        return (std::uint64_t(unsigned(giver)) << 32) | unsigned(recipient);
    }

    bool alreadyDrew(int giver, int recipient) const
    {
        if (m_drewLength[recipient] > ShortList)
            return m_drewPairs.contains(pairKey(giver, recipient));
        for (int link = m_drewFirst[recipient]; link >= 0; link = m_drew[link].next) {
            if (m_drew[link].giver == giver)
                return true;
        }
        return false;
    }

    void rememberPair(int giver, int recipient)
    {
        m_drewPairs.insert(pairKey(giver, recipient));
        if (m_logging)
            m_pairLog.push_back(pairKey(giver, recipient));
    }

    // The pairs without repeats or a name paired with itself, in their order. Households spelt out bring hundreds
    // of thousands of pairs at once: one pass per recipient with a mark per giver drops the repeats, where a look-up
    // per pair would cost a walk or a hash insertion each.
    static std::vector<std::pair<int, int>> uniquePairs(const std::vector<std::pair<int, int>>& pairs, int names)
    {
        std::vector<int> start(names + 1, 0);
        for (const auto& pair : pairs)
            ++start[pair.second + 1];
        for (int id = 0; id < names; ++id)
            start[id + 1] += start[id];
        std::vector<int> byRecipient(pairs.size());
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (const auto& pair : pairs)
            byRecipient[fill[pair.second]++] = pair.first;
        std::vector<int> markedFor(names, -1);
        std::vector<std::pair<int, int>> unique;
        unique.reserve(pairs.size());
        for (int recipient = 0; recipient < names; ++recipient) {
            for (int i = start[recipient]; i < start[recipient + 1]; ++i) {
                const int giver = byRecipient[i];
                if (giver != recipient && markedFor[giver] != recipient) {
                    markedFor[giver] = recipient;
                    unique.emplace_back(giver, recipient);
                }
            }
        }
        return unique;
    }

    // Records that `giver` drew `recipient`, so `recipient` may no longer draw `giver`.
    void noteDrew(int giver, int recipient)
    {
        if (giver == recipient || alreadyDrew(giver, recipient))
            return;
        noteNewDrew(giver, recipient);
    }

    // The same for a pair known to be new.
    void noteNewDrew(int giver, int recipient)
    {
        m_drew.push_back({giver, m_drewFirst[recipient]});
        m_drewFirst[recipient] = int(m_drew.size()) - 1;
        // A long list is looked up in a hash instead of walked, so a name drawn by thousands stays cheap.
        const int length = ++m_drewLength[recipient];
        if (length == ShortList + 1) {
            for (int link = m_drewFirst[recipient]; link >= 0; link = m_drew[link].next)
                rememberPair(m_drew[link].giver, recipient);
        } else if (length > ShortList + 1) {
            rememberPair(giver, recipient);
        }
        const int group = m_track[recipient];
        if (group < 0)
            return;
        Group& g = m_groups[group];
        ++g.excludedNames;
        g.excludedAlive += aliveCount(giver);
        m_watchers[giver].push_back(group);
        if (m_logging)
            m_watchLog.push_back(giver);
        if (g.tree >= 0) {
            for (int i = m_head[giver]; i < m_begin[giver + 1]; ++i)
                m_trees[g.tree].add(m_positions[i], 1);
        }
        updateNeed(group);
    }

    void takeSlot(int name, int slot)
    {
        m_slots.add(slot, -1);
        const auto leave = [this, slot](int group) {
            Group& g = m_groups[group];
            --g.excludedAlive;
            if (g.tree >= 0)
                m_trees[g.tree].add(slot, -1);
            updateNeed(group);
        };
        if (m_track[name] >= 0)
            leave(m_track[name]);
        for (int group : m_watchers[name])
            leave(group);
    }

    void updateNeed(int group)
    {
        const Group& g = m_groups[group];
        m_need.set(group, g.excludedAlive + m_remaining[g.name]);
    }

    // Whether the givers from `next` on can no longer all draw: more of them than names in the hat, or a group
    // with fewer names left that it may draw than members still to draw.
    bool boundToFail(int next, QString& strandedGiver) const
    {
        const int alive = m_slots.total();
        if (int(m_giverIds.size()) - next > alive) {
            strandedGiver = m_givers.at(next);
            return true;
        }
        if (!m_groups.empty() && m_need.max() > alive) {
            strandedGiver = m_names[m_groups[m_need.argMax()].name];
            return true;
        }
        return false;
    }

    const PositionTree* groupTree(int group)
    {
        Group& g = m_groups[group];
        if (g.tree < 0 && g.excludedNames > TreeThreshold && m_remaining[g.name] >= 2 &&
            int(m_trees.size()) < MaxTrees) {
            std::vector<int> excluded;
            collectExcluded(g.name, excluded);
            std::vector<char> marked(m_pool.size(), 0);
            for (int id : excluded) {
                for (int i = m_head[id]; i < m_begin[id + 1]; ++i)
                    marked[m_positions[i]] = 1;
            }
            g.tree = int(m_trees.size());
            m_trees.emplace_back(int(m_pool.size()), &marked);
        }
        return g.tree >= 0 ? &m_trees[g.tree] : nullptr;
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
    PositionTree m_slots; // the pool positions still in the hat
    QHash<QString, int> m_ids;
    std::vector<QString> m_names; // name of each id
    std::vector<int> m_slotName;  // name of each pool position
    std::vector<int> m_giverIds;  // name of each giver, in drawing order
    std::vector<int> m_begin;     // a name's positions are m_positions[m_begin[id] .. m_begin[id + 1])
    std::vector<int> m_head;      // ... of which those before m_head[id] have been drawn
    std::vector<int> m_positions;
    std::vector<int> m_drewFirst; // newest "drew this name" entry of each name, or -1
    std::vector<Drew> m_drew;
    std::vector<int> m_drewLength;                 // entries in each name's list
    std::unordered_set<std::uint64_t> m_drewPairs; // the entries of the long lists
    std::vector<int> m_remaining;                  // givers of each name still to draw
    std::vector<int> m_track;                      // group of each name, or -1
    std::vector<Group> m_groups;
    std::vector<std::vector<int>> m_watchers; // groups that may not draw the name, other than its own
    std::vector<PositionTree> m_trees;
    MaxTree m_need{0}; // per group: excluded names in the hat plus members still to draw

    // The state before the first draw, restored for every run, and what a run added to the shared tables.
    PositionTree m_baseSlots{0};
    std::vector<int> m_baseHead;
    std::vector<int> m_baseDrewFirst;
    std::vector<int> m_baseDrewLength;
    std::size_t m_baseDrew = 0;
    std::vector<int> m_baseRemaining;
    std::vector<Group> m_baseGroups;
    MaxTree m_baseNeed{0};
    bool m_logging = false;
    std::vector<std::uint64_t> m_pairLog;
    std::vector<int> m_watchLog;
};

AutoPickRuns::AutoPickRuns(const QStringList& givers, const QStringList& recipientPool,
                           const QList<ResultPair>& results, const Exclusions* exclusions)
    : m_picker(std::make_unique<AutoPicker>(givers, recipientPool, results, exclusions))
{
}

AutoPickRuns::~AutoPickRuns() = default;

bool AutoPickRuns::run(const RandomSource& random, QList<ResultPair>& newPairs, QString& strandedGiver,
                       const AutoPickOptions& options)
{
    if (m_used)
        m_picker->reset();
    m_used = true;
    return m_picker->run(random, newPairs, strandedGiver, options.stopWhenBoundToFail);
}

QStringList AutoPickRuns::remainingPool() const
{
    return m_picker->remainingPool();
}

bool autoPickRun(const QStringList& givers, QStringList& recipientPool, const QList<ResultPair>& results,
                 const RandomSource& random, QList<ResultPair>& newPairs, QString& strandedGiver,
                 const AutoPickOptions& options)
{
    AutoPickRuns runs(givers, recipientPool, results);
    if (!runs.run(random, newPairs, strandedGiver, options))
        return false;
    recipientPool = runs.remainingPool();
    return true;
}
