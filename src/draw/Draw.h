#pragma once

#include "ResultPair.h"

class Exclusions;

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

// Source of the random value r of a draw, as a 32-bit integer u standing for r = u / 2^32, so 0 <= r < 1 and the
// index rule below can be computed exactly.
using RandomSource = std::function<std::uint32_t()>;

// The index rule of a draw among n >= 1 candidates: k = r * (n - 1), computed exactly and rounded to the nearest
// integer, a tie going to the even neighbour. (So the first and last candidates are half as likely as the others;
// this is how the exchange has always drawn, and people compare results with it.)
int drawIndex(std::uint32_t r, int candidateCount);

// The recipients `giver` may draw, in recipient-pool order: everybody but the giver, anybody who already drew the
// giver, and anybody the exclusions keep the giver from.
QStringList candidatesFor(const QString& giver, const QStringList& recipientPool, const QList<ResultPair>& results,
                          const Exclusions* exclusions = nullptr);

struct AutoPickOutcome {
    bool completed = true;
    // The user stopped the search; nothing was drawn.
    bool cancelled = false;
    // When no complete draw exists: a giver with nobody left to draw, or else the first of the group below.
    QString strandedGiver;
    // When no complete draw exists: the group of givers who cannot all be served, and why (see CompleteDraw).
    QStringList obstacleGivers;
    QString obstacle;
    // The whole of `obstacle` when it had to be cut short; otherwise empty.
    QString obstacleInFull;
    // The obstacle is simply that `strandedGiver` has nobody left to draw.
    bool strandedAlone = false;
};

struct AutoPickOptions {
    // Give up as soon as counting shows that the run cannot complete (a name standing among the givers several times
    // has fewer names left that it may draw than copies still to draw), instead of drawing on until a giver is
    // stranded. The stranded giver is then a member of that group, not necessarily the first giver a full run would
    // strand. A run that completes is the same either way.
    bool stopWhenBoundToFail = false;
};

// One whole run of draws for every giver of `givers`, first to last, against a working copy of the pools and
// results. On success `recipientPool` has lost the drawn names and `newPairs` holds the pairs in draw order; on a
// dead end it returns false, sets `strandedGiver` and leaves the outputs in an unspecified state.
//
// Costs O((n + p) log p) for n givers and p recipients, however many names a giver may not draw, instead of a scan
// of the pool per draw.
bool autoPickRun(const QStringList& givers, QStringList& recipientPool, const QList<ResultPair>& results,
                 const RandomSource& random, QList<ResultPair>& newPairs, QString& strandedGiver,
                 const AutoPickOptions& options = {});

class AutoPicker;

// The runs of one Auto Pick All over the same pools and results. They share their set-up (names interned, positions
// sorted), so a run that stops early costs little more than its draws.
class AutoPickRuns
{
public:
    // The lists must outlive this object and stay unchanged.
    AutoPickRuns(const QStringList& givers, const QStringList& recipientPool, const QList<ResultPair>& results,
                 const Exclusions* exclusions = nullptr);
    ~AutoPickRuns();

    // One fresh run from the state before any draw; appends its pairs to `newPairs`.
    bool run(const RandomSource& random, QList<ResultPair>& newPairs, QString& strandedGiver,
             const AutoPickOptions& options = {});
    // The recipient pool after the last run, when it completed.
    QStringList remainingPool() const;

private:
    std::unique_ptr<AutoPicker> m_picker;
    bool m_used = false;
};
