/*
 * Ignoring SIGXFSZ makes an oversized write fail with EFBIG instead of ending the program.
 */
#include "FileSizeLimit.h"

#include <csignal>

void keepRunningPastFileSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
