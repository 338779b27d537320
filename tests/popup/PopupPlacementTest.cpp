/*
 * Checks the popup's geometry as plain calculations: where it opens, at what size, how its frame
 * follows its content and which heights the user may drag it to. Rectangles and sizes go in and
 * come out, so no window or real screen is needed. Several results share a smallest height of 120,
 * and the visible frame or screen limits them from the other side.
 */
#include "popup/PopupPlacement.h"

#include "QtPrinters.h"

#include <QRect>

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
    // The normal place is 20 below the pointer with the left edges aligned. At x 1870 a panel of
    // 400 would end at 2270, so it moves left to 1510. At y 990 it would end at 990 + 20 + 120 =
    // 1130, past 1050, so it flips above the pointer to 850. A pointer at -50 gives the left
    // margin of 10.
    const Case cases[] = {
        {"room everywhere", {500, 400}, {500, 420}},
        {"50 from the right edge: right edge 10 inside", {1870, 400}, {1920 - 400 - 10, 420}},
        {"60 above the bottom: above the pointer, 20 between", {500, 1050 - 60}, {500, 1050 - 60 - 20 - 120}},
        {"left of the frame", {-50, 400}, {10, 420}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PopupPlacement::nearPointer(visible, c.pointer, panel), c.origin) << c.label;
    }
    // Below the pointer the panel would end at 190 in a frame of 130, and above it would start at
    // -90. Keeping the top edge visible wins over keeping clear of the pointer.
    EXPECT_EQ(PopupPlacement::nearPointer(QRect(0, 0, 800, 130), QPoint(100, 50), panel), QPoint(100, 10))
        << "a screen too short for the panel either way: its top edge 10 below the frame's";
}

TEST(PopupPlacement, TheOpeningSizeComesFromTheStoredSizeAndWhetherASelectionCameWithIt)
{
    const QSize screen(1920, 1080);
    struct Case {
        const char* label;
        // Width, then height. A list of another length is treated as if nothing were stored.
        std::optional<QList<double>> stored;
        bool selection;
        QSize size;
        QSize minimum;
        QSize maximum;
        // The stored height after it is raised to at least 120. It is kept even when the popup
        // opens lower, so 640 survives an opening without a selection.
        std::optional<int> chosenHeight;
    };
    // Without a selection the minimum and maximum heights are both 120, which locks the height.
    // With one, the maximum becomes the screen's height. A stored 250 by 90 is raised to 300 by
    // 120. The last row needs limiting before conversion, because turning 1e300 into an int is
    // undefined in C++; the width stops at 100000.
    const Case cases[] = {
        {"nothing stored", std::nullopt, false, {400, 120}, {300, 120}, {1920, 120}, std::nullopt},
        {"nothing stored, a selection", std::nullopt, true, {400, 200}, {300, 120}, {1920, 1080}, std::nullopt},
        {"too small a size stored", QList<double>{250, 90}, false, {300, 120}, {300, 120}, {1920, 120}, 120},
        {"stored height only with a selection",
         QList<double>{500, 640},
         false,
         {500, 120},
         {300, 120},
         {1920, 120},
         640},
        {"stored size, a selection", QList<double>{500, 640}, true, {500, 640}, {300, 120}, {1920, 1080}, 640},
        {"three numbers are no size",
         QList<double>{500, 640, 1},
         true,
         {400, 200},
         {300, 120},
         {1920, 1080},
         std::nullopt},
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

TEST(PopupPlacement, TheFittedHeightHoldsTheWholeContentOnTheVisibleFrame)
{
    const QRect visible(0, 30, 1920, 1020); // bottom edge at 1050
    const QRect frame(300, 320, 400, 120);
    struct Case {
        const char* label;
        QRect frame;
        // The first number is the height used when fitting or when the user chose none. The second
        // is the least a chosen height may shrink to.
        PopupPlacement::Content content;
        bool fitToContent;
        std::optional<int> chosen;
        // Absent means the frame is left as it is, which differs from returning an equal frame.
        std::optional<QRect> fitted;
    };
    // Fitting ignores a chosen height: 200 is passed in the first row and 466 comes out. Otherwise
    // the choice wins unless the content needs more, as when 300 grows to 674. The top edge stays
    // put while the bottom fits; 900 + 466 = 1366 is past 1050, so the top moves up to 584. A
    // content of 1400 is cut to the frame's 1020.
    const Case cases[] = {
        {"fit: the content's height, top edge kept", frame, {466, 466}, true, 200, QRect(300, 320, 400, 466)},
        {"fit: never below 120", frame, {60, 60}, true, std::nullopt, QRect(300, 320, 400, 120)},
        {"fit: the same height is set again", frame, {120, 100}, true, std::nullopt, QRect(300, 320, 400, 120)},
        {"the user's height", frame, {466, 300}, false, 380, QRect(300, 320, 400, 380)},
        {"the content's height without a chosen one",
         frame,
         {466, 300},
         false,
         std::nullopt,
         QRect(300, 320, 400, 466)},
        {"a chosen height too low for the lower panel grows to hold it",
         QRect(300, 120, 400, 300),
         {954, 674},
         false,
         300,
         QRect(300, 120, 400, 674)},
        {"within a point of the chosen height: unchanged",
         QRect(300, 120, 400, 301),
         {466, 300},
         false,
         300,
         std::nullopt},
        {"a bottom past the visible frame moves up",
         QRect(300, 900, 400, 120),
         {466, 466},
         true,
         std::nullopt,
         QRect(300, 1050 - 466, 400, 466)},
        {"never higher than the visible frame",
         QRect(300, 320, 400, 120),
         {1400, 1300},
         true,
         std::nullopt,
         QRect(300, 30, 400, 1020)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PopupPlacement::fittedFrame(c.frame, c.content, c.fitToContent, c.chosen, visible), c.fitted)
            << c.label;
    }
    EXPECT_EQ(PopupPlacement::fittedFrame(QRect(0, 3000, 400, 120), {466, 466}, true, std::nullopt, std::nullopt),
              QRect(0, 3000, 400, 466))
        << "without a screen only the height changes";
}

// The pair is the minimum and maximum height. Without a conversation both equal the given height,
// 466, so the panel cannot be dragged taller or lower. With one, the needed height is raised to
// 120 if smaller and cut to the screen's if larger: 674 on a screen of 600 gives 600 for both, so
// the minimum never exceeds the maximum.
TEST(PopupPlacement, HeightLimitsFreeAConversationDownToWhatItsContentNeeds)
{
    EXPECT_EQ(PopupPlacement::heightLimits(false, 466, 1080, 300), std::make_pair(466, 466)) << "fixed";
    EXPECT_EQ(PopupPlacement::heightLimits(true, 466, 1080, 60), std::make_pair(120, 1080));
    EXPECT_EQ(PopupPlacement::heightLimits(true, 466, 1080, 674), std::make_pair(674, 1080)) << "lower panel shown";
    EXPECT_EQ(PopupPlacement::heightLimits(true, 466, 600, 674), std::make_pair(600, 600)) << "a short screen";
}
