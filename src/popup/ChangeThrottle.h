#pragma once

#include <QTimer>
#include <chrono>
#include <functional>

// Runs an action at most once per interval however often it is asked for: at once when it has not
// run for that long, otherwise once at the end of the interval, so the last request is never lost.
class ChangeThrottle {
public:
    ChangeThrottle(std::chrono::milliseconds interval, std::function<void()> action);

    void request();

private:
    void intervalEnded();

    std::function<void()> m_action;
    QTimer m_interval;
    bool m_requested = false;
};
