#include "CapturedLog.h"
#include "TestEnvironment.h"
#include "X11TestKeys.h"
#include "core/UserDefaults.h"
#include "platform/ShortcutStore.h"
#include "platform/x11/X11GlobalHotkeys.h"

#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace std::chrono_literals;

namespace {

const StoredShortcut altC{8, 0x800};
const StoredShortcut altV{9, 0x800};

class X11GlobalHotkeysDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hotkeys = std::make_unique<X11GlobalHotkeys>(store, log.logger(), qgetenv("DISPLAY"));
        hotkeys->setShortcut(ShortcutName::magicCopy(), altC);
        hotkeys->setShortcut(ShortcutName::enrichedPaste(), altV);
        record(ShortcutName::magicCopy());
        record(ShortcutName::enrichedPaste());
    }
    void TearDown() override
    {
        for (const char* key : {"c", "v", "Alt_L", "Control_L", "Shift_L"}) {
            keys.letGo(QString::fromLatin1(key));
        }
        keys.setCapsLock(false);
        keys.setNumLock(false);
    }

    void record(const ShortcutName& name)
    {
        hotkeys->onKeyDown(name, [this, name] { events << name.rawValue() + QStringLiteral(" down"); });
        hotkeys->onKeyUp(name, [this, name] { events << name.rawValue() + QStringLiteral(" up"); });
    }

    // Holds the modifiers and the key, waits `held`, then lets go (the key first, or the
    // modifiers first).
    void chord(const QStringList& modifiers, const QString& key, std::chrono::milliseconds held = 50ms,
               bool modifiersFirst = false)
    {
        for (const QString& modifier : modifiers) {
            keys.hold(modifier);
        }
        keys.hold(key);
        QTest::qWait(int(held.count()));
        if (!modifiersFirst) {
            keys.letGo(key);
        }
        for (const QString& modifier : modifiers) {
            keys.letGo(modifier);
        }
        if (modifiersFirst) {
            keys.letGo(key);
        }
    }

    // Everything that arrives until a short quiet spell after `expected` events.
    QStringList eventsAfterwards(qsizetype expected)
    {
        if (expected > 0) {
            QTest::qWaitFor([&] { return events.size() >= expected; }, 3000);
        }
        QTest::qWait(300);
        return std::exchange(events, {});
    }

    CapturedLog log;
    UserDefaults defaults{TestEnvironment::home() + QStringLiteral("/Quorbelle.conf")};
    ShortcutStore store{defaults, log.logger()};
    std::unique_ptr<X11GlobalHotkeys> hotkeys;
    X11TestKeys keys;
    QStringList events;
};

const QStringList magicCopyPress = {"magicCopy down", "magicCopy up"};

} // namespace

TEST_F(X11GlobalHotkeysDesktopTest, APressIsOneDownAndOneUpHoweverItIsHeldOrLetGo)
{
    chord({"Alt_L"}, "c");
    EXPECT_EQ(eventsAfterwards(2), magicCopyPress) << "short press";

    // Past the server's auto-repeat delay: repeats are neither presses nor releases.
    chord({"Alt_L"}, "c", 1500ms);
    EXPECT_EQ(eventsAfterwards(2), magicCopyPress) << "held";

    chord({"Alt_L"}, "c", 50ms, true);
    EXPECT_EQ(eventsAfterwards(2), magicCopyPress) << "Alt let go first";
}

TEST_F(X11GlobalHotkeysDesktopTest, LocksDoNotMatterAndOtherModifiersDoNotFire)
{
    keys.setNumLock(true);
    ASSERT_TRUE(keys.numLockIsOn());
    chord({"Alt_L"}, "c");
    EXPECT_EQ(eventsAfterwards(2), magicCopyPress) << "Num Lock";
    keys.setNumLock(false);

    keys.setCapsLock(true);
    chord({"Alt_L"}, "c");
    EXPECT_EQ(eventsAfterwards(2), magicCopyPress) << "Caps Lock";
    keys.setCapsLock(false);

    chord({}, "c");
    chord({"Control_L"}, "c");
    chord({"Alt_L", "Shift_L"}, "c");
    EXPECT_EQ(eventsAfterwards(0), QStringList());
}

TEST_F(X11GlobalHotkeysDesktopTest, NothingFiresAfterTheHandlersAreRemoved)
{
    hotkeys->removeAllHandlers();
    chord({"Alt_L"}, "c");
    EXPECT_EQ(eventsAfterwards(0), QStringList());
}

TEST_F(X11GlobalHotkeysDesktopTest, AKeyAnotherApplicationHoldsIsReportedAndTheOthersStillWork)
{
    hotkeys->removeAllHandlers();
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    const auto keycode = xcb_keycode_t(keys.keycodeOf(QStringLiteral("c")));
    xcb_generic_error_t* error = xcb_request_check(
        other, xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_1, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);

    record(ShortcutName::magicCopy());
    record(ShortcutName::enrichedPaste());
    EXPECT_EQ(hotkeys->problem(ShortcutName::magicCopy()), GlobalHotkeys::Problem::taken);
    EXPECT_EQ(log.linesContaining(QStringLiteral("magicCopy (Alt+C) is taken by another application")).size(), 1);
    EXPECT_EQ(hotkeys->problem(ShortcutName::enrichedPaste()), GlobalHotkeys::Problem::none);
    chord({"Alt_L"}, "v");
    EXPECT_EQ(eventsAfterwards(2), QStringList({"enrichedPaste down", "enrichedPaste up"}));

    xcb_disconnect(other);
}

TEST_F(X11GlobalHotkeysDesktopTest, TheLayoutsKeysMapToStoredKeyCodesWhateverShiftDoes)
{
    EXPECT_EQ(hotkeys->carbonKeyCode(quint32(keys.keycodeOf(QStringLiteral("x")))), 7);
    EXPECT_EQ(hotkeys->carbonKeyCode(quint32(keys.keycodeOf(QStringLiteral("exclam")))), 18);
    EXPECT_EQ(hotkeys->carbonKeyCode(quint32(keys.keycodeOf(QStringLiteral("F1")))), 122);
    EXPECT_FALSE(hotkeys->carbonKeyCode(quint32(keys.keycodeOf(QStringLiteral("Shift_L")))));
}
