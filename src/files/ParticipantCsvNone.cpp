// A build without the CSV library: spreadsheet files can be written but not read.

#include "ParticipantCsv.h"

bool participantCsvReadable()
{
    return false;
}

ParticipantCsvReading readParticipantCsv(QByteArrayView, int, int)
{
    ParticipantCsvReading reading;
    reading.refusal = QStringLiteral("This build of Tinselpick cannot read spreadsheet files.");
    return reading;
}
