#pragma once

#include "session/ResultPair.h"

#include <QByteArray>
#include <QList>
#include <QString>

// "Giver > Recipient" lines: the pairs of a results file, and the program's exclusion lists.
struct PairFile {
    bool ok = false;
    QList<ResultPair> pairs;
    // Why the text could not be read, in a sentence, when not ok.
    QString error;
};

// The pairs of a results file the program wrote: the lines after its five-line header, each split at its first
// " > ". Lines without one (the blank end, stray text) are passed over. Refuses text without the header. Any line
// ends, the program's encodings (see TextEncoding.h).
PairFile pairsFromResultsText(const QByteArray& bytes);

// The pairs of an exclusion list: every line that holds " > ", split at the first one; a results file's header is
// passed over, so last year's results load as they are.
PairFile pairsFromListText(const QByteArray& bytes);

// The pairs as "Giver > Recipient" lines, each ended by CR LF, encoded as the program's other text files.
QByteArray pairListText(const QList<ResultPair>& pairs);

// Far more than any list of pairs; a larger file is refused unread.
constexpr qint64 MaxPairFileSize = 64 * 1024 * 1024;
