/*
 * A single-shot timer marks the interval after each run, and requests made while it ticks collapse
 * into one flag.
 */
#include "popup/ChangeThrottle.h"

ChangeThrottle::ChangeThrottle(std::chrono::milliseconds interval, std::function<void()> action)
    : m_action(std::move(action))
{
    m_interval.setSingleShot(true);
    m_interval.setInterval(interval);
    QObject::connect(&m_interval, &QTimer::timeout, [this] { intervalEnded(); });
}

void ChangeThrottle::request()
{
    if (m_interval.isActive()) {
        m_requested = true;
        return;
    }
    // Started before the action, so a request the action itself makes waits for the interval's end
    // instead of recursing.
    m_interval.start();
    m_action();
}

void ChangeThrottle::intervalEnded()
{
    if (!m_requested) {
        return;
    }
    m_requested = false;
    m_interval.start();
    m_action();
}
