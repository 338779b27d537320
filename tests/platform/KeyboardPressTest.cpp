/*
 * Runs key presses on a fake keyboard that records its events, waiting for each coroutine to
 * finish before looking at them.
 */
#include "fakes/FakeKeyboard.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(KeyboardPress, PressIsOneRunWithTheKeyUpAfterTheKeyDown)
{
    FakeKeyboard keyboard;
    EXPECT_TRUE(
        QCoro::waitFor(keyboard.press(KeyAction::named(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier), 1ms)));
    // The whole list is compared, so an extra, missing or reordered event fails.
    EXPECT_EQ(keyboard.events, QStringList({"begin", "down Control+Shift+V", "up Control+Shift+V", "end"}));
}

TEST(KeyboardPress, NothingIsPostedWhileTheUserHoldsAModifierOrWithoutKeyboard)
{
    FakeKeyboard held;
    held.modifiersHeld = true;
    EXPECT_FALSE(QCoro::waitFor(held.press(KeyAction::named(Qt::Key_C, Qt::ControlModifier), 1ms)));
    // A refused press leaves not even a "begin" behind, so no run is opened and then abandoned.
    EXPECT_TRUE(held.events.isEmpty());

    FakeKeyboard missing;
    missing.available = false;
    EXPECT_FALSE(QCoro::waitFor(missing.press(KeyAction::named(Qt::Key_C, Qt::ControlModifier), 1ms)));
    EXPECT_TRUE(missing.events.isEmpty());
}
