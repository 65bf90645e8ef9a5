/*
 * Merges a parsed spreadsheet into a copy of the participant details: each row's name is added if
 * new, its non-empty cells overwrite that name's details, and repeated names are counted. If the
 * added names would overfill the pools, the result is discarded and only a refusal is returned.
 */
#include "ParticipantImport.h"

#include "session/Session.h"

#include <QSet>

ParticipantImport importParticipants(const QStringList& names, qsizetype poolSize, const ParticipantDetails& details,
                                     const ParticipantCsvReading& reading)
{
    ParticipantImport result;
    result.details = details;
    QSet<QString> known(names.cbegin(), names.cend());
    QSet<QString> read;
    read.reserve(reading.rows.size());
    for (const ParticipantRow& row : reading.rows) {
        // A repeated row still updates the details below, so its later cells win.
        if (read.contains(row.name))
            ++result.repeatedRows;
        else
            read.insert(row.name);
        if (!known.contains(row.name)) {
            known.insert(row.name);
            result.added.append(row.name);
        }
        ParticipantDetails::Detail detail = result.details.of(row.name);
        if (reading.hasEmail && !row.email.isEmpty())
            detail.email = row.email;
        if (reading.hasWishes && !row.wishes.isEmpty())
            detail.wishes = row.wishes;
        result.details.set(row.name, detail);
    }
    if (poolSize + result.added.size() > Session::MaxNames) {
        const QString refusal =
            QStringLiteral("The giver and recipient pools can hold at most %1 names, and the %2 new names in the "
                           "file would take them past that. Nothing has been changed.")
                .arg(Session::MaxNames)
                .arg(result.added.size());
        // Cleared, so a refused import carries neither added names nor changed details.
        result = {};
        result.refusal = refusal;
    }
    return result;
}
