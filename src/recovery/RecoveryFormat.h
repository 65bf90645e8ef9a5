#pragma once

#include "draw/Exclusions.h"
#include "draw/ResultPair.h"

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
    bool resultsSaved = false;

    // An exchange with no names in it needs no keeping.
    bool hasNames() const { return !givers.isEmpty() || !recipients.isEmpty() || !results.isEmpty(); }

    friend bool operator==(const RecoveryState&, const RecoveryState&) = default;
};

struct RecoveryReading {
    std::optional<RecoveryState> state;
    // Why the bytes could not be read, in a sentence, when there is no state.
    QString error;
};

// The file's layout version; a reader refuses a file of a later one rather than guess at it.
constexpr int RecoveryFormatVersion = 1;

// Far more than the largest exchange the pools can hold with names of any sensible length; larger is refused unread.
constexpr qint64 MaxRecoveryFileSize = 256 * 1024 * 1024;

// The recovery file's bytes for `state`. Names of any characters and any length read back exactly. The exclusions
// travel as an exclusion list in the program's pair-file text, so that format's rules apply to them.
QByteArray recoveryText(const RecoveryState& state);

// The state held by `bytes`, or an error when they are not a whole, undamaged recovery file of a version this
// program knows. Any bytes are safe to give it.
RecoveryReading readRecoveryText(QByteArrayView bytes);
