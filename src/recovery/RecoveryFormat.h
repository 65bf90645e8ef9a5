#pragma once

#include "draw/Exclusions.h"
#include "draw/ResultPair.h"
#include "session/ParticipantDetails.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Everything the recovery file keeps of an exchange in progress, enough to carry on exactly where it stopped.
struct RecoveryState {
    QStringList givers;
    QStringList recipients;
    QList<ResultPair> results;
    // Selected rows, -1 for none.
    int selectedGiver = -1;
    int selectedRecipient = -1;
    int selectedResult = -1;
    Exclusions exclusions;
    ParticipantDetails details;
    bool resultsSaved = false;

    // An exchange with no names in it needs no keeping.
    bool hasNames() const { return !givers.isEmpty() || !recipients.isEmpty() || !results.isEmpty(); }

    friend bool operator==(const RecoveryState&, const RecoveryState&) = default;
};

struct RecoveryReading {
    enum class Refusal {
        None,
        // Not a whole, undamaged recovery file.
        Damaged,
        // A well-formed file of a later layout: a later version of the program can read it.
        Newer,
        // Read whole, but not an exchange the session could have held (see recoveryStateMakesSense()).
        Senseless,
    };
    std::optional<RecoveryState> state;
    // Why the bytes could not be read, in a sentence, when there is no state.
    QString error;
    Refusal refusal = Refusal::None;
};

// The file's layout version; a reader refuses a file of a later one rather than guess at it. An exchange without
// participants' details is still written in the first layout, which every earlier version reads; one with details
// needs the second.
constexpr int RecoveryFormatVersion = 2;

// Far more than the largest exchange the pools can hold with names of any sensible length; larger is refused unread.
constexpr qint64 MaxRecoveryFileSize = 256 * 1024 * 1024;

// The recovery file's bytes for `state`. Names of any characters and any length read back exactly. The exclusions
// travel as an exclusion list in the program's pair-file text, so that format's rules apply to them.
QByteArray recoveryText(const RecoveryState& state);

// The state held by `bytes`, or an error when they are not a whole, undamaged recovery file of a version this
// program knows, or hold an exchange that makes no sense. Any bytes are safe to give it.
RecoveryReading readRecoveryText(QByteArrayView bytes);

// Empty when `state` is an exchange the session's commands could have left; otherwise why not, in a sentence. The
// session keeps the pools the same size, nobody drawing themself and no two people drawing each other, but only
// while no name stands twice on one side (in the giver pool and the results' giver column, or in the recipient pool
// and the recipient column): a repeated name, which adding names to the pools or renaming one can make, lets a
// delete or a rename move the lists apart by the rules, so such an exchange is taken as it is.
QString recoveryStateSense(const RecoveryState& state);
