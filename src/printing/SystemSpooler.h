#pragma once

#include <QString>

// What the system's print spooler says of a document printed through Qt's native print path, where the platform
// lets us ask. On Windows the spooler takes a document as it ends (EndDoc) and hands it on to the printer later;
// Qt's print engine neither passes on a refusal nor says which job the document became, so this asks Windows
// itself. Elsewhere nothing is known. (CMake builds the one file that fits the platform.)
namespace SystemSpooler
{

struct Outcome {
    enum class Fate {
        // Handed over; whether it comes out, the system does not say (or not yet).
        Unknown,
        // The spooler says it has been printed.
        Printed,
        // Not taken, or thrown away: `reason` says why, in words for the user.
        Refused,
        // Taken, but held where it cannot come out yet (a paused or offline printer): `reason` says why.
        Held,
    };
    Fate fate = Fate::Unknown;
    QString reason;
};

// A document is about to start on this thread: what is asked afterwards is about it alone.
void documentStarting();
// After the document has ended on the printer `printer` (as the printer list names it): what the spooler says.
Outcome documentEnded(const QString& printer);

} // namespace SystemSpooler
