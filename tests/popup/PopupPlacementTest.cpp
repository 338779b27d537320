#include "popup/PopupPlacement.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(PopupPlacement, OpensBelowThePointerAndStaysInsideTheVisibleFrame)
{
    const QRect visible(0, 30, 1920, 1020); // a panel of 30 at the top; bottom edge at 1050
    const QSize panel(400, 120);
    struct Case {
        const char* label;
        QPoint pointer;
        QPoint origin;
    };
    const Case cases[] = {
        {"room everywhere", {500, 400}, {500, 420}},
        {"50 from the right edge: right edge 10 inside", {1870, 400}, {1920 - 400 - 10, 420}},
        {"60 above the bottom: above the pointer, 20 between", {500, 1050 - 60}, {500, 1050 - 60 - 20 - 120}},
        {"left of the frame", {-50, 400}, {10, 420}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PopupPlacement::nearPointer(visible, c.pointer, panel), c.origin) << c.label;
    }
    EXPECT_EQ(PopupPlacement::nearPointer(QRect(0, 0, 800, 130), QPoint(100, 50), panel), QPoint(100, 10))
        << "a screen too short for the panel either way: its top edge 10 below the frame's";
}

TEST(PopupPlacement, TheOpeningSizeComesFromTheStoredSizeAndWhetherASelectionCameWithIt)
{
    const QSize screen(1920, 1080);
    struct Case {
        const char* label;
        std::optional<QList<double>> stored;
        bool selection;
        QSize size;
        QSize minimum;
        QSize maximum;
        std::optional<int> chosenHeight;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, false, {400, 120}, {300, 120}, {1920, 120}, std::nullopt},
        {"nothing stored, a selection", std::nullopt, true, {400, 200}, {300, 120}, {1920, 1080}, std::nullopt},
        {"too small a size stored", QList<double>{250, 90}, false, {300, 120}, {300, 120}, {1920, 120}, 120},
        {"stored height only with a selection", QList<double>{500, 640}, false, {500, 120}, {300, 120}, {1920, 120}, 640},
        {"stored size, a selection", QList<double>{500, 640}, true, {500, 640}, {300, 120}, {1920, 1080}, 640},
        {"three numbers are no size", QList<double>{500, 640, 1}, true, {400, 200}, {300, 120}, {1920, 1080}, std::nullopt},
        {"absurd numbers stay lengths", QList<double>{1e300, -5}, true, {100000, 120}, {300, 120}, {1920, 1080}, 120},
    };
    for (const Case& c : cases) {
        const PopupPlacement::Opening opening = PopupPlacement::opening(c.stored, c.selection, screen);
        EXPECT_EQ(opening.size, c.size) << c.label;
        EXPECT_EQ(opening.minimum, c.minimum) << c.label;
        EXPECT_EQ(opening.maximum, c.maximum) << c.label;
        EXPECT_EQ(opening.lastAutoAdjustedHeight, c.chosenHeight) << c.label;
    }
}
