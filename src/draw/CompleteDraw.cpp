#include "CompleteDraw.h"

#include "ExhaustiveSearch.h"
#include "ForcedDraws.h"
#include "NameSearch.h"

#include <QLocale>
#include <QSet>

#include <optional>

namespace
{

// Narrowing a "both ways" explanation down to the people it concerns tries the exchange without each giver in turn;
// past this much work it stops and names the group found so far, which is still a true statement. The work is
// counted in the searches' own steps, never timed, so that every machine gives the same message.
constexpr std::int64_t NarrowingBudgetSteps = 300'000;
// Between trials of the narrowing, Cancel is asked about every this many trials.
constexpr int AskEveryTrials = 8;
// Up to this many givers per name, a search over names tries exchanging recipients first.
constexpr int RepairCopies = 4;
// Looking for a smaller group than the one narrowed down to tries at most this many groups.
constexpr int SmallestTrials = 200;
// A message box states this many forced draws at most, and lists this many names at most.
constexpr int ForcedShown = 20;
constexpr int NamesShown = 8;

} // namespace

class CompleteDrawSearch
{
public:
    CompleteDrawSearch(const QStringList& givers, const QStringList& pool, const QList<ResultPair>& results,
                       const Exclusions& exclusions)
        : m_givers(givers), m_pool(pool), m_results(results), m_exclusions(exclusions),
          m_matching(givers, pool, results, exclusions)
    {
    }

    CompleteDraw::Status run(const RandomSource* random, const KeepGoing& keepGoing, bool explain)
    {
        m_obstacle = {};
        m_newPairs.clear();
        m_drawnNames.clear();
        m_matching.undoTo(0);
        m_matching.setRandom(random);
        m_matching.setKeepGoing(keepGoing);
        const CompleteDraw::Status status = settle(keepGoing, explain);
        m_matching.setRandom(nullptr);
        return status;
    }

    const QList<ResultPair>& newPairs() const { return m_newPairs; }
    const DrawObstacle& obstacle() const { return m_obstacle; }

    QStringList remainingPool() const
    {
        // The drawn copies of a name are its first ones in the pool, as if drawn one at a time.
        std::vector<int> drawn(m_matching.nameCount(), 0);
        for (int h : m_drawnNames)
            ++drawn[h];
        QStringList pool;
        for (int slot = 0; slot < m_matching.poolSize(); ++slot) {
            int& left = drawn[m_matching.slotName(slot)];
            if (left > 0)
                --left;
            else
                pool.append(m_pool.at(slot));
        }
        return pool;
    }

private:
    CompleteDraw::Status settle(const KeepGoing& keepGoing, bool explain)
    {
        std::vector<ForcedStep> steps;
        m_matching.startMatching();
        std::vector<int> everyGiver;
        for (int id = 0; id < m_matching.nameCount(); ++id) {
            if (m_matching.giverCount(id) > 0)
                everyGiver.push_back(id);
        }
        if (!applyForcedDraws(m_matching, everyGiver, steps)) {
            if (m_matching.cancelled())
                return CompleteDraw::Status::Cancelled;
            if (explain)
                explainShortfall(steps);
            return CompleteDraw::Status::Impossible;
        }
        // Few distinct names (however many copies): settle it over names and counts; otherwise over entries.
        std::vector<int> involved;
        if (m_matching.nameCount() <= NameSearch::MaxNames) {
            // Where names are mostly single, exchanging recipients at random usually settles it at once; with many
            // copies every exchange is between copies of the same few names and would only waste the work.
            if (m_matching.givers() <= RepairCopies * m_matching.nameCount() &&
                ExhaustiveSearch(m_matching, steps).repairs()) {
                collectMatching();
                return CompleteDraw::Status::Found;
            }
            if (m_matching.cancelled())
                return CompleteDraw::Status::Cancelled;
            NameSearch search(m_matching);
            switch (search.run()) {
            case NameSearch::Result::Found:
                collectMatching();
                return CompleteDraw::Status::Found;
            case NameSearch::Result::Cancelled:
                return CompleteDraw::Status::Cancelled;
            case NameSearch::Result::Impossible:
                involved = search.group();
                break;
            }
        } else {
            ExhaustiveSearch search(m_matching, steps);
            switch (search.run()) {
            case ExhaustiveSearch::Result::Found:
                collectMatching();
                return CompleteDraw::Status::Found;
            case ExhaustiveSearch::Result::Cancelled:
                return CompleteDraw::Status::Cancelled;
            case ExhaustiveSearch::Result::Impossible:
                involved = search.involved();
                break;
            }
        }
        if (explain && !explainBothWays(involved, keepGoing))
            return CompleteDraw::Status::Cancelled;
        return CompleteDraw::Status::Impossible;
    }

    // The group left short by the matching, and the forced draws its proof relies on.
    void explainShortfall(const std::vector<ForcedStep>& steps)
    {
        const HallGroup group = m_matching.hallGroup();
        std::vector<char> seen(m_matching.nameCount(), 0);
        for (int u = 0; u < m_matching.givers(); ++u) {
            const int g = m_matching.giverName(u);
            if (group.givers[g] && !seen[g]) {
                seen[g] = 1;
                addGiver(g);
            }
        }
        std::fill(seen.begin(), seen.end(), 0);
        for (int slot = 0; slot < m_matching.poolSize(); ++slot) {
            const int h = m_matching.slotName(slot);
            if (group.allowed[h] && !seen[h]) {
                seen[h] = 1;
                m_obstacle.allowed.append(m_matching.name(h));
                if (m_matching.poolCount(h) > 1)
                    m_obstacle.allowedCopies.insert(m_matching.name(h), m_matching.poolCount(h));
            }
        }
        for (const ForcedStep& step : stepsUsedBy(m_matching, steps, group)) {
            ForcedDraw forced{m_matching.name(step.giver), {}};
            for (int h : step.recipients)
                forced.recipients.append(m_matching.name(h));
            m_obstacle.forced.append(forced);
        }
    }

    // The matching serves everybody, but only with two people drawing each other. Names the people concerned: a
    // group of givers that even drawing on their own, with nobody else taking names from the hat, cannot all draw.
    // Returns false when cancelled.
    bool explainBothWays(const std::vector<int>& involved, const KeepGoing& keepGoing)
    {
        QStringList order;
        QSet<QString> keep;
        for (const QString& giver : m_givers) {
            if (!keep.contains(giver)) {
                keep.insert(giver);
                order.append(giver);
            }
        }
        std::int64_t spent = 0;
        // A trial that would take the work past the budget is stopped there (counted, so the same on every
        // machine): it proves nothing, and the narrowing ends with the group it has.
        bool overBudget = false;
        int trialsRun = 0;
        const auto stillImpossible = [&](const QSet<QString>& names) -> std::optional<bool> {
            // A small trial never polls: ask between trials too (every few, as each is quick), so that Cancel is
            // heard.
            if (keepGoing && ++trialsRun % AskEveryTrials == 0 && !keepGoing())
                return std::nullopt;
            QStringList givers;
            for (const QString& giver : m_givers) {
                if (names.contains(giver))
                    givers.append(giver);
            }
            CompleteDrawSearch trial(givers, m_pool, m_results, m_exclusions);
            bool cancelled = false;
            const KeepGoing bounded = [&] {
                if (keepGoing && !keepGoing()) {
                    cancelled = true;
                    return false;
                }
                return spent + trial.m_matching.steps() <= NarrowingBudgetSteps;
            };
            const CompleteDraw::Status status = trial.run(nullptr, bounded, false);
            spent += trial.m_matching.steps();
            if (cancelled)
                return std::nullopt;
            if (status == CompleteDraw::Status::Cancelled) {
                overBudget = true;
                return false;
            }
            return status == CompleteDraw::Status::Impossible;
        };
        // The people the search had to split on usually are the whole story: try them alone first.
        QSet<QString> split;
        for (int id : involved) {
            if (m_matching.giverCount(id) > 0)
                split.insert(m_matching.name(id));
        }
        if (!split.isEmpty() && split.size() < keep.size()) {
            const std::optional<bool> impossible = stillImpossible(split);
            if (!impossible)
                return false;
            if (*impossible)
                keep = split;
        }
        for (const QString& name : order) {
            if (!keep.contains(name) || keep.size() == 1)
                continue;
            if (spent > NarrowingBudgetSteps || overBudget)
                break;
            QSet<QString> trial = keep;
            trial.remove(name);
            const std::optional<bool> impossible = stillImpossible(trial);
            if (!impossible)
                return false;
            if (*impossible)
                keep = trial;
        }
        // Dropping names one at a time leaves a group nobody can be taken from, not always the smallest: another
        // group may need fewer names. Try every smaller group, fewest names first, while the work allows; the group
        // is called the smallest only when none of them is impossible.
        bool smallest = spent <= NarrowingBudgetSteps && !overBudget;
        const qsizetype names = order.size();
        int trials = 0;
        for (qsizetype size = 1; smallest && size < keep.size(); ++size) {
            std::vector<qsizetype> pick(static_cast<std::size_t>(size));
            for (qsizetype i = 0; i < size; ++i)
                pick[std::size_t(i)] = i;
            bool found = false;
            while (!found) {
                if (spent > NarrowingBudgetSteps || overBudget || ++trials > SmallestTrials) {
                    smallest = false;
                    break;
                }
                QSet<QString> trial;
                for (qsizetype i : pick)
                    trial.insert(order.at(i));
                const std::optional<bool> impossible = stillImpossible(trial);
                if (!impossible)
                    return false;
                if (overBudget) {
                    smallest = false;
                    break;
                }
                if (*impossible) {
                    keep = trial;
                    found = true;
                    break;
                }
                // The next choice of `size` names, in order.
                qsizetype i = size - 1;
                while (i >= 0 && pick[std::size_t(i)] == names - size + i)
                    --i;
                if (i < 0)
                    break;
                ++pick[std::size_t(i)];
                for (qsizetype j = i + 1; j < size; ++j)
                    pick[std::size_t(j)] = pick[std::size_t(j - 1)] + 1;
            }
            if (found)
                break;
        }
        m_obstacle = {};
        m_obstacle.onlyBothWays = true;
        m_obstacle.smallest = smallest;
        for (const QString& name : order) {
            if (keep.contains(name))
                addGiver(m_matching.idOf(name));
        }
        return true;
    }

    void addGiver(int id)
    {
        m_obstacle.givers.append(m_matching.name(id));
        if (m_matching.giverCount(id) > 1)
            m_obstacle.copies.insert(m_matching.name(id), m_matching.giverCount(id));
    }

    void collectMatching()
    {
        for (int u = 0; u < m_matching.givers(); ++u) {
            const int h = m_matching.slotName(m_matching.matchOfGiver(u));
            m_newPairs.append({m_givers.at(u), m_matching.name(h)});
            m_drawnNames.push_back(h);
        }
    }

    // Copies (shared, so cheap): the explanation goes back to them after the caller's temporaries are gone.
    const QStringList m_givers;
    const QStringList m_pool;
    const QList<ResultPair> m_results;
    const Exclusions m_exclusions;
    DrawMatching m_matching;
    DrawObstacle m_obstacle;
    QList<ResultPair> m_newPairs;
    std::vector<int> m_drawnNames;
};

CompleteDraw::CompleteDraw(const QStringList& givers, const QStringList& recipientPool,
                           const QList<ResultPair>& results, const Exclusions& exclusions)
    : m_search(std::make_unique<CompleteDrawSearch>(givers, recipientPool, results, exclusions))
{
}

CompleteDraw::~CompleteDraw() = default;

CompleteDraw::Status CompleteDraw::decide(const KeepGoing& keepGoing)
{
    return m_search->run(nullptr, keepGoing, true);
}

CompleteDraw::Status CompleteDraw::exists(const KeepGoing& keepGoing)
{
    return m_search->run(nullptr, keepGoing, false);
}

CompleteDraw::Status CompleteDraw::solve(const RandomSource& random, const KeepGoing& keepGoing)
{
    return m_search->run(&random, keepGoing, true);
}

const QList<ResultPair>& CompleteDraw::newPairs() const
{
    return m_search->newPairs();
}

QStringList CompleteDraw::remainingPool() const
{
    return m_search->remainingPool();
}

const DrawObstacle& CompleteDraw::obstacle() const
{
    return m_search->obstacle();
}

namespace
{

QString count(qsizetype number)
{
    return QLocale(QLocale::English).toString(number);
}

// A long list shows its first `shown` names (all when negative) and counts the rest. A name with copies says how
// many: as givers "(4 times)", as names in the hat "(2 in the hat)".
QString listNames(const QStringList& names, const QHash<QString, int>& copies, bool inTheHat, int shown)
{
    QStringList parts;
    for (const QString& name : shown < 0 ? names : names.mid(0, shown)) {
        const int times = copies.value(name, 1);
        if (times <= 1)
            parts.append(name);
        else if (inTheHat)
            parts.append(QStringLiteral("%1 (%2 in the hat)").arg(name, count(times)));
        else
            parts.append(QStringLiteral("%1 (%2 times)").arg(name, count(times)));
    }
    if (shown >= 0 && names.size() > shown)
        parts.append(QStringLiteral("%1 others").arg(count(names.size() - shown)));
    return joinNames(parts);
}

// The obstacle's statement and its forced draws, lists cut to `shown` names and the draws to `forcedShown` (all when
// negative).
std::pair<QString, QStringList> statements(const DrawObstacle& obstacle, int shown, int forcedShown)
{
    const QString givers = listNames(obstacle.givers, obstacle.copies, false, shown);
    if (obstacle.onlyBothWays && !obstacle.smallest) {
        // Not shown to be the fewest people this holds for: say so rather than let it read as the whole story.
        return {QStringLiteral("a group of givers, %1, can only all draw if two of them draw each other, and two "
                               "people may not draw each other.")
                    .arg(givers),
                {}};
    }
    if (obstacle.onlyBothWays) {
        return {QStringLiteral("%1 can only all draw if two of them draw each other, and two people may not draw each "
                               "other.")
                    .arg(givers),
                {}};
    }
    const QString text = obstacle.allowed.isEmpty()
                             ? QStringLiteral("%1 can draw nobody left in the hat.").arg(givers)
                             : QStringLiteral("%1 can only draw %2.")
                                   .arg(givers, listNames(obstacle.allowed, obstacle.allowedCopies, true, shown));
    QStringList steps;
    for (const ForcedDraw& forced : forcedShown < 0 ? obstacle.forced : obstacle.forced.mid(0, forcedShown)) {
        steps.append(QStringLiteral("%1 must draw %2, who may then not draw %1 back.")
                         .arg(forced.giver, listNames(forced.recipients, {}, false, shown)));
    }
    if (forcedShown >= 0 && obstacle.forced.size() > forcedShown)
        steps.append(QStringLiteral("And %1 more draws are forced the same way.")
                         .arg(count(obstacle.forced.size() - forcedShown)));
    return {text, steps};
}

} // namespace

QString describeObstacle(const DrawObstacle& obstacle)
{
    const auto [text, steps] = statements(obstacle, NamesShown, ForcedShown);
    if (steps.isEmpty())
        return text;
    return text + QStringLiteral(" (") + steps.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString describeObstacleInFull(const DrawObstacle& obstacle)
{
    const auto whole = statements(obstacle, -1, -1);
    if (whole == statements(obstacle, NamesShown, ForcedShown))
        return {};
    const auto& [text, steps] = whole;
    if (steps.isEmpty())
        return text;
    return text + QStringLiteral("\n\nBecause:\n") + steps.join(QLatin1Char('\n'));
}
