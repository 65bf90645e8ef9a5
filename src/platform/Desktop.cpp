/*
 * Keeps the installed Desktop in one global pointer. install swaps it and returns the old one, so
 * a test can put it back.
 */
#include "Desktop.h"

#include <QtGlobal>

namespace
{
Desktop* g_current = nullptr;
}

Desktop& Desktop::current()
{
    Q_ASSERT_X(g_current, "Desktop::current", "no Desktop installed");
    return *g_current;
}

Desktop* Desktop::install(Desktop* desktop)
{
    Desktop* previous = g_current;
    g_current = desktop;
    return previous;
}
