/*
 * Tells whether an update check is due, and how long until then, from the time of the last check
 * in the user defaults and a clock passed in by the caller.
 */
#include "UpdateSchedule.h"

#include "core/UserDefaults.h"

#include <cmath>

UpdateSchedule::UpdateSchedule(UserDefaults& defaults, std::function<QDateTime()> now)
    : m_defaults(defaults)
    , m_now(std::move(now))
{
}

bool UpdateSchedule::isDue(double interval) const
{
    return timeUntilDue(interval) == std::chrono::milliseconds::zero();
}

std::chrono::milliseconds UpdateSchedule::timeUntilDue(double interval) const
{
    const std::optional<double> last = m_defaults.doubleValue(lastCheckTimeKey);
    const double now = nowSeconds();
    // A missing, non-finite or future time counts as due, so a clock set back cannot put off the
    // next check.
    if (!last || !std::isfinite(*last) || *last > now) {
        return std::chrono::milliseconds::zero();
    }
    const double remaining = *last + interval - now;
    if (remaining <= 0) {
        return std::chrono::milliseconds::zero();
    }
    // Rounded up so that time left never becomes zero, which means due: 0.5 ms gives 1 ms.
    return std::chrono::milliseconds(static_cast<qint64>(std::ceil(remaining * 1000.0)));
}

void UpdateSchedule::recordCheck()
{
    m_defaults.setDouble(lastCheckTimeKey, nowSeconds());
}

double UpdateSchedule::nowSeconds() const
{
    return static_cast<double>(m_now().toMSecsSinceEpoch()) / 1000.0;
}
