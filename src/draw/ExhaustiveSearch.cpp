/*
 * Removes two-way draws, where a name draws someone who draws it back, from the matching held in
 * the shared DrawMatching. run() first tries random repair, which exchanges the positions of two
 * givers only when the exchange is allowed and adds no two-way pair. If repair stalls, branch()
 * picks the two-way pair whose names have the least spare and tries both ways of breaking it: it
 * forbids one direction, applies forced draws, and recurses. A failed direction is taken back
 * through undoTo and by trimming the forced steps to their earlier count.
 */
#include "ExhaustiveSearch.h"

#include <unordered_map>

namespace
{

std::uint64_t pairKey(int giver, int recipient)
{
    // The giver id goes in the high 32 bits and the recipient id in the low 32 bits, so each
    // ordered pair of non-negative ids gets its own key.
    return (std::uint64_t(unsigned(giver)) << 32) | unsigned(recipient);
}

// How many times each name draws each other name in the matching.
class DrawnPairs
{
public:
    explicit DrawnPairs(const DrawMatching& matching)
    {
        // Reads the matched position of every giver, so each giver must hold one; several copies
        // of a name drawing the same name raise that pair's count above one.
        m_counts.reserve(std::size_t(matching.givers()));
        for (int u = 0; u < matching.givers(); ++u)
            ++m_counts[pairKey(matching.giverName(u), matching.slotName(matching.matchOfGiver(u)))];
    }
    int count(int giver, int recipient) const
    {
        const auto it = m_counts.find(pairKey(giver, recipient));
        return it == m_counts.end() ? 0 : it->second;
    }
    void add(int giver, int recipient, int delta) { m_counts[pairKey(giver, recipient)] += delta; }

private:
    std::unordered_map<std::uint64_t, int> m_counts;
};

// Repairs at the top try hard, since a large exchange nearly always repairs; inside the branches a few quick passes
// are enough, as the branching settles the rest.
constexpr int TopRounds = 64;
constexpr int BranchRounds = 2;

} // namespace

ExhaustiveSearch::ExhaustiveSearch(DrawMatching& matching, std::vector<ForcedStep>& steps)
    : m_matching(matching), m_steps(steps), m_isInvolved(matching.nameCount(), 0)
{
}

ExhaustiveSearch::Result ExhaustiveSearch::run()
{
    // branch() runs only when repair neither finished the job nor was stopped by cancellation.
    if (repair(TopRounds))
        return Result::Found;
    if (m_matching.cancelled())
        return Result::Cancelled;
    return branch();
}

bool ExhaustiveSearch::repairs()
{
    return repair(TopRounds);
}

ExhaustiveSearch::Result ExhaustiveSearch::branch()
{
    if (!m_matching.poll())
        return Result::Cancelled;
    // No two-way pair left means the current matching already satisfies every rule.
    const auto [a, b] = tightestConflict();
    if (a < 0)
        return Result::Found;
    // m_involved collects each name that took part in a split once, with m_isInvolved as the
    // guard.
    for (int id : {a, b}) {
        if (!m_isInvolved[id]) {
            m_isInvolved[id] = 1;
            m_involved.push_back(id);
        }
    }
    // Keep the scarcer choice first: the more constrained of the two goes on drawing the other.
    const std::pair<int, int> splits[2] = {spare(a) <= spare(b) ? std::pair{b, a} : std::pair{a, b},
                                           spare(a) <= spare(b) ? std::pair{a, b} : std::pair{b, a}};
    // The trail mark and step count taken before each direction let a failed direction be taken
    // back completely before the other one is tried.
    for (const auto& [giver, recipient] : splits) {
        const std::size_t mark = m_matching.trailMark();
        const std::size_t stepCount = m_steps.size();
        m_matching.addForbid(giver, recipient);
        if (applyForcedDraws(m_matching, {giver}, m_steps)) {
            const Result result = repair(BranchRounds) ? Result::Found : branch();
            if (result != Result::Impossible)
                return result;
        }
        if (m_matching.cancelled())
            return Result::Cancelled;
        m_matching.undoTo(mark);
        m_steps.resize(stepCount);
    }
    // Both directions failed under the rules now in force; the caller takes back its own split.
    return Result::Impossible;
}

std::pair<int, int> ExhaustiveSearch::tightestConflict() const
{
    const DrawnPairs drawn(m_matching);
    std::pair<int, int> best{-1, -1};
    long long bestSpare = 0;
    for (int u = 0; u < m_matching.givers(); ++u) {
        const int a = m_matching.giverName(u);
        const int b = m_matching.slotName(m_matching.matchOfGiver(u));
        if (drawn.count(b, a) == 0)
            continue;
        // Tightness is the smaller spare() of the two names; because the comparison is strict, the
        // first pair found in giver order wins a tie.
        const long long tightness = std::min(spare(a), spare(b));
        if (best.first < 0 || tightness < bestSpare) {
            best = {a, b};
            bestSpare = tightness;
        }
    }
    return best;
}

bool ExhaustiveSearch::repair(int rounds)
{
    DrawMatching& m = m_matching;
    const int n = m.givers();
    DrawnPairs drawn(m);
    const auto recipientOf = [&m](int u) { return m.slotName(m.matchOfGiver(u)); };
    const auto conflicting = [&](int u) { return drawn.count(recipientOf(u), m.giverName(u)) > 0; };
    // Top-level repair gives each conflicting giver up to 256 random partners per round, while
    // repair inside branches gives 64.
    const int attempts = rounds == TopRounds ? 256 : 64;
    // This starts above the largest possible conflict count, n, so the first round always goes
    // ahead.
    std::size_t before = std::size_t(n) + 1;
    for (int round = 0; round < rounds; ++round) {
        std::vector<int> conflicts;
        for (int u = 0; u < n; ++u) {
            if (conflicting(u))
                conflicts.push_back(u);
        }
        if (conflicts.empty())
            return true;
        // A round that removed no pair will not be followed by one that does often enough to pay: branch instead.
        if (conflicts.size() >= before)
            return false;
        before = conflicts.size();
        for (int u : conflicts) {
            for (int attempt = 0; attempt < attempts && conflicting(u); ++attempt) {
                if (!m.poll())
                    return false;
                // Multiply-shift maps the 32-bit value into [0, n): with n = 10, a value of 2^31
                // gives w = 5.
                const int w = int((std::uint64_t(m.nextRandom()) * unsigned(n)) >> 32);
                const int a = m.giverName(u);
                const int b = recipientOf(u);
                const int c = m.giverName(w);
                const int d = recipientOf(w);
                // After the exchange, giver name a draws d and c draws b; it is skipped when it
                // would change nothing or break a rule that allowed() checks.
                if (w == u || b == d || !m.allowed(a, d) || !m.allowed(c, b))
                    continue;
                // The old pairs leave the counts first, so the test sees the draw as it would be
                // after the exchange; if either new pair would be drawn back, the counts are
                // restored.
                drawn.add(a, b, -1);
                drawn.add(c, d, -1);
                if (drawn.count(d, a) > 0 || drawn.count(b, c) > 0) {
                    drawn.add(a, b, 1);
                    drawn.add(c, d, 1);
                    continue;
                }
                drawn.add(a, d, 1);
                drawn.add(c, b, 1);
                m.swapMatches(u, w);
            }
        }
    }
    // Once the rounds run out, one last scan decides success.
    for (int u = 0; u < n; ++u) {
        if (conflicting(u))
            return false;
    }
    return true;
}
