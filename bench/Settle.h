#pragma once

#include <QCoreApplication>
#include <QEventLoop>

// Runs the event loop until what a command left for later is done too: the views lay out their rows on a zero
// timer, and with assistive technology listening the accessibility bridge does its share then. A user waits for
// all of it, so a benchmark of a command counts it.
inline void settle()
{
    for (int round = 0; round < 4; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
}
