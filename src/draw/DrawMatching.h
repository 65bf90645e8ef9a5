#pragma once

#include "Draw.h"
#include "Exclusions.h"
#include "ResultPair.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

// Asked now and then during a long search; returning false cancels it.
using KeepGoing = std::function<bool()>;

// A group of givers shown to have fewer names to draw than members (Hall's theorem): as name flags.
struct HallGroup {
    std::vector<char> givers;  // per name: in the group
    std::vector<char> allowed; // per name: someone in the group may draw it
};

// The draw as a bipartite matching between giver positions and pool positions, under every rule but "not both
// ways": nobody draws themself, anybody who drew them, or a name they are excluded from.
//
// Why it is exact: a complete draw is in particular a matching that serves every giver, so when the largest
// matching leaves a giver unserved no complete draw exists, and Hall's theorem names the proof — the givers that
// alternating paths reach from the unserved one may only draw names every copy of which already serves one of
// them. The largest matching is found by augmenting paths until none is left, which is what makes it the largest.
//
// Names are interned to small integers; copies of a name share its rules. Rules can be added and taken back in
// stack order (addForbid / undoTo), which is how the forced draws and the exhaustive search narrow the choices.
class DrawMatching
{
public:
    DrawMatching(const QStringList& givers, const QStringList& pool, const QList<ResultPair>& results,
                 const Exclusions& exclusions);

    int nameCount() const { return int(m_names.size()); }
    const QString& name(int id) const { return m_names[id]; }
    int giverCount(int id) const { return m_giverCount[id]; }
    int poolCount(int id) const { return m_poolCount[id]; }
    int givers() const { return int(m_giverName.size()); }
    int giverName(int giver) const { return m_giverName[giver]; }
    int slotName(int slot) const { return m_slotName[slot]; }
    int poolSize() const { return int(m_slotName.size()); }
    // The giver positions of a name.
    const std::vector<int>& giversOf(int id) const { return m_giversOf[id]; }
    // The pool positions of a name.
    const std::vector<int>& slotsOf(int id) const { return m_slotsOf[id]; }

    bool allowed(int giver, int recipient) const;
    // Pool positions a name may draw, whatever is matched.
    long long allowedSlots(int id) const;

    // "giver may not draw recipient" from now on; false when it was not allowed anyway.
    bool addForbid(int giver, int recipient);
    std::size_t trailMark() const { return m_trail.size(); }
    // Takes back every rule added since `mark`.
    void undoTo(std::size_t mark);

    // The id of a name, or -1 when it plays no part.
    int idOf(const QString& name) const { return m_ids.value(name, -1); }

    // Asks `keepGoing` now and then; poll() is false once it said no.
    void setKeepGoing(const KeepGoing& keepGoing)
    {
        m_keepGoing = keepGoing;
        m_cancelled = false;
    }
    bool poll();
    bool cancelled() const { return m_cancelled; }
    // Polls so far: the work done, counted the same on every machine.
    std::int64_t steps() const { return m_polls; }

    // Random choices come from `random`, or from a fixed generator when null (so a decision is repeatable).
    void setRandom(const RandomSource* random) { m_random = random; }
    std::uint32_t nextRandom();
    void shuffle(std::vector<int>& list);

    // Throws away the matching and starts a fresh one: givers in random order, the most constrained first.
    void startMatching();
    // Drops matched pairs the rules no longer allow and grows the matching to the largest; true when every giver is
    // served. False also when cancelled.
    bool rematch();

    int matchOfGiver(int giver) const { return m_matchOfGiver[giver]; }
    // Exchanges the positions of two givers.
    void swapMatches(int a, int b);
    // Replaces the matching: giver u draws position slotOfGiver[u]. The pairs must be allowed.
    void setMatching(const std::vector<int>& slotOfGiver);

    // After rematch() failed: the smallest group found whose members cannot all be served.
    HallGroup hallGroup();

private:
    int intern(const QString& name);
    void forbidAtStart(int giver, int recipient);
    void match(int giver, int slot);
    void unmatch(int giver);
    int randomBelow(std::size_t bound) { return int((std::uint64_t(nextRandom()) * bound) >> 32); }
    void greedyMatch();
    bool maximumMatching();
    int growForest(const std::vector<int>& roots, bool augment);
    void augmentFrom(int h);

    QHash<QString, int> m_ids;
    std::vector<QString> m_names;
    std::vector<int> m_giverName; // name of each giver position
    std::vector<int> m_slotName;  // name of each pool position
    std::vector<int> m_giverCount;
    std::vector<int> m_poolCount;
    std::vector<std::vector<int>> m_giversOf;
    std::vector<std::vector<int>> m_slotsOf;
    std::vector<std::vector<int>> m_forbid;   // names each name may not draw, sorted (beside itself and its household)
    std::vector<std::pair<int, int>> m_trail; // rules added after the start, in order
    std::vector<int> m_class;                 // whole household of each name, or -1
    int m_classCount = 0;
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
    std::vector<int> m_visited;
    std::vector<int> m_reached;
    KeepGoing m_keepGoing;
    const RandomSource* m_random = nullptr;
    std::mt19937 m_fallbackRandom{20261213u};
    bool m_cancelled = false;
    std::int64_t m_polls = 0;
};
