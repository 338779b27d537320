/*
 * Runs simulateKeyPress against a fake keyboard and compares the events it recorded, the result
 * and the log. QCoro::waitFor blocks until the coroutine is done, so the checks see a finished
 * run. A run that starts is framed by begin and end, even when a refused key cuts it short.
 */
#include "paste/KeystrokeOutput.h"

#include "CapturedLog.h"
#include "fakes/FakeKeyboard.h"
#include "fakes/FakeWindowSystem.h"

#include <gtest/gtest.h>

namespace {

class KeystrokeOutputTest : public ::testing::Test {
protected:
    QString logText() { return log.lines().join(u'\n'); }

    // output is built from the other two, so it has to be declared after them.
    CapturedLog log;
    FakeKeyboard keyboard;
    KeystrokeOutput output{keyboard, log.logger()};
};

} // namespace

TEST_F(KeystrokeOutputTest, EveryPressIsDownThenUpInOneRun)
{
    // With true, the marker <qrb_return> becomes one Tab press, yet the logged length counts its
    // 12 characters: 1 + 12 + 1 + 1 = 15.
    EXPECT_TRUE(QCoro::waitFor(output.simulateKeyPress("a<qrb_return>\"b", true)));
    EXPECT_EQ(keyboard.events, QStringList({"begin", "down a", "up a", "down Tab", "up Tab", "down \"", "up \"",
                                            "down b", "up b", "end"}));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("🎹 Simulating key press for text: \"a<qrb_return>\\\"b\" (length: 15)")));
    EXPECT_TRUE(log.contains(QStringLiteral("🔤 Sending tab key")));
    EXPECT_TRUE(log.contains(QStringLiteral("🔤 Sending character: \"\\\"\"")));
    EXPECT_TRUE(log.contains(QStringLiteral("✅ Completed key press simulation for text chunk")));
}

TEST_F(KeystrokeOutputTest, WithoutAWayToTypeNothingIsPostedAndTheCallerHearsOfIt)
{
    keyboard.available = false;
    EXPECT_FALSE(QCoro::waitFor(output.simulateKeyPress("abc", false)));
    // Not even begin is recorded, so the run gives up before it opens.
    EXPECT_TRUE(keyboard.events.isEmpty());
    EXPECT_TRUE(logText().contains(QStringLiteral("[ERROR]")));
    EXPECT_TRUE(logText().contains(QStringLiteral("❌ Failed to create event source")));
}

// The focus leaves the window right after the check before a key: the keyboard refuses that key,
// and the run ends there without it.
TEST_F(KeystrokeOutputTest, AKeyRefusedBecauseTheFocusJustLeftEndsTheRunWithoutIt)
{
    int checks = 0;
    const KeyGuard focusLeavesRightAfterTheSecondCheck = [&] {
        // The answer is taken before the focus moves to 7, so the second check still lets b
        // through and only the keyboard can refuse it. With no focus set, window 5 is assumed.
        const bool inWindow = keyboard.focusedWindow.value_or(5) == 5;
        if (++checks == 2) {
            keyboard.focusedWindow = 7;
        }
        return inWindow;
    };
    EXPECT_FALSE(QCoro::waitFor(output.simulateKeyPress("abc", false, focusLeavesRightAfterTheSecondCheck, 5)));
    // The up of b still follows its refused down, and c is not tried.
    EXPECT_EQ(keyboard.events, QStringList({"begin", "down a", "up a", "refused b", "up b", "end"}));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("🔤 Sending character: \"a\"")));
    EXPECT_FALSE(log.contains(QStringLiteral("🔤 Sending character: \"b\""))) << "b was never sent";
    EXPECT_TRUE(log.contains(QStringLiteral("⏹️ Key press simulation stopped before the end of the text chunk")));
    EXPECT_FALSE(keyboard.keptIn) << "the next run goes wherever the focus is";
}

// Some applications need a character to wait where others do not: the keyboard hears which one
// the keys go to, and that it cannot be told without a window system.
TEST_F(KeystrokeOutputTest, TheKeyboardHearsWhichApplicationTheKeysGoTo)
{
    FakeWindowSystem windowSystem;
    RunningApplication writer;
    writer.bundleIdentifier = QStringLiteral("libreoffice-writer");
    windowSystem.focused = FocusedWindow{7, QStringLiteral("Draft"), writer};
    // Shares the keyboard with output, so the second run below must also clear the application
    // left by this one.
    KeystrokeOutput intoFront{keyboard, log.logger(), &windowSystem};

    ASSERT_TRUE(QCoro::waitFor(intoFront.simulateKeyPress("a👍", false)));
    EXPECT_EQ(keyboard.frontApplication, QStringLiteral("libreoffice-writer"));

    ASSERT_TRUE(QCoro::waitFor(output.simulateKeyPress("a👍", false)));
    EXPECT_EQ(keyboard.frontApplication, std::nullopt);
}
