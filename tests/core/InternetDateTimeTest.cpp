/*
 * Checks that timestamps are read strictly and written in UTC. A table feeds good and bad text to
 * parse, and what is accepted must survive being formatted and parsed again; a second test fixes
 * the exact text format gives.
 */
#include "core/InternetDateTime.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(InternetDateTime, AcceptsOnlyWholeSecondsWithAZoneAndNothingAround)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    // The year must still fit after the shift to UTC: 9999-12-31T23:59:59 passes with Z, but with
    // -23:59 it falls on the first day of year 10000 and is refused.
    const Case cases[] = {
        {"2025-03-01T14:05:09Z", true},
        {"2025-03-01T15:05:09+01:00", true},
        {"2025-03-01T14:05:09Z\n", false},
        {"2025-03-01T14:05:09+01:00\n", false},
        {"\n2025-03-01T14:05:09Z", false},
        {"2025-03-01T14:05:09.250Z", false},
        {"2025-03-01 14:05:09Z", false},
        {"2025-03-01T14:05:09", false},
        {"2025-02-30T14:05:09Z", false},
        {"2025-03-01T14:05:09+24:00", false},
        {"\u0662\u0660\u0662\u0665-03-01T14:05:09Z", false}, // digits of another script
        {"9999-12-31T23:59:59Z", true},
        {"0001-01-01T00:00:00Z", true},
        {"9999-12-31T23:59:59-23:59", false}, // year 10000 in UTC
        {"0001-01-01T00:00:00+23:59", false}, // year 0 in UTC
    };
    for (const Case& c : cases) {
        const auto parsed = InternetDateTime::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed.has_value(), c.accepted) << c.text;
        if (parsed) {
            // Whole seconds are the finest unit accepted, so this round trip can be exact.
            EXPECT_EQ(InternetDateTime::parse(InternetDateTime::format(*parsed)), parsed.value()) << c.text;
        }
    }
}

TEST(InternetDateTime, FormatsInUTC)
{
    const auto parsed = InternetDateTime::parse(QStringLiteral("2025-03-01T15:05:09+01:00"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(InternetDateTime::format(*parsed), QStringLiteral("2025-03-01T14:05:09Z"));
}
