// The printers of a system whose print path Qt drives natively (Windows and others without CUPS).

#include "SystemPrinters.h"

#include "PaintPrinter.h"

#include <QPrinterInfo>

namespace SystemPrinters
{

std::unique_ptr<Printer> defaultPrinter()
{
    return PaintPrinter::systemDefault();
}

bool anyInstalled()
{
    return !names().isEmpty();
}

QStringList names()
{
    return QPrinterInfo::availablePrinterNames();
}

std::unique_ptr<Printer> open(const QString& name)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return nullptr;
    return PaintPrinter::printerQueue(info);
}

} // namespace SystemPrinters
