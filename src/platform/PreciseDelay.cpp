/*
 * Awaits a single-shot timer kept in the coroutine's own frame until it fires.
 */
#include "PreciseDelay.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

QCoro::Task<> preciseDelay(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}
