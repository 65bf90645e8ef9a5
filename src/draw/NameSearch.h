#pragma once

#include "DrawMatching.h"

#include <vector>

// Settles "nobody draws someone who drew them" over distinct names with counts, for exchanges of few distinct names.
//
// Copies of a name share every rule, and the rule itself is about names (once any copy of Ann draws Bob, no copy of
// Bob may draw Ann), so a complete draw is a flow: each giver name sends as many draws as it has copies, each name
// in the hat takes at most as many as it has copies, along pairs the rules allow, and no two names send draws to
// each other. Thirty thousand copies of three names are then a problem about three names.
//
// The search keeps a largest flow and branches, like ExhaustiveSearch, on two names drawing each other: any complete
// draw has one of them not drawing the other. Before branching it splits the problem by its structure: a pair no
// complete draw can use (its ends lie in different strongly connected parts of the flow's residual graph) is left
// out, and what remains falls apart into groups that share no name and no pair drawing each other. Each group is
// settled on its own, so a group that cannot be served is found without trying every way of serving the others, and
// the others are never branched on again once settled.
//
// Why it is exact: a pair left out carries nothing in any complete draw; the groups share nothing, so the whole can
// be served exactly when each group can; and the two branches of every split together hold every complete draw.
class NameSearch
{
public:
    enum class Result { Found, Impossible, Cancelled };

    // Above this many names the search over entries (ExhaustiveSearch) is used: the flow here is dense.
    static constexpr int MaxNames = 320;

    // The matching must serve every giver under its rules; those rules are read, not changed.
    explicit NameSearch(DrawMatching& matching);

    // On Found the matching is set to a complete draw (copies of a name taking their recipients in random order when
    // the matching has a random source).
    Result run();

    // After Impossible: the giver names of the group that could not be served. After Found: empty.
    const std::vector<int>& group() const { return m_group; }

private:
    int& flow(int giver, int recipient) { return m_state[std::size_t(giver) * m_names + recipient]; }
    int flowOf(int giver, int recipient) const { return m_state[std::size_t(giver) * m_names + recipient]; }
    int& deficit(int giver) { return m_state[m_deficitAt + giver]; }
    int& room(int recipient) { return m_state[m_roomAt + recipient]; }
    void set(int& cell, int value);
    bool open(int giver, int recipient) const { return m_open[std::size_t(giver) * m_names + recipient] != 0; }
    void close(int giver, int recipient);
    void undoTo(std::size_t stateMark, std::size_t closedMark);

    bool augment(const std::vector<int>& givers);
    Result settle(const std::vector<int>& givers);
    std::vector<std::vector<int>> split(const std::vector<int>& givers);
    long long spare(int giver) const { return m_spare[giver]; }
    void writeBack();

    DrawMatching& m_matching;
    int m_names = 0;
    std::vector<int> m_giverCount;
    std::vector<int> m_poolCount;
    std::vector<char> m_open; // pairs the rules and the branches still allow
    std::vector<int> m_state; // flows, then each giver's draws still to place, then room per name
    std::size_t m_deficitAt = 0;
    std::size_t m_roomAt = 0;
    std::vector<std::pair<int, int>> m_changes; // (cell, old value), to undo
    std::vector<int> m_closed;                  // pairs closed, to reopen
    std::vector<long long> m_spare;             // per giver: positions of open pairs beyond its copies
    std::vector<int> m_group;
};
