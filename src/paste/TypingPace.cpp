#include "TypingPace.h"

#include <utility>

using namespace std::chrono;

TypingPace::TypingPace(Clock now)
    : m_now(std::move(now))
    , m_deadline(m_now())
{
}

milliseconds TypingPace::wait(milliseconds pause)
{
    const nanoseconds now = m_now();
    const nanoseconds shortest = duration_cast<nanoseconds>(pause) / 2;
    m_deadline += pause;
    if (m_deadline - now < shortest) {
        // Too late to make up in one pause: start the schedule again from here.
        m_deadline = now + shortest;
    }
    // Timers take whole milliseconds; rounding to the nearest keeps the error of each wait below
    // half a millisecond, and the next deadline absorbs it.
    return round<milliseconds>(m_deadline - now);
}

nanoseconds TypingPace::steadyNow()
{
    return steady_clock::now().time_since_epoch();
}
