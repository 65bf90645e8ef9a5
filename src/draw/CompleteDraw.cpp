#include "CompleteDraw.h"

#include "ExhaustiveSearch.h"
#include "ForcedDraws.h"

#include <QLocale>
#include <QSet>

#include <optional>

namespace
{

// Narrowing a "both ways" explanation down to the people it concerns tries the exchange without each giver in turn;
// past this much work it stops and names the group found so far, which is still a true statement. The work is
// counted in the searches' own steps, never timed, so that every machine gives the same message.
constexpr std::int64_t NarrowingBudgetSteps = 4'000'000;
// A message box states this many forced draws at most.
constexpr int ForcedShown = 20;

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
        ExhaustiveSearch search(m_matching, steps);
        switch (search.run()) {
        case ExhaustiveSearch::Result::Found:
            collectMatching();
            return CompleteDraw::Status::Found;
        case ExhaustiveSearch::Result::Cancelled:
            return CompleteDraw::Status::Cancelled;
        case ExhaustiveSearch::Result::Impossible:
            break;
        }
        if (explain && !explainBothWays(search.involved(), keepGoing))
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
        const auto stillImpossible = [&](const QSet<QString>& names) -> std::optional<bool> {
            // A small trial never polls: ask between trials too, so that Cancel is heard.
            if (keepGoing && !keepGoing())
                return std::nullopt;
            QStringList givers;
            for (const QString& giver : m_givers) {
                if (names.contains(giver))
                    givers.append(giver);
            }
            CompleteDrawSearch trial(givers, m_pool, m_results, m_exclusions);
            const CompleteDraw::Status status = trial.run(nullptr, keepGoing, false);
            spent += trial.m_matching.steps();
            if (status == CompleteDraw::Status::Cancelled)
                return std::nullopt;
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
            if (spent > NarrowingBudgetSteps)
                break;
            QSet<QString> trial = keep;
            trial.remove(name);
            const std::optional<bool> impossible = stillImpossible(trial);
            if (!impossible)
                return false;
            if (*impossible)
                keep = trial;
        }
        m_obstacle = {};
        m_obstacle.onlyBothWays = true;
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

// A long list shows its first names and counts the rest. A name with copies says how many: as givers "(4 times)",
// as names in the hat "(2 in the hat)".
QString listNames(const QStringList& names, const QHash<QString, int>& copies = {}, bool inTheHat = false)
{
    constexpr int Shown = 8;
    QStringList parts;
    for (const QString& name : names.mid(0, Shown)) {
        const int times = copies.value(name, 1);
        if (times <= 1)
            parts.append(name);
        else if (inTheHat)
            parts.append(QStringLiteral("%1 (%2 in the hat)").arg(name, count(times)));
        else
            parts.append(QStringLiteral("%1 (%2 times)").arg(name, count(times)));
    }
    if (names.size() > Shown)
        parts.append(QStringLiteral("%1 others").arg(count(names.size() - Shown)));
    return joinNames(parts);
}

} // namespace

QString describeObstacle(const DrawObstacle& obstacle)
{
    if (obstacle.onlyBothWays) {
        return QStringLiteral("%1 can only all draw if two of them draw each other, and two people may not draw each "
                              "other.")
            .arg(listNames(obstacle.givers, obstacle.copies));
    }
    QString text =
        obstacle.allowed.isEmpty()
            ? QStringLiteral("%1 can draw nobody left in the hat.").arg(listNames(obstacle.givers, obstacle.copies))
            : QStringLiteral("%1 can only draw %2.")
                  .arg(listNames(obstacle.givers, obstacle.copies),
                       listNames(obstacle.allowed, obstacle.allowedCopies, true));
    if (obstacle.forced.isEmpty())
        return text;
    QStringList steps;
    for (const ForcedDraw& forced : obstacle.forced.mid(0, ForcedShown)) {
        steps.append(QStringLiteral("%1 must draw %2, who may then not draw %1 back.")
                         .arg(forced.giver, listNames(forced.recipients)));
    }
    if (obstacle.forced.size() > ForcedShown)
        steps.append(QStringLiteral("And %1 more draws are forced the same way.")
                         .arg(count(obstacle.forced.size() - ForcedShown)));
    return text + QStringLiteral(" (") + steps.join(QLatin1Char(' ')) + QLatin1Char(')');
}
