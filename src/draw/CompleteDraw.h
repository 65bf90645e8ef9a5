#pragma once

#include "Draw.h"
#include "DrawMatching.h"
#include "Exclusions.h"
#include "ResultPair.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>

// A draw every complete draw must contain: `giver` (all its copies) draws exactly `recipients`, so none of those may
// draw `giver` back.
struct ForcedDraw {
    QString giver;
    QStringList recipients;

    friend bool operator==(const ForcedDraw&, const ForcedDraw&) = default;
};

// Why no complete draw exists, in the organiser's terms.
struct DrawObstacle {
    // A group of givers (names in giver-pool order, a name once) who cannot all be served...
    QStringList givers;
    // How many times each of them stands in the group, when more than once.
    QHash<QString, int> copies;
    // ... because between them they may only draw these names (in recipient-pool order), once the forced draws
    // below, in their order, are taken into account.
    QStringList allowed;
    // How many times each of those names is in the hat, when more than once: without it "Bob (4 times) can only
    // draw Dee" cannot be checked.
    QHash<QString, int> allowedCopies;
    QList<ForcedDraw> forced;
    // Instead: the group, drawing on its own, could only all draw with two of them drawing each other.
    bool onlyBothWays = false;
    // ... and no group of fewer names is in the same position. When the search for one had to stop short, the group
    // is only "a group".
    bool smallest = true;
};

class CompleteDrawSearch;

// Decides exactly whether every giver left can draw a recipient under the whole rule — nobody draws themself,
// nobody draws someone who drew them (in the results or in the same draw), nobody draws a name they are excluded
// from — and finds such a draw, at random, when one exists. The parts, each exact on its own: DrawMatching (every
// rule but "not both ways", with Hall's explanation), applyForcedDraws (what the rule forces), ExhaustiveSearch
// (the "not both ways" clause).
class CompleteDraw
{
public:
    enum class Status { Found, Impossible, Cancelled };

    CompleteDraw(const QStringList& givers, const QStringList& recipientPool, const QList<ResultPair>& results,
                 const Exclusions& exclusions);
    ~CompleteDraw();

    // Only decides; Found means a complete draw exists. Exact, and the same answer every time.
    Status decide(const KeepGoing& keepGoing = {});
    // The same answer without working out why (obstacle() stays empty): for a yes or no.
    Status exists(const KeepGoing& keepGoing = {});
    // Decides and, when possible, draws: newPairs() in giver order and remainingPool() then hold the draw.
    Status solve(const RandomSource& random, const KeepGoing& keepGoing = {});

    const QList<ResultPair>& newPairs() const;
    QStringList remainingPool() const;
    // After Impossible: why. Every statement in it follows from the rules and the statements before it.
    const DrawObstacle& obstacle() const;

private:
    std::unique_ptr<CompleteDrawSearch> m_search;
};

// The obstacle as a sentence: "Ann, Bob and Cid can only draw Dee and Eve." Long lists are cut short, saying how many
// more there are.
QString describeObstacle(const DrawObstacle& obstacle);
// The whole argument, every name and every forced draw (one a line), when describeObstacle() had to cut it short;
// otherwise empty.
QString describeObstacleInFull(const DrawObstacle& obstacle);
