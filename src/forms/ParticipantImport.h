#pragma once

#include "files/ParticipantCsv.h"
#include "session/ParticipantDetails.h"

#include <QStringList>

// What a spreadsheet file read whole does to the participants: names not in the exchange yet are added (each once,
// as Add Names adds them), and each row's address and wishes fill in that name's details. An empty cell, or a column
// the file lacks, leaves a detail as it was; where a name has several rows, the later cells win.
struct ParticipantImport {
    QStringList added;
    ParticipantDetails details;
    // Rows that repeated a name already read from the file.
    int repeatedRows = 0;
    // Why nothing changes, in a sentence; empty when the import can go ahead.
    QString refusal;
};

// `names` are the names in the exchange (and any the organiser is adding already), `poolSize` the fuller pool's
// size now, so that the names added keep the pools within their limit.
ParticipantImport importParticipants(const QStringList& names, qsizetype poolSize, const ParticipantDetails& details,
                                     const ParticipantCsvReading& reading);
