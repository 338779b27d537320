/*
 * Measures time from a clock started by the first call, so only differences between readings
 * matter.
 */
#include "SpellbookServices.h"

#include <QElapsedTimer>

std::chrono::milliseconds SpellbookServices::monotonicNow()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return std::chrono::milliseconds(clock.elapsed());
}
