#pragma once

#include "Draw.h"
#include "Exclusions.h"
#include "ResultPair.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

// Asked now and then during a long search; returning false cancels it.
using KeepGoing = std::function<bool()>;

// Why no complete draw exists, in the organiser's terms.
struct DrawObstacle {
    // A group of givers (names in giver-pool order, a name once) who cannot all be served...
    QStringList givers;
    // How many times each of them stands in the group, when more than once.
    QHash<QString, int> copies;
    // ... because between them they may only draw these names (in recipient-pool order).
    QStringList allowed;
    // Names that must draw every copy of some names, who therefore may not draw them back: "X" with the names X
    // must draw. Empty unless that reasoning was needed.
    QString forcedGiver;
    QStringList forcedRecipients;
    // True when the group could be served, but only with two people drawing each other.
    bool onlyBothWays = false;
};

class CompleteDrawSearch;

// Decides exactly whether every giver left can draw a recipient under the whole rule — nobody draws themself,
// nobody draws someone who drew them (in the results or in the same draw), nobody draws a name they are excluded
// from — and finds such a draw, at random, when one exists.
//
// Bipartite matching between giver and pool positions decides the rule without its "not both ways" clause; when no
// matching serves every giver, Hall's theorem yields the group of givers with too few names to draw. Names forced
// onto a giver (a group with exactly as many names to draw as members) may not draw that giver back, which is
// added before matching again. A matching that pairs two people both ways is repaired by exchanging recipients;
// when repairs run out, an exhaustive search settles the question.
class CompleteDraw
{
public:
    enum class Status { Found, Impossible, Cancelled };

    CompleteDraw(const QStringList& givers, const QStringList& recipientPool, const QList<ResultPair>& results,
                 const Exclusions& exclusions);
    ~CompleteDraw();

    // Only decides; Found means a complete draw exists.
    Status decide(const KeepGoing& keepGoing = {});
    // Decides and, when possible, draws: newPairs() in giver order and remainingPool() then hold the draw.
    Status solve(const RandomSource& random, const KeepGoing& keepGoing = {});

    const QList<ResultPair>& newPairs() const;
    QStringList remainingPool() const;
    const DrawObstacle& obstacle() const;

private:
    std::unique_ptr<CompleteDrawSearch> m_search;
};

// The obstacle as a sentence: "Ann, Bob and Cid can only draw Dee and Eve."
QString describeObstacle(const DrawObstacle& obstacle);
