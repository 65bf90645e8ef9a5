#pragma once

#include "draw/CompleteDraw.h"
#include "draw/Draw.h"
#include "draw/Exclusions.h"
#include "draw/ResultPair.h"
#include "session/ParticipantDetails.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class NameListModel;
class ResultsModel;
class QAbstractItemModel;
class QItemSelectionModel;

// The state of one gift exchange: who still has to draw (the giver pool), who can still be drawn (the recipient
// pool) and who drew whom (the results), plus the candidate list the last single draw chose from.
//
// Names are never trimmed or case-folded; two names are the same exactly when their texts are equal. The pools may
// hold a name twice; where a rule looks a name up, the first match wins.
//
// Positions are 0-based throughout, results included. Selections live in selection models that the views share,
// so a rule such as "select the first giver after a draw" is part of the data and testable without a window.
class Session : public QObject
{
    Q_OBJECT
public:
    // Pool positions and counts are 16-bit in the exchange's file formats and dialogs.
    static constexpr int MaxNames = 32767;
    // The longest name, in characters, that a box takes or a name list may hold: a name beyond it is no name, and
    // would only hold the window for minutes wherever it is shown or drawn.
    static constexpr int MaxNameLength = 32767;

    enum class Pool { Giver, Recipient };

    explicit Session(QObject* parent = nullptr);
    ~Session() override;

    // Marks a command under way for as long as it lives. A command may call back into the window in the middle
    // (a message with an event loop of its own), when the lists hold half of it; whoever keeps the exchange
    // elsewhere waits for commandFinished() before taking it. Commands nest: only the outermost one is told.
    class Command
    {
    public:
        explicit Command(Session& session);
        ~Command();
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;

    private:
        Session& m_session;
    };
    bool commandUnderWay() const { return m_commandDepth > 0; }

    const QStringList& givers() const { return m_givers; }
    const QStringList& recipients() const { return m_recipients; }
    const QList<ResultPair>& results() const { return m_results; }
    // Who must never draw whom; empty unless the organiser set some.
    const Exclusions& exclusions() const { return m_exclusions; }
    void setExclusions(const Exclusions& exclusions);
    // Each participant's e-mail address and wishes; empty unless the organiser entered some.
    const ParticipantDetails& details() const { return m_details; }
    void setDetails(const ParticipantDetails& details);
    // Scratch list of the recipients the most recent single draw could pick from.
    const QStringList& candidates() const { return m_candidates; }

    QAbstractItemModel* giverModel() const;
    QAbstractItemModel* recipientModel() const;
    QAbstractItemModel* resultsModel() const;
    QAbstractItemModel* candidateModel() const;
    QItemSelectionModel* giverSelection() const { return m_giverSelection; }
    QItemSelectionModel* recipientSelection() const { return m_recipientSelection; }
    QItemSelectionModel* resultsSelection() const { return m_resultsSelection; }

    // -1 when nothing is selected.
    int selectedGiver() const;
    int selectedRecipient() const;
    int selectedResult() const;
    void selectGiver(int index);
    void selectRecipient(int index);
    void selectResult(int index);

    // Appends the name at the end of both pools.
    void enterName(const QString& name);
    // The same for a whole list, with one notification per pool.
    void enterNames(const QStringList& names);
    void emptyPools();
    // Replaces the pools and the results all at once, each view hearing of it once: an exchange brought back whole.
    // Leaves the selections empty and the exclusions as they are.
    void replaceExchange(QStringList givers, QStringList recipients, QList<ResultPair> results);
    void recordPair(const QString& giver, const QString& recipient);
    // Removes the first recipient-pool entry equal to `name`; nothing when there is none.
    void removeDrawnRecipient(const QString& name);
    // Removes the selected giver and, if any giver is left, selects the first one.
    void removeSelectedGiver();
    // Puts the pair at `index` back at the end of the pools and removes it from the results.
    void returnPair(int index);
    // First results entry whose giver (recipient) equals `name`, or -1.
    int findPairByGiver(const QString& name) const;
    int findPairByRecipient(const QString& name) const;
    void emptyResults();
    // Puts every pair back at the end of the pools, in results order, and empties the results; each view hears of
    // it once.
    void returnAllPairs();

    // Edits and deletes carry a name into the other pool and the results. A name still in the giver pool has not
    // drawn yet, so in the results it can only stand as somebody's recipient; a name still in the recipient pool
    // can only stand as a giver. Only the first equal name of the other pool and the first such pair are touched.

    // Renames the name at `index` of `pool`. The other pool and the results are searched for the old name before
    // `askNewName` is called with it; an empty answer changes nothing. The new name is stored exactly as given.
    // Returns whether it was stored. `askNewName` must not change the session.
    bool renameInPool(Pool pool, int index, const std::function<QString(const QString& oldName)>& askNewName);
    // Removes the name at `index` of `pool` and the first equal name of the other pool. When a pair holds the name,
    // `partnerReturns` is called with it after the pools have lost the name; then the pair's other name goes back to
    // the end of `pool` and the pair leaves the results. `partnerReturns` must not change the session.
    void deleteFromPool(Pool pool, int index, const std::function<void(const ResultPair& pair)>& partnerReturns);

    // One draw for the selected giver. Returns the drawn recipient, or nothing when the giver has no candidate, in
    // which case the pools and results are left exactly as they were.
    std::optional<QString> drawForSelectedGiver(const RandomSource& random);
    // The first half of that draw: fills the candidate list and chooses the recipient, changing nothing else.
    std::optional<QString> chooseForSelectedGiver(const RandomSource& random);
    // The second half: records the selected giver's pair with `recipient` and takes both out of their pools.
    void commitDraw(const QString& recipient);
    // Whether every giver left can still be given a recipient under the whole rule; `giverIndex`/`recipient`, when
    // given, ask the same for after that draw.
    bool completeDrawExists(int giverIndex = -1, const QString& recipient = {}) const;
    // The same, asking `keepGoing` now and then: Cancelled when it said no.
    CompleteDraw::Status checkCompleteDraw(int giverIndex, const QString& recipient, const KeepGoing& keepGoing) const;

    // Draws for every giver, always the first one left, until the giver pool is empty. Either every giver gets a
    // recipient or nothing changes: a run that strands a giver is thrown away and tried again with fresh draws, up to
    // `attempts` runs in all. After the first dead end an exact search decides whether any complete draw exists:
    // if none does, the outcome says why at once; if the runs all dead-end, the search draws one. `keepGoing` is
    // asked now and then; when it returns false, nothing changes and the outcome says so.
    AutoPickOutcome autoPickAll(const RandomSource& random, int attempts = DefaultAutoPickAttempts,
                                const KeepGoing& keepGoing = {});

    static constexpr int DefaultAutoPickAttempts = 64;

signals:
    void exclusionsChanged();
    void detailsChanged();
    void commandStarted();
    void commandFinished();

private:
    // Whether the name stands in either pool or in either column of the results.
    bool standsAnywhere(const QString& name) const;
    void appendNames(NameListModel* model, QStringList& list, const QStringList& names);
    static void replaceNames(NameListModel* model, QStringList& list, QStringList names);
    void appendPairs(QList<ResultPair> pairs);
    // Runs `change`, which changes many rows of `model`, and tells the views of it as one reset.
    template <typename Model, typename Change> void resetKeepingSelection(Model* model, Change change);
    QItemSelectionModel* selectionOf(const QAbstractItemModel* model) const;
    void appendToPools(const QStringList& names);
    void removeGiverAt(int index);
    void removeRecipientAt(int index);
    static void removeNameAt(NameListModel* model, QStringList& list, int index);
    void removeResultAt(int index);
    // The lists a pool command works on, seen from `pool`.
    struct PoolRoles {
        QStringList& own;
        NameListModel* ownModel;
        QStringList& other;
        NameListModel* otherModel;
        // The results column where a name of this pool can stand: 0 giver, 1 recipient.
        int column;
    };
    PoolRoles rolesOf(Pool pool);
    int findPairIn(int column, const QString& name) const;
    void setCandidates(QStringList candidates);

    QStringList m_givers;
    QStringList m_recipients;
    QList<ResultPair> m_results;
    QStringList m_candidates;
    Exclusions m_exclusions;
    ParticipantDetails m_details;
    int m_commandDepth = 0;

    NameListModel* m_giverModel;
    NameListModel* m_recipientModel;
    ResultsModel* m_resultsModel;
    NameListModel* m_candidateModel;
    QItemSelectionModel* m_giverSelection;
    QItemSelectionModel* m_recipientSelection;
    QItemSelectionModel* m_resultsSelection;
};
