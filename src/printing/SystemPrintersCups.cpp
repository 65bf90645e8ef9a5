// The printers of a CUPS system, used through libcups: Qt's own CUPS path neither reports a refused job nor
// withdraws a cancelled one.

#include "SystemPrinters.h"

#include "CupsPrinter.h"

#include <cups/cups.h>

namespace SystemPrinters
{

std::unique_ptr<Printer> defaultPrinter()
{
    return CupsPrinter::open(QString());
}

bool anyInstalled()
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    cupsFreeDests(count, dests);
    return count > 0;
}

std::unique_ptr<Printer> open(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    return CupsPrinter::open(name);
}

} // namespace SystemPrinters
