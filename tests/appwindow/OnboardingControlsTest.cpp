/*
 * Pins the small rules behind the onboarding controls: when dragging an overlay closes it, and how
 * buttons and checklist rows look in each state. The drag and look rules are functions of their
 * arguments, so tables of inputs and expected results cover them without showing a window. Only
 * the last test builds real rows, to check that the presence of an action decides whether they are
 * enabled.
 */
#include "appwindow/DemoOverlay.h"
#include "appwindow/HoverableChecklistItem.h"
#include "appwindow/OnboardingButtonStyle.h"
#include "ui/AppStyle.h"

#include <QApplication>
#include <gtest/gtest.h>

TEST(OnboardingControlsTest, OnlyADragStrictlyPastThirtyPercentCloses)
{
    // With a width of 600 the limit is 180: exactly 180 stays open and 180.5 closes. The sign
    // counts too, so -300 stays open although it is further than the limit.
    const std::pair<qreal, bool> cases[] = {{0, false},    {-300, false}, {179.5, false}, {180, false},
                                            {180.5, true}, {181, true},   {600, true}};
    for (const auto& [translation, closes] : cases) {
        EXPECT_EQ(DemoOverlay::decideDragEnd(translation, 600), closes) << translation;
    }
}

TEST(OnboardingControlsTest, TheOffsetFollowsOnlyRightwardTranslations)
{
    // Each drag is a sequence of translations and the offsets they leave.
    const QList<QList<std::pair<qreal, qreal>>> drags = {
        {{-50, 0}, {-120, 0}},
        {{40, 40}, {100, 100}, {-20, 100}, {0, 100}},
        {{30, 30}, {10, 10}},
    };
    for (const auto& drag : drags) {
        qreal offset = 0;
        for (const auto& [translation, expected] : drag) {
            // The previous offset is fed back in because a translation of zero or less keeps it:
            // after 100, both -20 and 0 leave 100. A smaller positive one is still followed, so 30
            // then 10 gives 10.
            offset = DemoOverlay::dragOffset(translation, offset);
            EXPECT_EQ(offset, expected) << translation;
        }
    }
}

TEST(OnboardingControlsTest, ButtonLooksByState)
{
    const QPalette palette = QApplication::palette();
    const OnboardingButtonStyle primary{AppStyle::accent(palette), Qt::white, true};
    const OnboardingButtonStyle secondary{palette.color(QPalette::Button), palette.color(QPalette::ButtonText), false};
    for (bool hovered : {false, true}) {
        for (bool pressed : {false, true}) {
            const OnboardingButtonLook look = primary.look(hovered, pressed, palette);
            EXPECT_FALSE(look.border.has_value()) << "a primary button never shows a border";
            EXPECT_EQ(look.scale, pressed ? 0.98 : 1.0);
            EXPECT_EQ(look.opacity, pressed ? 0.9 : 1.0);
            // Hover changes only the fill and a press only the scale and opacity, so the two
            // combine freely. The tolerance is needed because QColor stores alpha as an integer
            // and 0.8 does not come back exactly.
            EXPECT_NEAR(look.fill.alphaF(), hovered ? 0.8 : 1.0, 0.01);
        }
    }
    EXPECT_EQ(secondary.look(false, false, palette).border, AppStyle::separator(palette));
    EXPECT_EQ(secondary.look(true, false, palette).border, AppStyle::withOpacity(AppStyle::accent(palette), 0.5));
}

TEST(OnboardingControlsTest, ChecklistRowLooksByState)
{
    const QPalette palette = QApplication::palette();
    const QColor doneFill = AppStyle::withOpacity(AppStyle::green(), 0.1);
    struct Case {
        bool completed;
        bool hasAction;
        bool hovered;
        QColor fill;
        QColor title;
        bool chevron;
        // Checked even for a row that shows no chevron, where the look still reports the resting
        // 0.6.
        qreal chevronOpacity;
    };
    const QColor text = palette.color(QPalette::WindowText);
    const Case cases[] = {
        {false, true, false, Qt::transparent, text, true, 0.6},
        {false, true, true, AppStyle::controlBackground(palette), text, true, 1.0},
        // Done wins over hover.
        {true, true, true, doneFill, AppStyle::green(), true, 1.0},
        {true, true, false, doneFill, AppStyle::green(), true, 0.6},
        // Without an action a row never looks hovered and has no chevron.
        {false, false, true, Qt::transparent, text, false, 0.6},
    };
    for (const Case& c : cases) {
        const ChecklistItemLook look = HoverableChecklistItem::look(c.completed, c.hasAction, c.hovered, palette);
        EXPECT_EQ(look.fill, c.fill) << c.completed << c.hasAction << c.hovered;
        EXPECT_EQ(look.titleColor, c.title);
        EXPECT_EQ(look.showsChevron, c.chevron);
        EXPECT_EQ(look.chevronOpacity, c.chevronOpacity);
        EXPECT_EQ(look.symbol, c.completed ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
    }
}

TEST(OnboardingControlsTest, ARowWithoutActionIsDisabledWithoutChevron)
{
    // Declared before the rows because the action holds a reference to it.
    int clicks = 0;
    HoverableChecklistItem withAction(
        QStringLiteral("Title"), QStringLiteral("Description"), false, [&] { ++clicks; }, QStringLiteral("Open"));
    HoverableChecklistItem without(QStringLiteral("Title"), QStringLiteral("Description"), false, {});
    EXPECT_TRUE(withAction.isEnabled());
    EXPECT_TRUE(withAction.showsChevron());
    EXPECT_FALSE(without.isEnabled());
    EXPECT_FALSE(without.showsChevron());
    withAction.click();
    // This row was built with an empty action, so its click must do nothing.
    without.click();
    EXPECT_EQ(clicks, 1);
}
