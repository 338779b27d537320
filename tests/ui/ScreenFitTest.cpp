/*
 * Checks where ScreenFit::centred puts a window of a wanted size within a screen's free area. The
 * frame counts towards the space taken, but the rectangle returned is the one inside the frame.
 */
#include "ui/ScreenFit.h"

#include <gtest/gtest.h>

TEST(ScreenFit, TheWindowKeepsItsSizeWhereItFitsAndShrinksToTheFreeAreaWhereNot)
{
    const QSize designed(900, 650);
    const QMargins titleBar(1, 22, 1, 1);
    struct Case {
        const char* label;
        QRect available;
        QMargins frame;
        QRect expected;
    };
    // For "too low", the frame takes 22 + 1 of the 540 pixels in height, which leaves 517, while
    // the width of 900 + 2 still fits in 960 and stays.
    const Case cases[] = {
        {"room to spare", {0, 0, 1920, 1080}, titleBar, {510, 226, 900, 650}},
        {"a panel along the top", {0, 30, 1920, 1050}, {}, {510, 230, 900, 650}},
        // 1920x1080 at scale factor 2, with and without the frame known yet.
        {"too low", {0, 0, 960, 540}, titleBar, {31, 22, 900, 517}},
        {"too low, frame unknown", {0, 0, 960, 540}, {}, {30, 0, 900, 540}},
        {"too narrow and too low", {0, 0, 800, 500}, titleBar, {1, 22, 798, 477}},
        {"on a second screen", {1920, 0, 960, 540}, {}, {1950, 0, 900, 540}},
        {"a frame larger than the screen", {0, 0, 10, 10}, {20, 20, 20, 20}, {4, 4, 0, 0}},
    };
    for (const Case& c : cases) {
        const QRect fitted = ScreenFit::centred(designed, c.frame, c.available);
        EXPECT_EQ(fitted.size(), c.expected.size()) << c.label;
        // Centred to the pixel, give or take the rounding of an odd difference.
        EXPECT_LE((fitted.topLeft() - c.expected.topLeft()).manhattanLength(), 1) << c.label;
        // A frame larger than the free area leaves a size of 0 by 0, and no position could then
        // keep the frame inside.
        if (!fitted.isEmpty()) {
            EXPECT_TRUE(c.available.contains(fitted.marginsAdded(c.frame))) << c.label;
        }
    }
}
