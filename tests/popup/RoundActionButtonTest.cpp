/*
 * Drives one button through a fixed run of pointer and enabled-state changes and checks its scale
 * and fill after each. The pointer events are built by hand and sent straight to the widget, so no
 * real cursor takes part. Each step starts from the state the step before it left, so the order of
 * the table is part of the test. A step is checked twice: right after it acts, when the size must
 * not have jumped, and again once the change has ended.
 */
#include "popup/RoundActionButton.h"

#include "TypingTarget.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <gtest/gtest.h>

namespace {

const RoundActionButton::Colours kColours{.normal = Qt::darkGray, .hovered = Qt::gray, .disabled = Qt::lightGray};

void enter(RoundActionButton& button)
{
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&button, &event);
}

void leave(RoundActionButton& button)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &event);
}

// Lets the running change of size and colour end.
bool settles(RoundActionButton& button, qreal scale, const QColor& fill)
{
    // The comparison is exact, so a change still on its way does not pass for its end.
    return waitUntil([&] { return button.scale() == scale && button.fill() == fill; }, std::chrono::milliseconds(1000));
}

} // namespace

// The pointer over the button grows it only while it can be pressed, and every change of hover
// or of the enabled state moves there gradually.
TEST(RoundActionButton, GrowsUnderThePointerOnlyWhileItCanBePressed)
{
    struct Step {
        const char* label;
        std::function<void(RoundActionButton&)> act;
        qreal scale;
        QColor fill;
    };
    const Step steps[] = {
        {"pointer over an enabled button", enter, RoundActionButton::hoveredScale, kColours.hovered},
        {"disabled under the pointer", [](RoundActionButton& b) { b.setEnabled(false); }, 1.0, kColours.disabled},
        {"enabled again under the pointer", [](RoundActionButton& b) { b.setEnabled(true); },
         RoundActionButton::hoveredScale, kColours.hovered},
        {"pointer gone", leave, 1.0, kColours.normal},
        {"disabled at rest", [](RoundActionButton& b) { b.setEnabled(false); }, 1.0, kColours.disabled},
        {"pointer over a disabled button", enter, 1.0, kColours.disabled},
    };
    RoundActionButton button(kColours);
    EXPECT_GE(button.width(), RoundActionButton::kDiameter * RoundActionButton::hoveredScale) << "grown, it is not cut";
    EXPECT_EQ(button.scale(), 1.0);
    EXPECT_EQ(button.fill(), kColours.normal);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        const qreal before = button.scale();
        step.act(button);
        // Disabling at rest goes from 1.0 to 1.0, so a step like that has no gradual change of
        // size to catch.
        if (step.scale != before) {
            EXPECT_EQ(button.scale(), before) << "the size changes gradually";
        }
        EXPECT_TRUE(settles(button, step.scale, step.fill)) << button.scale();
    }
}
