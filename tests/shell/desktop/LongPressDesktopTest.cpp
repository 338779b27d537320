#include "CapturedLog.h"
#include "SlowDisplay.h"
#include "TestEnvironment.h"
#include "X11TestKeys.h"
#include "core/UserDefaults.h"
#include "platform/ShortcutStore.h"
#include "platform/x11/X11GlobalHotkeys.h"
#include "shell/LongPress.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The paste key's long press over the real shortcuts, whose X server sends its events late when
// told to: as a busy server does, while the key's own times stay as the server gave them.
class LongPressDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(display.name().isEmpty());
        hotkeys = std::make_unique<X11GlobalHotkeys>(store, log.logger(), display.name());
        hotkeys->setShortcut(ShortcutName::enrichedPaste(), StoredShortcut{9, 0x800});
        longPress = std::make_unique<LongPress>(
            200ms, [this] { events << QStringLiteral("tap"); }, [this] { events << QStringLiteral("hold"); },
            LongPressTimer::make(), [this] { hotkeys->deliverPendingKeys(); });
        hotkeys->onKeyDown(ShortcutName::enrichedPaste(), [this](std::optional<KeyEventTime> at) {
            ++presses;
            longPress->keyDown(at);
        });
        hotkeys->onKeyUp(ShortcutName::enrichedPaste(),
                         [this](std::optional<KeyEventTime> at) { longPress->keyUp(at); });
    }
    void TearDown() override
    {
        keys.letGo(QStringLiteral("v"));
        keys.letGo(QStringLiteral("Alt_L"));
    }

    // Holds Alt+V until the press has been handled.
    void pressAltV()
    {
        const int before = presses;
        keys.hold(QStringLiteral("Alt_L"));
        keys.hold(QStringLiteral("v"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return presses > before; }, 3000));
    }
    void letGoOfAltV()
    {
        keys.letGo(QStringLiteral("v"));
        keys.letGo(QStringLiteral("Alt_L"));
    }

    SlowDisplay display;
    CapturedLog log;
    UserDefaults defaults{TestEnvironment::home() + QStringLiteral("/Quorbelle.conf")};
    ShortcutStore store{defaults, log.logger()};
    std::unique_ptr<X11GlobalHotkeys> hotkeys;
    std::unique_ptr<LongPress> longPress;
    X11TestKeys keys;
    QStringList events;
    int presses = 0;
};

} // namespace

TEST_F(LongPressDesktopTest, AQuickReleaseTheServerSendsLateIsATapAndAKeyHeldOnIsAHold)
{
    // Let go at once, but the server sends the release only after the threshold has passed here.
    pressAltV();
    display.holdBack(400ms);
    letGoOfAltV();
    QTest::qWait(800);
    EXPECT_EQ(std::exchange(events, {}), QStringList{"tap"});

    // Held on: the popup comes at the threshold, with no release yet, and the release adds nothing.
    pressAltV();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !events.isEmpty(); }, 1000));
    EXPECT_EQ(events, QStringList{"hold"});
    letGoOfAltV();
    QTest::qWait(300);
    EXPECT_EQ(std::exchange(events, {}), QStringList{"hold"});

    // Held past the threshold while the server was slow to send anything.
    pressAltV();
    display.holdBack(600ms);
    QTest::qWait(300);
    letGoOfAltV();
    QTest::qWait(900);
    EXPECT_EQ(std::exchange(events, {}), QStringList{"hold"});
}
