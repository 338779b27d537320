#include "AppKeyboardUser.h"
#include "AppTestBed.h"
#include "TestTray.h"
#include "TypingTarget.h"
#include "X11TestPointer.h"

#include "core/UserDefaults.h"
#include "platform/ShortcutStore.h"

#include <QStandardPaths>

// The Keyboard Shortcuts window of the running application, opened from the tray's menu.
class ShortcutsWindowEndToEndTest : public AppTestBed {
protected:
    // What the application has stored for `name` (as its own file says).
    static std::optional<QString> storedBinding(const ShortcutName& name)
    {
        UserDefaults stored(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                            QStringLiteral("/Quorbelle/Quorbelle.conf"));
        return stored.stringValue(ShortcutStore::key(name));
    }

    // Clicks the element named `name` once it shows.
    bool clickOn(const QString& name)
    {
        std::optional<QRect> place;
        if (!QTest::qWaitFor([&] { return (place = user.screenRectOf(name)).has_value(); }, 10000)) {
            return false;
        }
        pointer.click(place->center());
        return true;
    }

    // Settings → Remap Shortcuts from the tray icon's menu; whether the window came.
    bool openShortcutsWindow()
    {
        const QList<QRect> icons = TestTray::dockedIcons(QStringLiteral("quorbelle"));
        if (icons.isEmpty() || !TestTray::click(icons.first().center())) {
            ADD_FAILURE() << "no tray icon to click";
            return false;
        }
        // The menu has the keyboard. Its items do not show on the accessibility bus, so it is walked
        // by the arrows: up from its end (Quit, Join our Slack, Check for Updates..., About) to
        // Settings, into it, and down past its model menu to Remap Shortcuts.
        QTest::qWait(500);
        QStringList keys(5, QStringLiteral("Up"));
        keys << QStringLiteral("Right");
        AppKeyboardUser::pressKeys(keys);
        QTest::qWait(300);
        AppKeyboardUser::pressKeys({QStringLiteral("Down")});
        AppKeyboardUser::saveScreen(QStringLiteral("shortcuts-window-menu"));
        AppKeyboardUser::pressKeys({QStringLiteral("Return")});
        return QTest::qWaitFor([&] { return user.screenRectOf(QStringLiteral("Reset All to Defaults")).has_value(); },
                               10000);
    }

    AppKeyboardUser user{app};
    X11TestPointer pointer;
};

TEST_F(ShortcutsWindowEndToEndTest, OneShortcutIsClearedByKeyboardWithItsClearButton)
{
    startSignedUp();
    ASSERT_TRUE(QTest::qWaitFor([] { return storedBinding(ShortcutName::createSession()).has_value(); }, 5000));
    ASSERT_TRUE(openShortcutsWindow());

    // Tab to the Clear Session field ("Alt+N"), then once more to its own clear button, ringed.
    ASSERT_TRUE(user.tabTo(QStringLiteral("Alt+N"), 20)) << user.focus().title.toStdString();
    AppKeyboardUser::pressKeys({QStringLiteral("Tab")});
    EXPECT_EQ(user.ringedFocus(5000), QStringLiteral("✕"));
    AppKeyboardUser::saveScreen(QStringLiteral("keyboard-shortcuts-clear-button"));
    AppKeyboardUser::pressKeys({QStringLiteral("space")});

    EXPECT_TRUE(QTest::qWaitFor([&] { return !storedBinding(ShortcutName::createSession()).has_value(); }, 5000));
    EXPECT_TRUE(storedBinding(ShortcutName::magicCopy()).has_value()) << "only that one is cleared";
    EXPECT_TRUE(user.screenRectOf(QStringLiteral("Record Shortcut")).has_value());
    AppKeyboardUser::saveScreen(QStringLiteral("keyboard-shortcuts-cleared"));
}

TEST_F(ShortcutsWindowEndToEndTest, ChatModeRemappedToCtrlAltKIsWhatThePopupsModeChipNames)
{
    startSignedUp();
    TypingTarget target;
    ASSERT_TRUE(target.start());
    ASSERT_TRUE(openShortcutsWindow());

    // Chat Mode's field records the new keys.
    ASSERT_TRUE(clickOn(QStringLiteral("Alt+L")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.screenRectOf(QStringLiteral("Type shortcut…")).has_value(); }, 5000));
    press({QStringLiteral("Control_L"), QStringLiteral("Alt_L"), QStringLiteral("k")});
    const QString ctrlAltK = QStringLiteral(R"({"carbonKeyCode":40,"carbonModifiers":2304})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedBinding(ShortcutName::showChat()) == ctrlAltK; }, 5000))
        << storedBinding(ShortcutName::showChat()).value_or(QString()).toStdString();
    AppKeyboardUser::pressKeys({QStringLiteral("Escape")});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !user.screenRectOf(QStringLiteral("Reset All to Defaults")).has_value(); }, 5000));

    // The new keys open the popup in Ask mode, and its mode chip names them.
    press({QStringLiteral("Control_L"), QStringLiteral("Alt_L"), QStringLiteral("k")});
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return user.screenRectOf(QStringLiteral("Ask Ctrl+Alt+K")).has_value(); }, 10000));
    EXPECT_FALSE(user.screenRectOf(QStringLiteral("Ask Alt+L")).has_value());
    AppKeyboardUser::saveScreen(QStringLiteral("keyboard-chip-remapped"));
}
