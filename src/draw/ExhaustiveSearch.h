#pragma once

#include "DrawMatching.h"
#include "ForcedDraws.h"

#include <vector>

// Settles the last clause of the rule, "nobody draws someone who drew them", for a matching that already serves
// every giver under all the others.
//
// First it repairs: a pair of people drawing each other is undone by exchanging recipients with another giver.
// What the repairs leave is settled by branching: for two people a and b who draw each other in the matching, any
// complete draw either has a not drawing b, or has a drawing b and so b not drawing a. Each branch adds that one
// rule, draws the forced conclusions, and matches again; a branch whose matching cannot serve everybody is dropped
// at once (the matching bound), and one whose matching repairs is a complete draw.
//
// Why it is exact: the two branches of every split together hold every complete draw of their parent, so nothing is
// lost, and a branch is only dropped when its rules provably admit no complete draw. The branches of a split differ
// in the direction of one pair, so no state is ever met twice and no memo of failed states is needed. Branching on
// the pair whose members have the fewest spare choices makes dead branches die near the top, which keeps exchanges
// of a few dozen closely constrained people to a fraction of a second.
class ExhaustiveSearch
{
public:
    enum class Result { Found, Impossible, Cancelled };

    // `steps` gets the forced draws of the branches while they are open; on return it is as it was.
    ExhaustiveSearch(DrawMatching& matching, std::vector<ForcedStep>& steps);

    // The matching must serve every giver. On Found it is a complete draw.
    Result run();
    // Only the repairs of run(), without branching: true when they leave a complete draw.
    bool repairs();

    // The names split on, each once: the people the last clause was about.
    const std::vector<int>& involved() const { return m_involved; }

private:
    Result branch();
    // Exchanges recipients to remove pairs drawing each other; true when none is left. Up to `rounds` passes.
    bool repair(int rounds);
    // A pair of names drawing each other in the matching, the most constrained first; {-1, -1} when none.
    std::pair<int, int> tightestConflict() const;
    long long spare(int id) const { return m_matching.allowedSlots(id) - m_matching.giverCount(id); }

    DrawMatching& m_matching;
    std::vector<ForcedStep>& m_steps;
    std::vector<int> m_involved;
    std::vector<char> m_isInvolved;
};
