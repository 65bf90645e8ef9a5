/*
 * Does nothing, for systems with no file size limit signal.
 */
#include "FileSizeLimit.h"

void keepRunningPastFileSizeLimit() {}
