#pragma once

#include "DrawMatching.h"

#include <vector>

// A name whose givers may draw exactly as many pool positions as there are of them: they must draw all of those,
// and every name drawn that way may then not draw the name back.
struct ForcedStep {
    int giver = -1;
    std::vector<int> recipients; // every name `giver` may draw
    std::vector<int> blocked;    // those of them who stand among the givers and lost `giver` as a choice by this step
};

// Finds forced draws among the names in `check`, applies what they imply (as rules added to `matching`) and goes on
// with the names that lost a choice, until nothing changes. Every step that removed a choice is appended to `steps`
// in the order found, so each step may rely on the ones before it.
//
// Why it is exact: a step removes only choices that no complete draw can use. When a name's givers may draw exactly
// as many positions as there are of them, every complete draw gives them all of those positions; each name among
// them is then drawn by this name and, by the rule, may not draw it back. So whether a complete draw exists is the
// same before and after, and the steps, in order, are a proof an organiser can follow.
//
// Leaves the matching serving every giver under the narrowed rules and returns true; returns false when that is
// impossible (then hallGroup() names who is left short) or when cancelled.
bool applyForcedDraws(DrawMatching& matching, std::vector<int> check, std::vector<ForcedStep>& steps);

// The steps an explanation about `group` relies on: those that took from a member a name outside the group's
// allowed names, and, in turn, those that narrowed the choices of the givers of needed steps. In the order found.
std::vector<ForcedStep> stepsUsedBy(const DrawMatching& matching, const std::vector<ForcedStep>& steps,
                                    const HallGroup& group);
