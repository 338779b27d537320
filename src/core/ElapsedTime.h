#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <optional>

// Time passed since a stored instant (seconds since 1970), counted the way a calendar counts it:
// whole units only, truncated towards zero, negative when the instant lies after now. No value
// when the stored number is no instant a calendar can hold (not finite, or absurdly far away).
namespace ElapsedTime {

std::optional<QDateTime> dateFromSeconds(double seconds);

// Elapsed time in started hours dropped: 2 days and 3 hours give 51.
std::optional<qint64> wholeHours(double sinceSeconds, const QDateTime& now);

// Local calendar days in `zone`: noon to noon of the next day is one day even across a
// daylight-saving change that makes it 23 or 25 hours long.
std::optional<qint64> wholeDays(double sinceSeconds, const QDateTime& now, const QTimeZone& zone);

// Seconds since 1970 of `dateTime`, with its milliseconds.
double secondsSince1970(const QDateTime& dateTime);

} // namespace ElapsedTime
