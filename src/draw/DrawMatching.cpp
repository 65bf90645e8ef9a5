#include "DrawMatching.h"

#include <algorithm>

namespace
{

// Households larger than this are matched as a whole rather than spelt out pair by pair, so a household of
// thousands costs no more than its members.
constexpr int BigHousehold = 8;
// How often the long loops ask whether to go on.
constexpr int PollEvery = 4096;

} // namespace

DrawMatching::DrawMatching(const QStringList& givers, const QStringList& pool, const QList<ResultPair>& results,
                           const Exclusions& exclusions)
{
    for (const QString& name : pool)
        m_slotName.push_back(intern(name));
    for (const QString& name : givers)
        m_giverName.push_back(intern(name));
    const int n = int(m_giverName.size());
    const int p = int(m_slotName.size());
    const int names = int(m_names.size());
    m_giverCount.assign(names, 0);
    m_giversOf.resize(names);
    for (int u = 0; u < n; ++u) {
        ++m_giverCount[m_giverName[u]];
        m_giversOf[m_giverName[u]].push_back(u);
    }

    m_forbid.resize(names);
    m_class.assign(names, -1);
    // Who drew whom may not be drawn back; names only in the results or the exclusions play no part.
    for (const ResultPair& pair : results) {
        const int giver = idOf(pair.giver);
        const int recipient = idOf(pair.recipient);
        if (giver >= 0 && recipient >= 0)
            forbidAtStart(recipient, giver);
    }
    for (const Exclusions::Entry& entry : exclusions.entries()) {
        std::vector<int> members;
        for (const QString& name : entry.names) {
            if (const int id = idOf(name); id >= 0)
                members.push_back(id);
        }
        if (!entry.household) {
            if (members.size() == 2 && entry.names.size() == 2)
                forbidAtStart(members[0], members[1]);
            continue;
        }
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
                forbidAtStart(a, b);
        }
    }
    for (auto& list : m_forbid) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }

    // Each name's pool positions, ascending; the groups the matching visits (a whole household, or one name).
    m_poolCount.assign(names, 0);
    for (int h : m_slotName)
        ++m_poolCount[h];
    m_slotsOf.resize(names);
    for (int slot = 0; slot < p; ++slot)
        m_slotsOf[m_slotName[slot]].push_back(slot);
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
    m_matchOfGiver.assign(n, -1);
    m_matchOfSlot.assign(p, -1);
}

int DrawMatching::intern(const QString& name)
{
    auto it = m_ids.constFind(name);
    if (it == m_ids.constEnd()) {
        it = m_ids.insert(name, int(m_names.size()));
        m_names.push_back(name);
    }
    return it.value();
}

void DrawMatching::forbidAtStart(int giver, int recipient)
{
    if (giver != recipient)
        m_forbid[giver].push_back(recipient);
}

bool DrawMatching::allowed(int giver, int recipient) const
{
    if (giver == recipient || (m_class[giver] >= 0 && m_class[giver] == m_class[recipient]))
        return false;
    const auto& list = m_forbid[giver];
    return !std::binary_search(list.begin(), list.end(), recipient);
}

long long DrawMatching::allowedSlots(int id) const
{
    long long count = long(m_slotName.size()) - m_poolCount[id];
    if (m_class[id] >= 0)
        count -= m_classSlots[m_class[id]] - m_poolCount[id];
    for (int h : m_forbid[id]) {
        if (h != id && (m_class[id] < 0 || m_class[h] != m_class[id]))
            count -= m_poolCount[h];
    }
    return count;
}

bool DrawMatching::addForbid(int giver, int recipient)
{
    if (!allowed(giver, recipient))
        return false;
    auto& list = m_forbid[giver];
    list.insert(std::lower_bound(list.begin(), list.end(), recipient), recipient);
    m_trail.emplace_back(giver, recipient);
    return true;
}

void DrawMatching::undoTo(std::size_t mark)
{
    while (m_trail.size() > mark) {
        const auto [giver, recipient] = m_trail.back();
        m_trail.pop_back();
        auto& list = m_forbid[giver];
        list.erase(std::lower_bound(list.begin(), list.end(), recipient));
    }
}

bool DrawMatching::poll()
{
    ++m_polls;
    if (!m_cancelled && m_keepGoing && m_polls % PollEvery == 0 && !m_keepGoing())
        m_cancelled = true;
    return !m_cancelled;
}

std::uint32_t DrawMatching::nextRandom()
{
    return m_random != nullptr ? (*m_random)() : std::uint32_t(m_fallbackRandom());
}

void DrawMatching::shuffle(std::vector<int>& list)
{
    for (std::size_t i = list.size(); i > 1; --i)
        std::swap(list[i - 1], list[std::size_t(randomBelow(i))]);
}

void DrawMatching::match(int giver, int slot)
{
    m_matchOfGiver[giver] = slot;
    m_matchOfSlot[slot] = giver;
}

void DrawMatching::unmatch(int giver)
{
    m_matchOfSlot[m_matchOfGiver[giver]] = -1;
    m_matchOfGiver[giver] = -1;
}

void DrawMatching::swapMatches(int a, int b)
{
    const int slotA = m_matchOfGiver[a];
    const int slotB = m_matchOfGiver[b];
    match(a, slotB);
    match(b, slotA);
}

void DrawMatching::setMatching(const std::vector<int>& slotOfGiver)
{
    std::fill(m_matchOfSlot.begin(), m_matchOfSlot.end(), -1);
    for (int u = 0; u < int(m_matchOfGiver.size()); ++u)
        match(u, slotOfGiver[u]);
}

void DrawMatching::startMatching()
{
    std::fill(m_matchOfGiver.begin(), m_matchOfGiver.end(), -1);
    std::fill(m_matchOfSlot.begin(), m_matchOfSlot.end(), -1);
    greedyMatch();
}

bool DrawMatching::rematch()
{
    for (int u = 0; u < int(m_matchOfGiver.size()); ++u) {
        const int slot = m_matchOfGiver[u];
        if (slot >= 0 && !allowed(m_giverName[u], m_slotName[slot]))
            unmatch(u);
    }
    return maximumMatching() && !m_cancelled;
}

// A first matching: givers in random order, the most constrained first (those with the fewest positions they may
// draw), each given a random free position it may draw. Usually leaves few givers for the augmenting paths.
void DrawMatching::greedyMatch()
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
    // A decision without a random source keeps the giver order, so its explanation names the first givers.
    if (m_random != nullptr)
        shuffle(order);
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
        const std::size_t start = randomBelow(count);
        int found = -1;
        for (std::size_t step = 0; step < count && found < 0; ++step) {
            const int k = freeGroups[(start + step) % count];
            if (m_class[g] >= 0 && k == m_class[g])
                continue;
            const std::vector<int>& list = freeIn[k];
            const std::size_t first = randomBelow(list.size());
            // A group of one name is all copies of it: one look settles it.
            const bool oneName = m_class[m_slotName[list[0]]] < 0;
            for (std::size_t t = 0; t < (oneName ? 1 : list.size()) && found < 0; ++t) {
                const int slot = list[(first + t) % list.size()];
                if (allowed(g, m_slotName[slot]))
                    found = slot;
            }
        }
        if (found < 0)
            continue;
        match(u, found);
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

// Grows the matching by augmenting paths until none is left. Each phase grows one breadth-first forest from
// every unmatched giver at once; a name reached is visited once, and a giver's choices are found by walking
// the names not yet visited, so a phase costs O(names + exclusions) even though nearly every pair is allowed.
// Returns whether every giver is matched.
bool DrawMatching::maximumMatching()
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
        if (growForest(roots, true) == 0)
            return false;
        if (m_cancelled)
            return false;
    }
}

// One forest from `roots`. With `augment`, every tree that reaches a free position is used to grow the
// matching (then stops); returns the number of augmentations. The forest is left in m_reached / m_visited.
int DrawMatching::growForest(const std::vector<int>& roots, bool augment)
{
    const int names = int(m_names.size());
    const int n = int(m_giverName.size());
    m_visited.assign(names, -1); // the giver that reached the name
    m_reached.assign(n, -1);     // the root of the tree that reached the giver
    std::vector<char> expanded(names, 0);
    std::vector<char> dead(n, 0);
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
                if (!allowed(g, h)) {
                    ++t;
                    continue;
                }
                members[t] = members[--size];
                m_visited[h] = u;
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
                for (int slot : m_slotsOf[h]) {
                    const int v = m_matchOfSlot[slot];
                    if (v >= 0 && m_reached[v] < 0) {
                        m_reached[v] = root;
                        queue.push_back(v);
                    }
                }
            }
            if (size == 0) {
                openGroups[i] = openGroups.back();
                openGroups.pop_back();
            } else {
                ++i;
            }
            if (augment && dead[root])
                break;
        }
    }
    return augmented;
}

// The name h has a free position and was reached from m_visited[h]: shift the matching along the path back
// to the tree's root.
void DrawMatching::augmentFrom(int h)
{
    int slot = -1;
    for (int candidate : m_slotsOf[h]) {
        if (m_matchOfSlot[candidate] < 0) {
            slot = candidate;
            break;
        }
    }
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

// Names the smallest group of givers found that has fewer positions to draw than members: a single name, a
// whole household, or the givers reachable by alternating paths from one unserved giver (Hall's theorem: those
// can only draw the names they reach, every copy of which already serves one of them).
HallGroup DrawMatching::hallGroup()
{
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
    for (int g = 0; g < names; ++g) {
        if (m_giverCount[g] > 0 && allowedSlots(g) < m_giverCount[g] && (bestSize < 0 || m_giverCount[g] < bestSize)) {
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
    return {std::move(bestGivers), std::move(bestAllowed)};
}
