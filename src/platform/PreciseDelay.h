#pragma once

#include <QCoro/QCoroTask>
#include <chrono>

// Suspends the calling coroutine for `duration` on a precise timer; the event loop keeps running.
QCoro::Task<> preciseDelay(std::chrono::milliseconds duration);
