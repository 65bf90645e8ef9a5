// A system whose spooler is not asked: a document handed over has an unknown fate.

#include "SystemSpooler.h"

namespace SystemSpooler
{

void documentStarting() {}

Outcome documentEnded(const QString&)
{
    return {};
}

} // namespace SystemSpooler
