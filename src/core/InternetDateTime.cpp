/*
 * Converts between date-time text and QDateTime. Parsing narrows in steps: an anchored pattern
 * fixes the shape, Qt's validity checks reject impossible dates and times such as 02-30 or
 * 24:00:00, and the offset is worked out last.
 */
#include "InternetDateTime.h"

#include <QRegularExpression>

namespace InternetDateTime {

std::optional<QDateTime> parse(const QString& text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        R"(([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(?:(Z)|([+-])([0-9]{2}):([0-9]{2})))")));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const auto number = [&match](int group) { return match.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    int offsetSeconds = 0;
    // Group 7 is the "Z". When it is empty, the pattern guarantees a sign and both offset fields:
    // "-05:30" gives (5 * 3600 + 30 * 60) * -1 = -19800 seconds.
    if (match.capturedLength(7) == 0) {
        const int hours = number(9);
        const int minutes = number(10);
        if (hours > 23 || minutes > 59) {
            return std::nullopt;
        }
        offsetSeconds = (hours * 3600 + minutes * 60) * (match.capturedView(8) == QLatin1String("-") ? -1 : 1);
    }
    const QDateTime parsed(date, time, Qt::OffsetFromUTC, offsetSeconds);
    // An offset can move the instant out of the years that four digits can write back.
    const int utcYear = parsed.toUTC().date().year();
    // For example, 9999-12-31T23:30:00-01:00 is already in year 10000 in UTC.
    if (utcYear < 1 || utcYear > 9999) {
        return std::nullopt;
    }
    return parsed;
}

QString format(const QDateTime& dateTime)
{
    return dateTime.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

} // namespace InternetDateTime
