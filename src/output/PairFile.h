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
// " > ". Lines without one (the blank end, stray text) are passed over. Refuses text without the header.
PairFile pairsFromResultsText(const QByteArray& bytes);

// The pairs of an exclusion list: every line that holds " > ", split at the first one; a results file's header is
// passed over, so last year's results load as they are.
PairFile pairsFromListText(const QByteArray& bytes);

// The pairs as "Giver > Recipient" lines, UTF-8, each ended by CR LF.
QByteArray pairListText(const QList<ResultPair>& pairs);

// Reads a whole file for the parsers above, refusing one too large to be a list of names.
bool readPairFileBytes(const QString& path, QByteArray& bytes, QString& error);
