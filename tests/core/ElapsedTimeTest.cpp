/*
 * Checks how ElapsedTime counts whole hours and days from a stored number of seconds to a given
 * moment, and how TextForms writes numbers and dates. The moments and zones are fixed in the
 * tests, so the results don't depend on the day they run.
 */
#include "core/ElapsedTime.h"
#include "QtPrinters.h"
#include "core/TextForms.h"

#include <gtest/gtest.h>
#include <limits>

namespace {
const QDateTime noon(QDate(2026, 1, 15), QTime(12, 0), QTimeZone::utc());
const double noonSeconds = noon.toMSecsSinceEpoch() / 1000.0;
} // namespace

TEST(ElapsedTime, WholeHoursTruncateTowardsZero)
{
    struct Case {
        double secondsAgo;
        std::optional<qint64> hours;
    };
    // 183600 seconds are 51 hours and 10799 seconds are 2. For a moment in the future, -3599 gives
    // 0 and not -1, and -9000, two and a half hours, gives -2.
    const Case cases[] = {
        {2 * 86400 + 3 * 3600, 51}, {3 * 3600 - 1, 2}, {3599, 0}, {-3599, 0}, {-3600, -1}, {-(2 * 3600 + 1800), -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElapsedTime::wholeHours(noonSeconds - c.secondsAgo, noon), c.hours) << c.secondsAgo;
}

TEST(ElapsedTime, NoValueForStoredNumbersThatAreNoInstant)
{
    // 1e300 is finite, but far beyond what 64-bit milliseconds can hold, so a check for NaN and
    // infinity alone wouldn't do.
    for (const double stored :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, -1e300}) {
        EXPECT_EQ(ElapsedTime::wholeHours(stored, noon), std::nullopt) << stored;
        EXPECT_EQ(ElapsedTime::wholeDays(stored, noon, QTimeZone::utc()), std::nullopt) << stored;
    }
}

TEST(ElapsedTime, WholeDaysCountLocalCalendarDays)
{
    const QTimeZone berlin("Europe/Berlin");
    // Without time zone data on the machine the cases below would mean nothing, so the test stops
    // here.
    ASSERT_TRUE(berlin.isValid());
    const auto at = [&](int month, int dayOfMonth, int hour, int minute = 0) {
        return QDateTime(QDate(2026, month, dayOfMonth), QTime(hour, minute), berlin);
    };
    const auto seconds = [](const QDateTime& date) { return date.toMSecsSinceEpoch() / 1000.0; };
    struct Case {
        const char* name;
        QDateTime from;
        QDateTime to;
        qint64 days;
    };
    // A day is complete when the local clock reaches the same time on a later date: 23 hours are
    // enough in spring, while 24.5 hours in autumn fall short because 11:30 is before noon. Future
    // dates truncate towards zero, so -1.5 days give -1.
    const Case cases[] = {
        {"noon to noon over the spring change (23 h)", at(3, 28, 12), at(3, 29, 12), 1},
        {"noon to 11:30 over the autumn change (24.5 h)", at(10, 24, 12), at(10, 25, 11, 30), 0},
        {"7 days 23 hours", at(1, 1, 12), at(1, 9, 11), 7},
        {"8 days", at(1, 1, 12), at(1, 9, 12), 8},
        {"one minute before midnight to one after", at(1, 1, 23, 59), at(1, 2, 0, 1), 0},
        {"a day and a half in the future", at(1, 3, 0), at(1, 1, 12), -1},
        {"two days in the future", at(1, 3, 12), at(1, 1, 12), -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElapsedTime::wholeDays(seconds(c.from), c.to, berlin), c.days) << c.name;
}

TEST(TextForms, DecimalTextIsTheShortestRoundTripWithAPoint)
{
    struct Case {
        double value;
        const char* text;
    };
    // A whole number still gets its ".0", and 1e16 is written out without an exponent.
    const Case cases[] = {
        {1700000000.0, "1700000000.0"},
        {1700000000.25, "1700000000.25"},
        {1700000000.123, "1700000000.123"},
        {0.0, "0.0"},
        {-90000.5, "-90000.5"},
        {1e16, "10000000000000000.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextForms::decimalText(c.value), QString::fromLatin1(c.text));
}

TEST(TextForms, DatesAreWrittenInUtc)
{
    // Berlin is two hours ahead of UTC in July, so 23:30:05 becomes 21:30:05.
    const QDateTime berlinEvening(QDate(2026, 7, 1), QTime(23, 30, 5), QTimeZone("Europe/Berlin"));
    EXPECT_EQ(TextForms::dateText(berlinEvening), QStringLiteral("2026-07-01 21:30:05 +0000"));
}
