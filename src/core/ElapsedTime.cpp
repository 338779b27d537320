#include "ElapsedTime.h"

#include <cmath>

namespace ElapsedTime {

namespace {
// About three million years either way: far beyond any real stamp, well inside what QDateTime holds.
constexpr double largestSeconds = 1e14;
} // namespace

std::optional<QDateTime> dateFromSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::abs(seconds) > largestSeconds)
        return std::nullopt;
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), QTimeZone::utc());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<qint64> wholeHours(double sinceSeconds, const QDateTime& now)
{
    const std::optional<QDateTime> since = dateFromSeconds(sinceSeconds);
    if (!since || !now.isValid())
        return std::nullopt;
    // Integer division truncates towards zero, also for an instant in the future.
    return since->msecsTo(now) / (3600 * 1000);
}

std::optional<qint64> wholeDays(double sinceSeconds, const QDateTime& now, const QTimeZone& zone)
{
    const std::optional<QDateTime> since = dateFromSeconds(sinceSeconds);
    if (!since || !now.isValid() || !zone.isValid())
        return std::nullopt;
    const QDateTime from = since->toTimeZone(zone);
    const QDateTime to = now.toTimeZone(zone);
    qint64 days = from.date().daysTo(to.date());
    // The last calendar day counts only once its wall-clock time of day is reached.
    if (days > 0 && from.addDays(days) > to)
        --days;
    else if (days < 0 && from.addDays(days) < to)
        ++days;
    return days;
}

double secondsSince1970(const QDateTime& dateTime)
{
    return static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0;
}

} // namespace ElapsedTime
