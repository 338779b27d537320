#pragma once

#include <QtGlobal>
#include <chrono>

// When the window system saw a key go down or up, on its own clock: unlike the moment the event
// is read, it does not move when the application is busy. The clock counts milliseconds and wraps
// after 49 days, so only the time between two of them means anything.
class KeyEventTime {
public:
    explicit constexpr KeyEventTime(quint32 milliseconds)
        : m_milliseconds(milliseconds)
    {
    }

    // How long after `earlier` this one came, across a wrap of the clock too.
    constexpr std::chrono::milliseconds since(KeyEventTime earlier) const
    {
        return std::chrono::milliseconds(quint32(m_milliseconds - earlier.m_milliseconds));
    }

    friend constexpr bool operator==(KeyEventTime, KeyEventTime) = default;

private:
    quint32 m_milliseconds;
};
