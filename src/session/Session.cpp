/*
 * Holds one exchange's pools, results, candidates, exclusions and details, and keeps the Qt models
 * and selections over them in step. The four list models read the session's own lists through
 * pointers, so every mutation here is wrapped in the matching begin and end insert, remove or
 * reset calls, and a change to many rows goes out as one reset that restores the selected row.
 * Multi-step edits run inside a Command, so commandStarted and commandFinished bracket them once
 * however deep they nest. Draw operations build candidate lists, exact searches or random runs
 * over the current state and write back only their final result.
 */
#include "Session.h"

#include "NameListModel.h"
#include "ResultsModel.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace
{

int selectedRow(const QItemSelectionModel* selection)
{
    const QModelIndexList rows = selection->selectedRows();
    // With several rows selected, the first one in the selection's own order wins.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void selectRow(QItemSelectionModel* selection, int row)
{
    // A negative or out-of-range row gives an invalid index and clears the selection; asking for
    // row 5 of 3 rows selects nothing.
    const QModelIndex index = row >= 0 ? selection->model()->index(row, 0) : QModelIndex();
    if (!index.isValid()) {
        selection->clear();
        return;
    }
    // ClearAndSelect makes this the only selected row, and setting it as current moves the
    // keyboard focus with it.
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

// Each selection model needs its model, so the models are built first; every object is parented to
// the session and goes with it.
Session::Session(QObject* parent)
    : QObject(parent), m_giverModel(new NameListModel(&m_givers, this)),
      m_recipientModel(new NameListModel(&m_recipients, this)), m_resultsModel(new ResultsModel(&m_results, this)),
      m_candidateModel(new NameListModel(&m_candidates, this)),
      m_giverSelection(new QItemSelectionModel(m_giverModel, this)),
      m_recipientSelection(new QItemSelectionModel(m_recipientModel, this)),
      m_resultsSelection(new QItemSelectionModel(m_resultsModel, this))
{
}

Session::~Session() = default;

Session::Command::Command(Session& session) : m_session(session)
{
    // Post-increment: only the step from 0 to 1 announces a start, so a nested command (depth 1 to
    // 2) stays silent.
    if (m_session.m_commandDepth++ == 0)
        emit m_session.commandStarted();
}

Session::Command::~Command()
{
    // Only the outermost command, taking the depth back to 0, announces the end.
    if (--m_session.m_commandDepth == 0)
        emit m_session.commandFinished();
}

QAbstractItemModel* Session::giverModel() const
{
    return m_giverModel;
}

QAbstractItemModel* Session::recipientModel() const
{
    return m_recipientModel;
}

QAbstractItemModel* Session::resultsModel() const
{
    return m_resultsModel;
}

QAbstractItemModel* Session::candidateModel() const
{
    return m_candidateModel;
}

int Session::selectedGiver() const
{
    return selectedRow(m_giverSelection);
}

int Session::selectedRecipient() const
{
    return selectedRow(m_recipientSelection);
}

int Session::selectedResult() const
{
    return selectedRow(m_resultsSelection);
}

void Session::selectGiver(int index)
{
    selectRow(m_giverSelection, index);
}

void Session::selectRecipient(int index)
{
    selectRow(m_recipientSelection, index);
}

void Session::selectResult(int index)
{
    selectRow(m_resultsSelection, index);
}

void Session::enterName(const QString& name)
{
    appendToPools({name});
}

void Session::enterNames(const QStringList& names)
{
    appendToPools(names);
}

// A change to many rows reaches the views, and through them assistive technology, as one reset: inserted rows
// would send a listening screen reader an event for each, and 32,767 of them keep the window busy for a minute. A
// reset empties the selection, so the selected row is selected again afterwards.
template <typename Model, typename Change> void Session::resetKeepingSelection(Model* model, Change change)
{
    QItemSelectionModel* selection = selectionOf(model);
    // The candidate model has no selection, so -1 is used and nothing is restored.
    const int selected = selection != nullptr ? selectedRow(selection) : -1;
    model->beginResetModel();
    // The reset empties the selection; the row read before it is selected again, and if it no
    // longer exists selectRow clears instead.
    change();
    model->endResetModel();
    if (selected >= 0)
        selectRow(selection, selected);
}

QItemSelectionModel* Session::selectionOf(const QAbstractItemModel* model) const
{
    if (model == m_giverModel)
        return m_giverSelection;
    if (model == m_recipientModel)
        return m_recipientSelection;
    if (model == m_resultsModel)
        return m_resultsSelection;
    // Reached only by the candidate model, which no view selects in.
    return nullptr;
}

void Session::appendNames(NameListModel* model, QStringList& list, const QStringList& names)
{
    if (names.isEmpty())
        return;
    // One name is sent as a single inserted row; more go out as a reset.
    if (names.size() > 1) {
        resetKeepingSelection(model, [&] { list.append(names); });
        return;
    }
    // The new row sits at the old size: appending to a list of 4 inserts row 4.
    const int first = int(list.size());
    model->beginInsertRows({}, first, first);
    list.append(names);
    model->endInsertRows();
}

void Session::appendPairs(QList<ResultPair> pairs)
{
    if (pairs.isEmpty())
        return;
    // Runs only inside the notifications below; the size test there still sees the pairs, since
    // they are moved only when this runs.
    const auto append = [&] {
        if (m_results.isEmpty())
            m_results = std::move(pairs);
        else
            m_results.append(std::move(pairs));
    };
    if (pairs.size() > 1) {
        resetKeepingSelection(m_resultsModel, append);
        return;
    }
    const int row = int(m_results.size());
    m_resultsModel->beginInsertRows({}, row, row);
    append();
    m_resultsModel->endInsertRows();
}

void Session::replaceNames(NameListModel* model, QStringList& list, QStringList names)
{
    // Always a reset, even between two empty lists, and the selection is not restored, so it ends
    // up empty.
    model->beginResetModel();
    list = std::move(names);
    model->endResetModel();
}

void Session::appendToPools(const QStringList& names)
{
    // Both pools get the same names in the same order.
    appendNames(m_giverModel, m_givers, names);
    appendNames(m_recipientModel, m_recipients, names);
}

void Session::emptyPools()
{
    replaceNames(m_giverModel, m_givers, {});
    replaceNames(m_recipientModel, m_recipients, {});
}

void Session::replaceExchange(QStringList givers, QStringList recipients, QList<ResultPair> results)
{
    // One command spans all four resets, so an outside keeper of the exchange waits for the whole
    // replacement.
    const Command command(*this);
    replaceNames(m_giverModel, m_givers, std::move(givers));
    replaceNames(m_recipientModel, m_recipients, std::move(recipients));
    m_resultsModel->beginResetModel();
    m_results = std::move(results);
    m_resultsModel->endResetModel();
    // The candidates belonged to the old exchange, so they are emptied too.
    setCandidates({});
}

void Session::recordPair(const QString& giver, const QString& recipient)
{
    appendPairs({{giver, recipient}});
}

void Session::removeDrawnRecipient(const QString& name)
{
    // Only the first equal entry goes; other copies of the name stay.
    const int index = int(m_recipients.indexOf(name));
    if (index >= 0)
        removeRecipientAt(index);
}

void Session::removeSelectedGiver()
{
    const int index = selectedGiver();
    if (index < 0)
        return;
    removeGiverAt(index);
    // Selects the first giver, not the one after the removed row.
    if (!m_givers.isEmpty())
        selectGiver(0);
}

void Session::removeGiverAt(int index)
{
    // `index` must be a row of the pool; the callers pass a selected or found row.
    m_giverModel->beginRemoveRows({}, index, index);
    m_givers.removeAt(index);
    m_giverModel->endRemoveRows();
}

void Session::removeRecipientAt(int index)
{
    m_recipientModel->beginRemoveRows({}, index, index);
    m_recipients.removeAt(index);
    m_recipientModel->endRemoveRows();
}

void Session::returnPair(int index)
{
    // An index outside the results does nothing and starts no command.
    if (index < 0 || index >= m_results.size())
        return;
    const Command command(*this);
    // A copy, since the row it came from is removed below.
    const ResultPair pair = m_results.at(index);
    // Pair (Ann, Bob) puts Ann at the end of the givers and Bob at the end of the recipients, each
    // as one inserted row, before the pair leaves the results.
    appendNames(m_giverModel, m_givers, {pair.giver});
    appendNames(m_recipientModel, m_recipients, {pair.recipient});
    m_resultsModel->beginRemoveRows({}, index, index);
    m_results.removeAt(index);
    m_resultsModel->endRemoveRows();
}

int Session::findPairByGiver(const QString& name) const
{
    // Linear scan; with duplicate givers the earliest pair wins.
    for (int i = 0; i < m_results.size(); ++i) {
        if (m_results.at(i).giver == name)
            return i;
    }
    return -1;
}

int Session::findPairByRecipient(const QString& name) const
{
    for (int i = 0; i < m_results.size(); ++i) {
        if (m_results.at(i).recipient == name)
            return i;
    }
    return -1;
}

void Session::emptyResults()
{
    m_resultsModel->beginResetModel();
    m_results.clear();
    m_resultsModel->endResetModel();
}

void Session::returnAllPairs()
{
    if (m_results.isEmpty())
        return;
    const Command command(*this);
    QStringList givers;
    QStringList recipients;
    givers.reserve(m_results.size());
    recipients.reserve(m_results.size());
    // std::as_const keeps the loop from asking a shared list for a writable copy.
    for (const ResultPair& pair : std::as_const(m_results)) {
        givers.append(pair.giver);
        recipients.append(pair.recipient);
    }
    // With more than one pair each pool hears of the batch as one reset; a single pair arrives as
    // one inserted row.
    appendNames(m_giverModel, m_givers, givers);
    appendNames(m_recipientModel, m_recipients, recipients);
    emptyResults();
}

Session::PoolRoles Session::rolesOf(Pool pool)
{
    // A name still in the giver pool has not drawn, so in the results it can only be a recipient,
    // column 1; a recipient-pool name can only be a giver, column 0.
    if (pool == Pool::Giver)
        return {m_givers, m_giverModel, m_recipients, m_recipientModel, 1};
    return {m_recipients, m_recipientModel, m_givers, m_giverModel, 0};
}

int Session::findPairIn(int column, const QString& name) const
{
    return column == 0 ? findPairByGiver(name) : findPairByRecipient(name);
}

void Session::removeNameAt(NameListModel* model, QStringList& list, int index)
{
    model->beginRemoveRows({}, index, index);
    list.removeAt(index);
    model->endRemoveRows();
}

void Session::removeResultAt(int index)
{
    m_resultsModel->beginRemoveRows({}, index, index);
    m_results.removeAt(index);
    m_resultsModel->endRemoveRows();
}

bool Session::renameInPool(Pool pool, int index, const std::function<QString(const QString& oldName)>& askNewName)
{
    // The command is taken before the bounds check, so even a rejected index emits commandStarted
    // and commandFinished.
    const Command command(*this);
    const PoolRoles roles = rolesOf(pool);
    if (index < 0 || index >= roles.own.size())
        return false;
    const QString oldName = roles.own.at(index);
    // Both lookups happen before askNewName runs; since that callback must not change the session,
    // the two positions stay valid afterwards.
    const int pair = findPairIn(roles.column, oldName);
    const int other = int(roles.other.indexOf(oldName));

    const QString newName = askNewName(oldName);
    // An empty answer leaves every list and model untouched.
    if (newName.isEmpty())
        return false;

    // Rewrites one row in place and signals that single cell; no row moves.
    const auto store = [&newName](NameListModel* model, QStringList& list, int row) {
        list[row] = newName;
        const QModelIndex changed = model->index(row, 0);
        emit model->dataChanged(changed, changed);
    };
    store(roles.ownModel, roles.own, index);
    if (other >= 0)
        store(roles.otherModel, roles.other, other);
    if (pair >= 0) {
        ResultPair& entry = m_results[pair];
        (roles.column == 0 ? entry.giver : entry.recipient) = newName;
        const QModelIndex changed = m_resultsModel->index(pair, roles.column);
        emit m_resultsModel->dataChanged(changed, changed);
    }
    // Correcting a misspelt name must not quietly drop who that person may not draw: once the old spelling stands
    // nowhere in the exchange, the exclusions follow the new one. While another copy still stands, they are about
    // that copy and stay.
    if (newName != oldName && !m_exclusions.isEmpty() && !standsAnywhere(oldName))
        setExclusions(m_exclusions.renamed(oldName, newName));
    // The same holds for the address and wishes entered for the person.
    if (newName != oldName && !m_details.isEmpty() && !standsAnywhere(oldName))
        setDetails(m_details.renamed(oldName, newName));
    // True even when the new name equals the old; the same text was stored and the cells were
    // still signalled.
    return true;
}

bool Session::standsAnywhere(const QString& name) const
{
    // The pools are checked first; the results are scanned only when neither pool holds the name.
    if (m_givers.contains(name) || m_recipients.contains(name))
        return true;
    return std::any_of(m_results.cbegin(), m_results.cend(),
                       [&name](const ResultPair& pair) { return pair.giver == name || pair.recipient == name; });
}

void Session::deleteFromPool(Pool pool, int index, const std::function<void(const ResultPair& pair)>& partnerReturns)
{
    const Command command(*this);
    const PoolRoles roles = rolesOf(pool);
    if (index < 0 || index >= roles.own.size())
        return;
    // A copy, since the row is removed next.
    const QString name = roles.own.at(index);
    const int pair = findPairIn(roles.column, name);
    const int other = int(roles.other.indexOf(name));

    // The own pool loses the row first, then the first equal name of the other pool.
    removeNameAt(roles.ownModel, roles.own, index);
    if (other >= 0)
        removeNameAt(roles.otherModel, roles.other, other);
    if (pair < 0)
        return;

    // Copied before the pair is removed, so the callback and the partner lookup see it whole.
    const ResultPair found = m_results.at(pair);
    if (partnerReturns)
        partnerReturns(found);
    // Deleting giver-pool Ann with pair (Zoe, Ann) sends Zoe back to the giver pool to draw again;
    // deleting recipient-pool Bob with pair (Bob, Cal) sends Cal back to the recipient pool.
    appendNames(roles.ownModel, roles.own, {roles.column == 0 ? found.recipient : found.giver});
    // appendNames touches only the pools, so `pair` still points at the same result row.
    removeResultAt(pair);
}

void Session::setCandidates(QStringList candidates)
{
    replaceNames(m_candidateModel, m_candidates, std::move(candidates));
}

void Session::setDetails(const ParticipantDetails& details)
{
    // An equal value emits nothing, so listeners react only to real changes.
    if (details == m_details)
        return;
    m_details = details;
    emit detailsChanged();
}

void Session::setExclusions(const Exclusions& exclusions)
{
    if (exclusions == m_exclusions)
        return;
    m_exclusions = exclusions;
    emit exclusionsChanged();
}

std::optional<QString> Session::chooseForSelectedGiver(const RandomSource& random)
{
    const int giverIndex = selectedGiver();
    if (giverIndex < 0)
        return std::nullopt;
    // The candidate list is replaced even when it comes out empty, so its view shows that the
    // giver had no choice.
    setCandidates(candidatesFor(m_givers.at(giverIndex), m_recipients, m_results, &m_exclusions));
    if (m_candidates.isEmpty())
        return std::nullopt;
    // One value of random is turned by drawIndex into a position among the candidates.
    return m_candidates.at(drawIndex(random(), int(m_candidates.size())));
}

void Session::commitDraw(const QString& recipient)
{
    const int giverIndex = selectedGiver();
    if (giverIndex < 0)
        return;
    const Command command(*this);
    // The giver's name is read before anything is removed; then the first equal recipient leaves
    // the pool and the giver's removal selects the first giver left.
    recordPair(m_givers.at(giverIndex), recipient);
    removeDrawnRecipient(recipient);
    removeSelectedGiver();
}

std::optional<QString> Session::drawForSelectedGiver(const RandomSource& random)
{
    const std::optional<QString> recipient = chooseForSelectedGiver(random);
    // Nothing is committed when no candidate exists, though the candidate list has already been
    // replaced.
    if (recipient)
        commitDraw(*recipient);
    return recipient;
}

bool Session::completeDrawExists(int giverIndex, const QString& recipient) const
{
    // No keepGoing is passed, so the answer is Found or not Found.
    return checkCompleteDraw(giverIndex, recipient, {}) == CompleteDraw::Status::Found;
}

CompleteDraw::Status Session::checkCompleteDraw(int giverIndex, const QString& recipient,
                                                const KeepGoing& keepGoing) const
{
    // Only yes or no is wanted here, so the search does not work out why not.
    if (giverIndex < 0)
        return CompleteDraw(m_givers, m_recipients, m_results, m_exclusions).exists(keepGoing);
    // Works on copies: the trial draw is applied to them and the session stays untouched. Giver 2
    // drawing "Bo" drops row 2 from the givers, the first "Bo" from the pool, and adds the pair.
    QStringList givers = m_givers;
    QStringList pool = m_recipients;
    QList<ResultPair> results = m_results;
    results.append({givers.at(giverIndex), recipient});
    givers.removeAt(giverIndex);
    // `recipient` must stand in the recipient pool.
    pool.removeAt(pool.indexOf(recipient));
    return CompleteDraw(givers, pool, results, m_exclusions).exists(keepGoing);
}

namespace
{

// Random runs stand for the classic draw; a household of hundreds would make their exclusion lists long, and the
// exact search handles it as a whole instead.
bool randomRunsFit(const Exclusions& exclusions)
{
    for (const Exclusions::Entry& entry : exclusions.entries()) {
        if (entry.household && entry.names.size() > 64)
            return false;
    }
    return true;
}

void explain(AutoPickOutcome& outcome, const DrawObstacle& obstacle)
{
    outcome.completed = false;
    outcome.obstacleGivers = obstacle.givers;
    outcome.obstacle = describeObstacle(obstacle);
    outcome.obstacleInFull = describeObstacleInFull(obstacle);
    // A giver already recorded by a failed run is kept unless it is empty or the obstacle names
    // exactly one giver, which then replaces it.
    if (!obstacle.givers.isEmpty() && (outcome.strandedGiver.isEmpty() || obstacle.givers.size() == 1))
        outcome.strandedGiver = obstacle.givers.first();
    // True only for a single named giver with no allowed or forced recipients and onlyBothWays
    // unset.
    outcome.strandedAlone = obstacle.givers.size() == 1 && obstacle.allowed.isEmpty() && obstacle.forced.isEmpty() &&
                            !obstacle.onlyBothWays;
}

} // namespace

AutoPickOutcome Session::autoPickAll(const RandomSource& random, int attempts, const KeepGoing& keepGoing)
{
    // With no giver left there is nothing to draw, so no command is started and a default outcome
    // is returned.
    if (m_givers.isEmpty())
        return {};
    const Command command(*this);
    AutoPickOutcome outcome;
    // Marks the outcome as stopped by the caller and returns a copy, leaving the session
    // unchanged.
    const auto cancelled = [&outcome] {
        outcome.completed = false;
        outcome.cancelled = true;
        return outcome;
    };
    QList<ResultPair> newPairs;
    QStringList pool;
    bool drawn = false;
    std::unique_ptr<CompleteDraw> exact;
    // The exact search is built at most once, on first need; nothing changes before the commit, so
    // later calls reuse it.
    const auto search = [&]() -> CompleteDraw& {
        if (!exact)
            exact = std::make_unique<CompleteDraw>(m_givers, m_recipients, m_results, m_exclusions);
        return *exact;
    };
    if (randomRunsFit(m_exclusions)) {
        AutoPickRuns runs(m_givers, m_recipients, m_results, &m_exclusions);
        for (int attempt = 0; attempt < attempts && !drawn; ++attempt) {
            if (keepGoing && !keepGoing())
                return cancelled();
            // A failed run may have left part of its pairs behind.
            newPairs.clear();
            if (runs.run(random, newPairs, outcome.strandedGiver, {.stopWhenBoundToFail = true})) {
                pool = runs.remainingPool();
                drawn = true;
            } else if (attempt == 0) {
                // Settle at once whether fresh runs can ever succeed.
                const CompleteDraw::Status status = search().decide(keepGoing);
                // A Found status only says a complete draw exists, so the loop goes on with the
                // remaining attempts.
                if (status == CompleteDraw::Status::Cancelled)
                    return cancelled();
                if (status == CompleteDraw::Status::Impossible) {
                    explain(outcome, search().obstacle());
                    return outcome;
                }
            }
        }
    }
    // Reached when the random runs were skipped or every attempt dead-ended; the search then draws
    // one complete draw itself.
    if (!drawn) {
        switch (search().solve(random, keepGoing)) {
        case CompleteDraw::Status::Cancelled:
            return cancelled();
        case CompleteDraw::Status::Impossible:
            explain(outcome, search().obstacle());
            return outcome;
        case CompleteDraw::Status::Found:
            newPairs = search().newPairs();
            pool = search().remainingPool();
            break;
        }
    }

    // Commit the whole run at once: the views hear of it once, not once per draw.
    replaceNames(m_giverModel, m_givers, {});
    // Every giver now has a pair, so the giver pool empties and the recipient pool keeps only the
    // names left undrawn.
    replaceNames(m_recipientModel, m_recipients, std::move(pool));
    // Several pairs reach the results view as one reset.
    appendPairs(std::move(newPairs));
    setCandidates({});
    // A fresh outcome: a stranded giver noted by earlier failed runs does not reach the caller.
    return {};
}
