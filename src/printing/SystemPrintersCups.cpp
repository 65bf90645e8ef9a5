// The printers of a CUPS system, used through libcups: Qt's own CUPS path neither reports a refused job nor
// withdraws a cancelled one, and waits for a server that hangs on the window's thread.

#include "SystemPrinters.h"

#include "CupsPrinter.h"
#include "CupsServer.h"

namespace SystemPrinters
{

std::unique_ptr<Printer> defaultPrinter()
{
    return CupsPrinter::open(QString());
}

bool anyInstalled()
{
    return !names().isEmpty();
}

QStringList names()
{
    return CupsServer::list().names;
}

std::unique_ptr<Printer> open(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    return CupsPrinter::open(name);
}

} // namespace SystemPrinters
