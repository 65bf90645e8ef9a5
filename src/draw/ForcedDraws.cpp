#include "ForcedDraws.h"

#include <algorithm>

bool applyForcedDraws(DrawMatching& matching, std::vector<int> check, std::vector<ForcedStep>& steps)
{
    std::vector<char> queued(matching.nameCount(), 0);
    while (!check.empty()) {
        if (!matching.rematch())
            return false;
        std::vector<int> next;
        const auto requeue = [&](int id) {
            if (!queued[id]) {
                queued[id] = 1;
                next.push_back(id);
            }
        };
        for (int g : check) {
            queued[g] = 0;
            // A name nobody can draw loses nobody's choice.
            if (matching.giverCount(g) == 0 || matching.poolCount(g) == 0 ||
                matching.allowedSlots(g) != matching.giverCount(g))
                continue;
            // Every giver is served, so g's givers hold exactly the positions g may draw - unless a step of this
            // round has just taken one of them away; then g waits for the next matching.
            ForcedStep step;
            step.giver = g;
            bool stale = false;
            for (int u : matching.giversOf(g)) {
                const int h = matching.slotName(matching.matchOfGiver(u));
                if (!matching.allowed(g, h)) {
                    stale = true;
                    break;
                }
                if (std::find(step.recipients.begin(), step.recipients.end(), h) == step.recipients.end())
                    step.recipients.push_back(h);
            }
            if (stale) {
                requeue(g);
                continue;
            }
            // Names are numbered pool first, so this lists them in the order the pool shows them.
            std::sort(step.recipients.begin(), step.recipients.end());
            for (int h : step.recipients) {
                if (matching.giverCount(h) > 0 && matching.addForbid(h, g)) {
                    step.blocked.push_back(h);
                    requeue(h);
                }
            }
            if (!step.blocked.empty())
                steps.push_back(std::move(step));
        }
        check = std::move(next);
        if (!matching.poll())
            return false;
    }
    return matching.rematch();
}

std::vector<ForcedStep> stepsUsedBy(const DrawMatching& matching, const std::vector<ForcedStep>& steps,
                                    const HallGroup& group)
{
    // Walking back from the last step: a step is needed when it narrowed a member of the group to inside the
    // group's names, or narrowed the giver of a needed (later) step.
    std::vector<char> narrowedMatters(matching.nameCount(), 0);
    std::vector<char> needed(steps.size(), 0);
    for (std::size_t i = steps.size(); i-- > 0;) {
        const ForcedStep& step = steps[i];
        for (int h : step.blocked) {
            if (narrowedMatters[h] || (group.givers[h] && !group.allowed[step.giver]))
                needed[i] = 1;
        }
        if (needed[i])
            narrowedMatters[step.giver] = 1;
    }
    std::vector<ForcedStep> used;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (needed[i])
            used.push_back(steps[i]);
    }
    return used;
}
