/*
 * Opens a link through a fresh XdgLinkLauncher; the owner window is not used.
 */
#include "SystemShell.h"

#include "LinkLauncher.h"

namespace SystemShell
{

int open(QWidget*, const QString& target)
{
    XdgLinkLauncher launcher;
    return launcher.open(target);
}

} // namespace SystemShell
