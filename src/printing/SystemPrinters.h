#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class Printer;

// The system's printers, each opened through the platform's own print path (CMake builds the one file that fits
// the platform). Nothing here shows anything.
namespace SystemPrinters
{

// The system's default printer, ready for a document; null when no printer is the default.
std::unique_ptr<Printer> defaultPrinter();
// Whether any printer is installed at all, the default or not.
bool anyInstalled();
// The names of the installed printers, for the user to choose from.
QStringList names();
// The printer named `name`, as the print dialog names it; null when there is no such printer.
std::unique_ptr<Printer> open(const QString& name);

} // namespace SystemPrinters
