/*
 * Checks that each screenshot quality maps to its stored text, option numbers and compression
 * factor, and that only the exact stored text maps back to a quality.
 */
#include "capture/ScreenshotQuality.h"

#include <gtest/gtest.h>

TEST(ScreenshotQuality, TablesPerQuality)
{
    struct Case {
        ScreenshotQuality quality;
        const char* rawValue;
        int windowOptions;
        int screenOptions;
        double factor;
    };
    // The window number is the screen number with bit 0 set, so 16 gives 17 and 8 gives 9; for
    // medium both are already 1.
    const Case cases[] = {
        {ScreenshotQuality::small, "S (Small)", 17, 16, 0.3},
        {ScreenshotQuality::medium, "M (Medium)", 1, 1, 0.6},
        {ScreenshotQuality::large, "L (Large)", 9, 8, 0.9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenshotQualities::rawValue(c.quality), QString::fromLatin1(c.rawValue));
        EXPECT_EQ(ScreenshotQualities::fromRawValue(QString::fromLatin1(c.rawValue)), c.quality);
        EXPECT_EQ(ScreenshotQualities::windowImageOptions(c.quality), c.windowOptions) << c.rawValue;
        EXPECT_EQ(ScreenshotQualities::screenImageOptions(c.quality), c.screenOptions) << c.rawValue;
        EXPECT_DOUBLE_EQ(ScreenshotQualities::pngCompressionFactor(c.quality), c.factor) << c.rawValue;
    }
}

TEST(ScreenshotQuality, OnlyExactRawValuesMatch)
{
    // Wrong case, a missing half or one trailing space is enough to miss, so the lookup may
    // neither trim nor fold case.
    for (const char* text : {"m (medium)", "Medium", "L", "S (Small) ", "", "large"}) {
        EXPECT_FALSE(ScreenshotQualities::fromRawValue(QString::fromLatin1(text))) << text;
    }
    EXPECT_EQ(currentScreenshotQuality(), ScreenshotQuality::small);
}
