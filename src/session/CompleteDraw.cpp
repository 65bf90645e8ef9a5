/*
 * Completes a gift draw: it gives each remaining giver a position in the recipient pool so that
 * nobody draws themselves, their household, a name they are excluded from, or the one who drew
 * them. If that cannot be done, it says why. Names become integer ids, and every check works on
 * ids and per-name counts, so many copies of a name cost little. decide() builds a maximum
 * matching of givers to pool positions, using a random greedy pass and then breadth-first
 * augmenting forests, and narrows choices through forced draws. solve() then swaps recipients to
 * undo pairs that draw each other, and falls back to a backtracking search. When no draw exists, a
 * DrawObstacle names the givers at fault, and describeObstacle() turns it into a sentence.
 */
#include "CompleteDraw.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <numeric>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{

// Households larger than this are matched as a whole rather than spelt out pair by pair, so a household of
// thousands costs no more than its members.
constexpr int BigHousehold = 8;
// How often the long loops ask whether to go on.
constexpr int PollEvery = 4096;

// Packs two name ids into one hash key, giver in the high 32 bits and recipient in the low ones.
// So (1, 2) becomes 2^32 + 2, and (2, 1) gives a different key. Direction matters because the
// both-ways checks look up the reverse pair.
std::uint64_t pairKey(int giver, int recipient)
{
    return (std::uint64_t(unsigned(giver)) << 32) | unsigned(recipient);
}

} // namespace

// Holds the whole search for one CompleteDraw. The constructor builds the interned names, per-name
// counts and forbidden lists once; decide() and solve() then change a matching of giver positions
// to pool positions in place. It keeps references to the giver and pool lists it was given, so
// those lists must outlive it.
class CompleteDrawSearch
{
public:
    CompleteDrawSearch(const QStringList& givers, const QStringList& pool, const QList<ResultPair>& results,
                       const Exclusions& exclusions)
        : m_giverList(givers), m_poolList(pool)
    {
        // Pool names are interned before giver names. Each list position maps to its name id, and
        // repeated names share one id.
        for (const QString& name : pool)
            m_slotName.push_back(intern(name));
        for (const QString& name : givers)
            m_giverName.push_back(intern(name));
        const int n = int(m_giverName.size());
        const int p = int(m_slotName.size());
        // Sized only after both lists are interned. find() never adds an id, so results and
        // exclusions cannot grow these tables.
        m_giverCount.assign(m_names.size(), 0);
        for (int g : m_giverName)
            ++m_giverCount[g];

        m_forbid.resize(m_names.size());
        m_class.assign(m_names.size(), -1);
        // Who drew whom may not be drawn back; names only in the results or the exclusions play no part.
        for (const ResultPair& pair : results) {
            const int giver = find(pair.giver);
            const int recipient = find(pair.recipient);
            if (giver >= 0 && recipient >= 0)
                forbid(recipient, giver);
        }
        for (const Exclusions::Entry& entry : exclusions.entries()) {
            std::vector<int> members;
            for (const QString& name : entry.names) {
                if (const int id = find(name); id >= 0)
                    members.push_back(id);
            }
            // A plain exclusion counts only when it has exactly two names and both are known. It
            // forbids the first from drawing the second, one way only.
            if (!entry.household) {
                if (members.size() == 2 && entry.names.size() == 2)
                    forbid(members[0], members[1]);
                continue;
            }
            // A household with more than BigHousehold known members, none of them already in
            // another whole household, becomes a class that allowed() checks with one comparison.
            // A smaller household, or one that overlaps a class, gets every ordered pair forbidden
            // instead. Example: 9 members make one class; 8 members make 56 forbidden pairs.
            const bool whole = members.size() > std::size_t(BigHousehold) &&
                               std::all_of(members.begin(), members.end(), [this](int id) { return m_class[id] < 0; });
            if (whole) {
                for (int id : members)
                    m_class[id] = m_classCount;
                ++m_classCount;
                continue;
            }
            for (int a : members) {
                for (int b : members)
                    forbid(a, b);
            }
        }
        // Sorted and free of duplicates, because allowed() binary-searches these lists and
        // allowedSlots() subtracts each entry's copies only once.
        for (auto& list : m_forbid) {
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
        }

        // Each name's pool positions, ascending; the groups the matching visits (a whole household, or one name).
        const int names = int(m_names.size());
        m_poolCount.assign(names, 0);
        for (int h : m_slotName)
            ++m_poolCount[h];
        m_slotsOf.resize(names);
        for (int slot = 0; slot < p; ++slot)
            m_slotsOf[m_slotName[slot]].push_back(slot);
        // Visit groups 0 .. m_classCount-1 are the whole households, so a class id is also its
        // group index. Each other name in the pool gets a group of its own after them. Names
        // absent from the pool keep group -1.
        m_classSlots.assign(m_classCount, 0);
        m_visitGroups.resize(m_classCount);
        m_groupOf.assign(names, -1);
        for (int h = 0; h < names; ++h) {
            if (m_poolCount[h] == 0)
                continue;
            if (m_class[h] >= 0) {
                m_classSlots[m_class[h]] += m_poolCount[h];
                m_groupOf[h] = m_class[h];
                m_visitGroups[m_class[h]].push_back(h);
            } else {
                m_groupOf[h] = int(m_visitGroups.size());
                m_visitGroups.push_back({h});
            }
        }
        // -1 means unmatched. A giver position maps to a pool position and back.
        m_matchOfGiver.assign(n, -1);
        m_matchOfSlot.assign(p, -1);
    }

    // Builds a full matching, or finds that none exists. After each complete matching, forced
    // draws may remove choices; the pairs those removals broke are undone and the matching is
    // completed again, at most MaxPropagationRounds more times. It leaves newPairs() as it was:
    // only solve() fills it.
    CompleteDraw::Status decide(const RandomSource* random, const KeepGoing& keepGoing)
    {
        m_keepGoing = keepGoing;
        m_cancelled = false;
        m_obstacle = {};
        initialMatching(random);
        for (int round = 0;; ++round) {
            if (!maximumMatching())
                return m_cancelled ? CompleteDraw::Status::Cancelled : impossible();
            // Found here means every giver holds a position that is allowed under the forbids
            // known so far.
            if (round >= MaxPropagationRounds || !propagateForcedDraws())
                return CompleteDraw::Status::Found;
            // Forced draws removed some choices: drop the pairs that used them and match again.
            for (int u = 0; u < int(m_matchOfGiver.size()); ++u) {
                const int slot = m_matchOfGiver[u];
                if (slot >= 0 && !allowed(m_giverName[u], m_slotName[slot]))
                    unmatch(u);
            }
        }
    }

    // A matching from decide() may still hold two names that draw each other. The random swaps
    // usually clear them. Only when the swaps fail does the exhaustive search run, and its cost
    // can grow exponentially.
    CompleteDraw::Status solve(const RandomSource& random, const KeepGoing& keepGoing)
    {
        const CompleteDraw::Status status = decide(&random, keepGoing);
        if (status != CompleteDraw::Status::Found)
            return status;
        if (repairBothWays(random)) {
            collectMatching();
            return CompleteDraw::Status::Found;
        }
        if (m_cancelled)
            return CompleteDraw::Status::Cancelled;
        return exhaustiveSearch(random);
    }

    const QList<ResultPair>& newPairs() const { return m_newPairs; }
    const DrawObstacle& obstacle() const { return m_obstacle; }

    // Example: pool [Ann, Bob, Ann] with Ann drawn once leaves [Bob, Ann], because the first Ann
    // is skipped and the second kept. Before solve() finds pairs, m_drawnNames is empty and the
    // whole pool comes back.
    QStringList remainingPool() const
    {
        // The drawn copies of a name are its first ones in the pool, as if drawn one at a time.
        std::vector<int> drawn(m_names.size(), 0);
        for (int h : m_drawnNames)
            ++drawn[h];
        QStringList pool;
        for (int slot = 0; slot < int(m_slotName.size()); ++slot) {
            int& left = drawn[m_slotName[slot]];
            if (left > 0)
                --left;
            else
                pool.append(m_poolList.at(slot));
        }
        return pool;
    }

private:
    static constexpr int MaxPropagationRounds = 8;

    // Gives each new name the next id, so ids run from 0 in order of first appearance.
    int intern(const QString& name)
    {
        auto it = m_ids.constFind(name);
        if (it == m_ids.constEnd()) {
            it = m_ids.insert(name, int(m_names.size()));
            m_names.push_back(name);
        }
        return it.value();
    }

    int find(const QString& name) const { return m_ids.value(name, -1); }

    // allowed() refuses a name drawing itself anyway, so such entries would only lengthen the
    // lists.
    void forbid(int giver, int recipient)
    {
        if (giver != recipient)
            m_forbid[giver].push_back(recipient);
    }

    // A name may not draw itself, anyone in its whole household, or anything in its sorted
    // forbidden list. The check works on names, so it holds for every copy.
    bool allowed(int giver, int recipient) const
    {
        if (giver == recipient || (m_class[giver] >= 0 && m_class[giver] == m_class[recipient]))
            return false;
        const auto& list = m_forbid[giver];
        return !std::binary_search(list.begin(), list.end(), recipient);
    }

    // Asks keepGoing only on every PollEvery-th call, to keep the callback cheap. Once it says no,
    // every later call returns false too. An empty callback never cancels.
    bool poll()
    {
        if (!m_cancelled && m_keepGoing && ++m_polls % PollEvery == 0 && !m_keepGoing())
            m_cancelled = true;
        return !m_cancelled;
    }

    // Pool positions `giver` may draw, whatever is matched.
    long long allowedSlots(int giver) const
    {
        // Counts down from the pool size: first the giver's own copies, then the rest of its whole
        // household's positions, then each forbidden name's copies, skipping names already
        // counted. Example: with 10 positions, where the name has 2 copies and forbids a name with
        // 3 copies, the result is 10 - 2 - 3 = 5.
        long long count = long(m_slotName.size()) - m_poolCount[giver];
        if (m_class[giver] >= 0)
            count -= m_classSlots[m_class[giver]] - m_poolCount[giver];
        for (int h : m_forbid[giver]) {
            if (h != giver && (m_class[giver] < 0 || m_class[h] != m_class[giver]))
                count -= m_poolCount[h];
        }
        return count;
    }

    void match(int giver, int slot)
    {
        m_matchOfGiver[giver] = slot;
        m_matchOfSlot[slot] = giver;
    }

    // Expects giver to be matched; it frees the position as well.
    void unmatch(int giver)
    {
        m_matchOfSlot[m_matchOfGiver[giver]] = -1;
        m_matchOfGiver[giver] = -1;
    }

    // A first matching: givers in random order, the most constrained first (those with the fewest positions they
    // may draw), each given a random free position it may draw. Usually leaves few givers for the augmenting paths.
    void initialMatching(const RandomSource* random)
    {
        // Clears any earlier matching, so each decide() starts over. m_random stays set for
        // greedyMatch() in the later rounds.
        std::fill(m_matchOfGiver.begin(), m_matchOfGiver.end(), -1);
        std::fill(m_matchOfSlot.begin(), m_matchOfSlot.end(), -1);
        m_random = random;
        greedyMatch();
    }

    // Without a RandomSource, which CompleteDraw::decide never passes, numbers come from a
    // generator with a fixed seed. A fresh search given the same lists therefore takes the same
    // path.
    std::uint32_t nextRandom() { return m_random != nullptr ? (*m_random)() : std::uint32_t(m_fallbackRandom()); }

    // Maps a 32-bit value onto 0 .. bound-1 by multiplying and keeping the high 32 bits. Example:
    // value 2^31 with bound 6 gives 3.
    int randomBelow(std::size_t bound) { return int((std::uint64_t(nextRandom()) * bound) >> 32); }

    // Gives each unmatched giver a random free position it may draw, if one is left, and leaves
    // the rest unmatched for the augmenting paths. Free positions are kept per visit group
    // together with each position's index, and the non-empty groups are kept the same way. Taking
    // a position is then a swap with the last entry and a pop.
    void greedyMatch()
    {
        std::vector<int> order;
        for (int u = 0; u < int(m_giverName.size()); ++u) {
            if (m_matchOfGiver[u] < 0)
                order.push_back(u);
        }
        if (order.empty())
            return;
        // Free positions by visit group (a whole household, or one name), and the groups that still have some.
        const int groups = int(m_visitGroups.size());
        std::vector<std::vector<int>> freeIn(groups);
        std::vector<int> indexIn(m_slotName.size(), -1);
        for (int slot = 0; slot < int(m_slotName.size()); ++slot) {
            if (m_matchOfSlot[slot] < 0) {
                std::vector<int>& list = freeIn[m_groupOf[m_slotName[slot]]];
                indexIn[slot] = int(list.size());
                list.push_back(slot);
            }
        }
        std::vector<int> freeGroups;
        std::vector<int> indexOfGroup(groups, -1);
        for (int k = 0; k < groups; ++k) {
            if (!freeIn[k].empty()) {
                indexOfGroup[k] = int(freeGroups.size());
                freeGroups.push_back(k);
            }
        }
        // Shuffled only with a caller's random source. The stable sort below keeps that order
        // among givers with equally many choices and puts the most constrained first.
        if (m_random != nullptr)
            shuffle(order, *m_random);
        // Computed once per name, because copies of a name have the same count.
        std::vector<long long> options(m_names.size(), -1);
        for (int u : order) {
            if (options[m_giverName[u]] < 0)
                options[m_giverName[u]] = allowedSlots(m_giverName[u]);
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return options[m_giverName[a]] < options[m_giverName[b]]; });
        for (int u : order) {
            if (freeGroups.empty() || !poll())
                return;
            const int g = m_giverName[u];
            // Groups passed over are g's own household or names g may not draw, so this stays short.
            const std::size_t count = freeGroups.size();
            // Starts at a random group and wraps round, so each free group is tried at most once.
            const std::size_t start = randomBelow(count);
            int found = -1;
            for (std::size_t step = 0; step < count && found < 0; ++step) {
                const int k = freeGroups[(start + step) % count];
                // A giver never draws from its own whole household, and that household is exactly
                // its class's group.
                if (m_class[g] >= 0 && k == m_class[g])
                    continue;
                const std::vector<int>& list = freeIn[k];
                const std::size_t first = randomBelow(list.size());
                // A group of one name is all copies of it: one look settles it.
                const bool oneName = m_class[m_slotName[list[0]]] < 0;
                // In a household group, positions are tried in turn from a random start, because
                // its members are different names and g may be allowed some and not others.
                for (std::size_t t = 0; t < (oneName ? 1 : list.size()) && found < 0; ++t) {
                    const int slot = list[(first + t) % list.size()];
                    if (allowed(g, m_slotName[slot]))
                        found = slot;
                }
            }
            if (found < 0)
                continue;
            match(u, found);
            // Removes the taken position by moving the group's last free position into its place.
            // An emptied group leaves freeGroups the same way.
            const int k = m_groupOf[m_slotName[found]];
            std::vector<int>& list = freeIn[k];
            const int last = list.back();
            list[indexIn[found]] = last;
            indexIn[last] = indexIn[found];
            list.pop_back();
            if (list.empty()) {
                const int moved = freeGroups.back();
                freeGroups[indexOfGroup[k]] = moved;
                indexOfGroup[moved] = indexOfGroup[k];
                freeGroups.pop_back();
            }
        }
    }

    // Shuffles from the back, using the same multiply-shift as randomBelow() to pick j in 0 ..
    // i-1.
    static void shuffle(std::vector<int>& list, const RandomSource& random)
    {
        for (std::size_t i = list.size(); i > 1; --i) {
            const std::size_t j = std::size_t((std::uint64_t(random()) * i) >> 32);
            std::swap(list[i - 1], list[j]);
        }
    }

    // Grows the matching by augmenting paths until none is left. Each phase grows one breadth-first forest from
    // every unmatched giver at once; a name reached is visited once, and a giver's choices are found by walking
    // the names not yet visited, so a phase costs O(names + exclusions) even though nearly every pair is allowed.
    // Returns whether every giver is matched.
    bool maximumMatching()
    {
        for (;;) {
            std::vector<int> roots;
            for (int u = 0; u < int(m_giverName.size()); ++u) {
                if (m_matchOfGiver[u] < 0)
                    roots.push_back(u);
            }
            if (roots.empty())
                return true;
            // Direct choices first; the forest then only has to find the longer paths.
            greedyMatch();
            roots.erase(std::remove_if(roots.begin(), roots.end(), [this](int u) { return m_matchOfGiver[u] >= 0; }),
                        roots.end());
            if (roots.empty())
                return true;
            // A whole phase without an augmentation means either no augmenting path exists, so
            // some giver cannot be served, or a cancel cut the phase short. decide() tells the two
            // apart by m_cancelled.
            if (growForest(roots, true) == 0)
                return false;
            if (m_cancelled)
                return false;
        }
    }

    // One forest from `roots`. With `augment`, every tree that reaches a free position is used to grow the
    // matching (then stops); returns the number of augmentations. The forest is left in m_reached / m_visited.
    int growForest(const std::vector<int>& roots, bool augment)
    {
        const int names = int(m_names.size());
        const int n = int(m_giverName.size());
        m_visited.assign(names, -1); // the giver that reached the name
        m_reached.assign(n, -1);     // the root of the tree that reached the giver
        // A giver name is expanded once. Its copies may draw the same names, and those names have
        // already left the open lists, so a second expansion would find nothing new.
        std::vector<char> expanded(names, 0);
        // A tree that already augmented in this phase is not grown further, because its path
        // changed the matching the tree was built on.
        std::vector<char> dead(n, 0);
        // Free positions per name. A name reached with one left ends a path.
        std::vector<int> freeCount(names, 0);
        for (int slot = 0; slot < int(m_slotName.size()); ++slot) {
            if (m_matchOfSlot[slot] < 0)
                ++freeCount[m_slotName[slot]];
        }
        // The names not yet visited, group by group, in one flat copy of the groups.
        const int groups = int(m_visitGroups.size());
        if (int(m_groupStart.size()) != groups + 1) {
            m_groupStart.assign(1, 0);
            m_groupFlat.clear();
            for (const std::vector<int>& members : m_visitGroups) {
                m_groupFlat.insert(m_groupFlat.end(), members.begin(), members.end());
                m_groupStart.push_back(int(m_groupFlat.size()));
            }
        }
        // The scratch vectors are reused between calls. Each group's open names are the first
        // openSize[k] entries of its slice; a visited name is swapped with the last open one and
        // the size shrinks.
        std::vector<int>& openFlat = m_openFlat;
        openFlat = m_groupFlat;
        std::vector<int>& openSize = m_openSize;
        openSize.resize(groups);
        std::vector<int>& openGroups = m_openGroups;
        openGroups.clear();
        for (int k = 0; k < groups; ++k) {
            openSize[k] = m_groupStart[k + 1] - m_groupStart[k];
            if (openSize[k] > 0)
                openGroups.push_back(k);
        }
        std::vector<int> queue;
        for (int u : roots) {
            m_reached[u] = u;
            queue.push_back(u);
        }
        int augmented = 0;
        for (std::size_t head = 0; head < queue.size(); ++head) {
            if (!poll())
                return augmented;
            const int u = queue[head];
            const int root = m_reached[u];
            if (dead[root])
                continue;
            const int g = m_giverName[u];
            if (expanded[g])
                continue;
            expanded[g] = 1;
            for (std::size_t i = 0; i < openGroups.size();) {
                const int k = openGroups[i];
                if (m_class[g] >= 0 && k == m_class[g]) {
                    ++i;
                    continue;
                }
                int* members = openFlat.data() + m_groupStart[k];
                int& size = openSize[k];
                for (int t = 0; t < size;) {
                    const int h = members[t];
                    // A name g may not draw stays open for other givers. Only allowed names are
                    // visited and removed, so each name joins the forest at most once.
                    if (!allowed(g, h)) {
                        ++t;
                        continue;
                    }
                    members[t] = members[--size];
                    m_visited[h] = u;
                    // In explainHall's mode without augment, a name with a free position is still
                    // marked visited, but the path goes no further from it.
                    if (freeCount[h] > 0) {
                        if (augment && !dead[root]) {
                            --freeCount[h];
                            augmentFrom(h);
                            dead[root] = 1;
                            ++augmented;
                            break;
                        }
                        continue;
                    }
                    // Every giver holding a copy of h joins this tree, since any of them could
                    // hand its position along the path.
                    for (int slot : m_slotsOf[h]) {
                        const int v = m_matchOfSlot[slot];
                        if (v >= 0 && m_reached[v] < 0) {
                            m_reached[v] = root;
                            queue.push_back(v);
                        }
                    }
                }
                // An exhausted group is dropped from openGroups, so later givers never scan it
                // again.
                if (size == 0) {
                    openGroups[i] = openGroups.back();
                    openGroups.pop_back();
                } else {
                    ++i;
                }
                // After augmenting, the rest of this giver's groups are skipped; the break above
                // only left the inner loop.
                if (augment && dead[root])
                    break;
            }
        }
        return augmented;
    }

    // The name h has a free position and was reached from m_visited[h]: shift the matching along the path back
    // to the tree's root.
    void augmentFrom(int h)
    {
        // Takes any free copy of h. freeCount was positive when h was reached, so one is free.
        int slot = -1;
        for (int candidate : m_slotsOf[h]) {
            if (m_matchOfSlot[candidate] < 0) {
                slot = candidate;
                break;
            }
        }
        // Walks back through the parents. Each giver takes the new position and gives up its old
        // one to the giver that visited the old position's name, until the unmatched root takes a
        // position. Example: root r visits name x, whose position v holds, and v visits free name
        // y. Then v takes y, and r takes v's old x position.
        int giver = m_visited[h];
        for (;;) {
            const int previous = m_matchOfGiver[giver];
            if (previous >= 0)
                m_matchOfSlot[previous] = -1;
            match(giver, slot);
            if (previous < 0)
                return;
            slot = previous;
            giver = m_visited[m_slotName[previous]];
        }
    }

    // A group that must draw every name it may draw, all copies, leaves those names unable to draw it back.
    // Returns whether that removed any choice.
    bool propagateForcedDraws()
    {
        // If the positions a name g may draw equal its giver copies, g must take every one of
        // them. So each such recipient h that also gives may not draw g back. Example: g gives
        // once and may draw only one position, a copy of h; h may then no longer draw g.
        bool changed = false;
        int handled = 0;
        // At most 64 forced names are handled per call.
        for (int g = 0; g < int(m_names.size()) && handled < 64; ++g) {
            if (m_giverCount[g] == 0 || allowedSlots(g) != m_giverCount[g])
                continue;
            ++handled;
            QStringList forced;
            for (int h = 0; h < int(m_names.size()); ++h) {
                if (m_poolCount[h] == 0 || !allowed(g, h))
                    continue;
                forced.append(m_names[h]);
                if (m_giverCount[h] > 0 && allowed(h, g)) {
                    auto& list = m_forbid[h];
                    // Inserted at its sorted place, because allowed() binary-searches the list.
                    // allowed(h, g) was true, so g was not there yet.
                    list.insert(std::lower_bound(list.begin(), list.end(), g), g);
                    changed = true;
                    // Only the first giver whose force removed a choice is kept for the message.
                    if (m_obstacle.forcedGiver.isEmpty()) {
                        m_obstacle.forcedGiver = m_names[g];
                        m_obstacle.forcedRecipients = forced;
                    }
                }
            }
            // The recipients are gathered as the loop runs, so once g is done the kept list is
            // replaced by the complete one.
            if (m_obstacle.forcedGiver == m_names[g])
                m_obstacle.forcedRecipients = forced;
        }
        return changed;
    }

    // explainHall() starts from an empty obstacle, so the forced-draw note found during decide()
    // is saved and put back.
    CompleteDraw::Status impossible()
    {
        const QString forcedGiver = m_obstacle.forcedGiver;
        const QStringList forcedRecipients = m_obstacle.forcedRecipients;
        explainHall();
        m_obstacle.forcedGiver = forcedGiver;
        m_obstacle.forcedRecipients = forcedRecipients;
        return CompleteDraw::Status::Impossible;
    }

    // Names the smallest group of givers found that has fewer positions to draw than members: a single name, a
    // whole household, or the givers reachable by alternating paths from one unserved giver (Hall's theorem: those
    // can only draw the names they reach, every copy of which already serves one of them).
    void explainHall()
    {
        // Sizes count giver positions, copies included. The smallest failing group wins, and -1
        // means none has been found yet.
        long long bestSize = -1;
        std::vector<char> bestGivers;
        std::vector<char> bestAllowed;
        const int names = int(m_names.size());
        const auto consider = [&](long long size, std::vector<char> givers, std::vector<char> allowedNames) {
            if (bestSize < 0 || size < bestSize) {
                bestSize = size;
                bestGivers = std::move(givers);
                bestAllowed = std::move(allowedNames);
            }
        };
        // A single name fails when its copies outnumber the positions it may draw, for example
        // three copies of a name that may draw only two positions.
        for (int g = 0; g < names; ++g) {
            if (m_giverCount[g] > 0 && allowedSlots(g) < m_giverCount[g] &&
                (bestSize < 0 || m_giverCount[g] < bestSize)) {
                std::vector<char> givers(names, 0);
                std::vector<char> allowedNames(names, 0);
                givers[g] = 1;
                for (int h = 0; h < names; ++h)
                    allowedNames[h] = m_poolCount[h] > 0 && allowed(g, h);
                consider(m_giverCount[g], std::move(givers), std::move(allowedNames));
            }
        }
        for (int k = 0; k < m_classCount; ++k) {
            long long members = 0;
            for (int g = 0; g < names; ++g) {
                if (m_class[g] == k)
                    members += m_giverCount[g];
            }
            // A whole household's givers can draw only the positions outside it. More members than
            // that is a failure.
            const long long outside = long(m_slotName.size()) - m_classSlots[k];
            if (members > outside && (bestSize < 0 || members < bestSize)) {
                std::vector<char> givers(names, 0);
                std::vector<char> allowedNames(names, 0);
                for (int g = 0; g < names; ++g) {
                    givers[g] = m_class[g] == k && m_giverCount[g] > 0;
                    allowedNames[g] = m_class[g] != k && m_poolCount[g] > 0;
                }
                consider(members, std::move(givers), std::move(allowedNames));
            }
        }
        // After a failed maximum matching, some giver is unmatched. Its forest, grown without
        // augmenting, reaches only names with no free position, so each position of a visited name
        // is held by a reached giver. The reached givers therefore outnumber those positions by at
        // least the root.
        int root = -1;
        for (int u = 0; u < int(m_giverName.size()) && root < 0; ++u) {
            if (m_matchOfGiver[u] < 0)
                root = u;
        }
        if (root >= 0) {
            growForest({root}, false);
            std::vector<char> givers(names, 0);
            std::vector<char> allowedNames(names, 0);
            long long size = 0;
            for (int u = 0; u < int(m_giverName.size()); ++u) {
                if (m_reached[u] >= 0) {
                    givers[m_giverName[u]] = 1;
                    ++size;
                }
            }
            for (int h = 0; h < names; ++h)
                allowedNames[h] = m_visited[h] >= 0;
            consider(size, std::move(givers), std::move(allowedNames));
        }
        // Lists each failing giver name once, in giver-list order, with its copy count when it is
        // above one. Allowed names follow pool order.
        m_obstacle = {};
        QSet<int> seen;
        for (int g : m_giverName) {
            if (bestGivers[g] && !seen.contains(g)) {
                seen.insert(g);
                m_obstacle.givers.append(m_names[g]);
                if (m_giverCount[g] > 1)
                    m_obstacle.copies.insert(m_names[g], m_giverCount[g]);
            }
        }
        seen.clear();
        for (int h : m_slotName) {
            if (bestAllowed[h] && !seen.contains(h)) {
                seen.insert(h);
                m_obstacle.allowed.append(m_names[h]);
            }
        }
    }

    // Removes pairs of people drawing each other by exchanging recipients with other givers. Returns whether no
    // such pair is left.
    bool repairBothWays(const RandomSource& random)
    {
        // drawn counts each pair of names, copies included. A giver conflicts when the name it
        // drew also draws the giver's own name.
        const int n = int(m_giverName.size());
        std::unordered_map<std::uint64_t, int> drawn;
        for (int u = 0; u < n; ++u)
            ++drawn[pairKey(m_giverName[u], m_slotName[m_matchOfGiver[u]])];
        const auto count = [&drawn](int a, int b) {
            const auto it = drawn.find(pairKey(a, b));
            return it == drawn.end() ? 0 : it->second;
        };
        const auto conflicting = [&](int u) { return count(m_slotName[m_matchOfGiver[u]], m_giverName[u]) > 0; };
        // At most 64 sweeps, each with at most 256 random trades per conflicting giver. If these
        // fail, solve() turns to the exhaustive search.
        for (int round = 0; round < 64; ++round) {
            std::vector<int> conflicts;
            for (int u = 0; u < n; ++u) {
                if (conflicting(u))
                    conflicts.push_back(u);
            }
            if (conflicts.empty())
                return true;
            for (int u : conflicts) {
                for (int attempt = 0; attempt < 256 && conflicting(u); ++attempt) {
                    if (!poll())
                        return false;
                    // Picks a random partner w. u and w trade positions, so a→b and c→d become a→d
                    // and c→b, and each pool position stays used once.
                    const int w = int((std::uint64_t(random()) * unsigned(n)) >> 32);
                    const int a = m_giverName[u];
                    const int b = m_slotName[m_matchOfGiver[u]];
                    const int c = m_giverName[w];
                    const int d = m_slotName[m_matchOfGiver[w]];
                    // The trade must change u's recipient and keep both new pairs allowed.
                    if (w == u || b == d || !allowed(a, d) || !allowed(c, b))
                        continue;
                    // The old pairs are taken out first, so a pair about to go is not counted
                    // against the trade; they are put back if the trade would create a pair
                    // drawing each other.
                    --drawn[pairKey(a, b)];
                    --drawn[pairKey(c, d)];
                    if (count(d, a) > 0 || count(b, c) > 0) {
                        ++drawn[pairKey(a, b)];
                        ++drawn[pairKey(c, d)];
                        continue;
                    }
                    ++drawn[pairKey(a, d)];
                    ++drawn[pairKey(c, b)];
                    const int slotU = m_matchOfGiver[u];
                    const int slotW = m_matchOfGiver[w];
                    match(u, slotW);
                    match(w, slotU);
                }
            }
        }
        return false;
    }

    // Names the recipient by its interned name, and the giver by its text at the same position in
    // the giver list.
    void collectMatching()
    {
        m_newPairs.clear();
        m_drawnNames.clear();
        for (int u = 0; u < int(m_giverName.size()); ++u) {
            const int h = m_slotName[m_matchOfGiver[u]];
            m_newPairs.append({m_giverList.at(u), m_names[h]});
            m_drawnNames.push_back(h);
        }
    }

    // Every way of drawing, giver by giver, names in random order: settles what the repairs could not.
    CompleteDraw::Status exhaustiveSearch(const RandomSource& random)
    {
        // Searches depth-first over giver positions in list order. Each giver takes a name that
        // has a copy left, that it may draw, and that has not already drawn it. Choices are
        // reshuffled each time a giver is reached going forward. The search works on names, not
        // positions, and ignores the matching found so far.
        const int n = int(m_giverName.size());
        std::vector<int> left = m_poolCount;
        std::unordered_map<std::uint64_t, int> drawn;
        std::vector<std::vector<int>> choices(n);
        std::vector<int> next(n, 0);
        std::vector<int> chosen(n, -1);
        const auto fill = [&](int u) {
            const int a = m_giverName[u];
            std::vector<int>& list = choices[u];
            list.clear();
            for (int h = 0; h < int(m_names.size()); ++h) {
                if (left[h] > 0 && allowed(a, h) && drawn[pairKey(h, a)] == 0)
                    list.push_back(h);
            }
            shuffle(list, random);
            next[u] = 0;
        };
        int u = 0;
        if (n > 0)
            fill(0);
        // u == n means every giver holds a name; u < 0 means every choice of the first giver
        // failed.
        while (u >= 0 && u < n) {
            if (!poll())
                return CompleteDraw::Status::Cancelled;
            // Arriving at u, going forward or back, first undoes its previous choice. drawn and
            // left then hold only the choices of givers before u.
            if (chosen[u] >= 0) {
                --drawn[pairKey(m_giverName[u], chosen[u])];
                ++left[chosen[u]];
                chosen[u] = -1;
            }
            if (next[u] >= int(choices[u].size())) {
                --u;
                continue;
            }
            const int h = choices[u][next[u]++];
            chosen[u] = h;
            --left[h];
            ++drawn[pairKey(m_giverName[u], h)];
            if (++u < n)
                fill(u);
        }
        // A matching was found before, so once every combination has failed, drawing each other is
        // the only obstacle left, and all giver names are listed.
        if (u < 0) {
            m_obstacle = {};
            m_obstacle.onlyBothWays = true;
            QSet<int> seen;
            for (int g : m_giverName) {
                if (!seen.contains(g)) {
                    seen.insert(g);
                    m_obstacle.givers.append(m_names[g]);
                }
            }
            return CompleteDraw::Status::Impossible;
        }
        m_newPairs.clear();
        m_drawnNames.clear();
        for (int v = 0; v < n; ++v) {
            m_newPairs.append({m_giverList.at(v), m_names[chosen[v]]});
            m_drawnNames.push_back(chosen[v]);
        }
        return CompleteDraw::Status::Found;
    }

    // References to the caller's lists. collectMatching(), exhaustiveSearch() and remainingPool()
    // read the texts at each position from them.
    const QStringList& m_giverList;
    const QStringList& m_poolList;
    QHash<QString, int> m_ids;
    std::vector<QString> m_names;
    std::vector<int> m_giverName; // name of each giver position
    std::vector<int> m_slotName;  // name of each pool position
    // Copies of each name among the givers; m_poolCount below holds the copies in the pool.
    std::vector<int> m_giverCount;
    std::vector<int> m_poolCount;
    // Pool positions of each name, in ascending order.
    std::vector<std::vector<int>> m_slotsOf;
    std::vector<std::vector<int>> m_forbid; // names each name may not draw, sorted (beside itself and its household)
    std::vector<int> m_class;               // whole household of each name, or -1
    int m_classCount = 0;
    // Pool positions held by each whole household's names.
    std::vector<int> m_classSlots;
    std::vector<std::vector<int>> m_visitGroups; // pool names visited together: a whole household, or one name
    std::vector<int> m_groupOf;
    std::vector<int> m_groupStart; // the groups flat: group k is m_groupFlat[m_groupStart[k] .. m_groupStart[k + 1])
    std::vector<int> m_groupFlat;
    std::vector<int> m_openFlat; // scratch of growForest
    std::vector<int> m_openSize;
    std::vector<int> m_openGroups;
    std::vector<int> m_matchOfGiver;
    std::vector<int> m_matchOfSlot;
    // Set by growForest(): the giver that visited each name, and the root that reached each giver.
    // augmentFrom() and explainHall() read them.
    std::vector<int> m_visited;
    std::vector<int> m_reached;
    KeepGoing m_keepGoing;
    const RandomSource* m_random = nullptr;
    std::mt19937 m_fallbackRandom{20261213u};
    bool m_cancelled = false;
    long m_polls = 0;
    DrawObstacle m_obstacle;
    QList<ResultPair> m_newPairs;
    std::vector<int> m_drawnNames;
};

CompleteDraw::CompleteDraw(const QStringList& givers, const QStringList& recipientPool,
                           const QList<ResultPair>& results, const Exclusions& exclusions)
    : m_search(std::make_unique<CompleteDrawSearch>(givers, recipientPool, results, exclusions))
{
}

CompleteDraw::~CompleteDraw() = default;

// Passes no random source, so the search runs on its fixed-seed generator. Only whether a draw
// exists, or why not, comes out; newPairs() stays as it was.
CompleteDraw::Status CompleteDraw::decide(const KeepGoing& keepGoing)
{
    return m_search->decide(nullptr, keepGoing);
}

CompleteDraw::Status CompleteDraw::solve(const RandomSource& random, const KeepGoing& keepGoing)
{
    return m_search->solve(random, keepGoing);
}

const QList<ResultPair>& CompleteDraw::newPairs() const
{
    return m_search->newPairs();
}

QStringList CompleteDraw::remainingPool() const
{
    return m_search->remainingPool();
}

const DrawObstacle& CompleteDraw::obstacle() const
{
    return m_search->obstacle();
}

namespace
{

// A long list shows its first names and counts the rest.
QString listNames(const QStringList& names, const QHash<QString, int>& copies = {})
{
    // Example: ten names where Ann has 3 copies come out as the first eight, with Ann shown as
    // "Ann (3 times)", followed by "2 others". Counts are formatted in the English locale.
    constexpr int Shown = 8;
    QStringList parts;
    for (const QString& name : names.mid(0, Shown)) {
        const int times = copies.value(name, 1);
        parts.append(times > 1 ? QStringLiteral("%1 (%2 times)").arg(name, QLocale(QLocale::English).toString(times))
                               : name);
    }
    if (names.size() > Shown) {
        parts.append(QStringLiteral("%1 others").arg(QLocale(QLocale::English).toString(names.size() - Shown)));
    }
    return joinNames(parts);
}

} // namespace

// Picks the sentence by the kind of obstacle: only drawing each other, no name allowed at all, or
// a limited list of names. A forced draw found on the way is appended as a note.
QString describeObstacle(const DrawObstacle& obstacle)
{
    if (obstacle.onlyBothWays)
        return QStringLiteral("%1 can only all draw if two of them draw each other.").arg(listNames(obstacle.givers));
    QString text =
        obstacle.allowed.isEmpty()
            ? QStringLiteral("%1 can draw nobody left in the hat.").arg(listNames(obstacle.givers, obstacle.copies))
            : QStringLiteral("%1 can only draw %2.")
                  .arg(listNames(obstacle.givers, obstacle.copies), listNames(obstacle.allowed));
    if (!obstacle.forcedGiver.isEmpty()) {
        text += QStringLiteral(" (%1 must draw %2, who may then not draw %1 back.)")
                    .arg(obstacle.forcedGiver, listNames(obstacle.forcedRecipients));
    }
    return text;
}
