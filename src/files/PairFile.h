#pragma once

#include "draw/Exclusions.h"
#include "draw/ResultPair.h"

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

// An exclusion list: "Giver > Recipient" lines for pairs and "Ann + Bob + Cid" lines for households, in the list's
// order. A line that will not read back the same way as plain text (a name holding " > " or " + ", or opening with a
// double quote) has every name in double quotes, a quote inside doubled: "Bob > Jr" > "Ann". Each line ends with
// CR LF, encoded as the program's other text files.
QByteArray exclusionListText(const Exclusions& exclusions);

// One entry's line of that text, without its line end: how the list shows the entry too, so that a name holding
// " > " or " + " reads as one name there as well.
QString exclusionLine(const Exclusions::Entry& entry);

// Reads what exclusionListText() writes, and older lists of "Giver > Recipient" lines only (split at the first
// " > ", as they always were). A results file's header is passed over, so last year's results load as they are;
// lines that are neither pair nor household are passed over. Repeats are dropped as Exclusions does.
Exclusions exclusionsFromListText(const QByteArray& bytes);

// Far more than any list of pairs; a larger file is refused unread.
constexpr qint64 MaxPairFileSize = 64 * 1024 * 1024;
