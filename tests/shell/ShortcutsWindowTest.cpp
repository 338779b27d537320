/*
 * Checks the shortcuts panel from opening to closing against a real store and fake hotkeys.
 * Showing the panel takes a snapshot of the bindings; closing it fills empty bindings where it can
 * and posts a change only when a key differs from that snapshot. The tests therefore care about
 * when a binding is altered: before the show it is part of the snapshot, while the panel is open
 * it is a change. Tests write to the store directly to prepare a state and mostly go through the
 * hotkeys to act as the user.
 */
#include "shell/ShortcutsWindow.h"
#include "CapturedLog.h"
#include "TestEnvironment.h"
#include "core/NotificationCenter.h"
#include "core/NotificationNames.h"
#include "core/UserDefaults.h"
#include "fakes/FakeGlobalHotkeys.h"
#include "platform/ShortcutStore.h"
#include "shell/GlobalShortcuts.h"
#include "shell/ShortcutRecorder.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A key code and a modifier mask. The refusal test shows how they read: 45 with 0x800 is Alt+N,
// and 0xA00, which is 0x800 plus 0x200, is Alt+Shift.
const StoredShortcut altN{45, 0x800};
const StoredShortcut altF{3, 0x800};

class ShortcutsWindowTest : public ::testing::Test {
public:
    ShortcutsWindowTest()
    {
        // What the launch registration leaves behind.
        for (const auto& [name, binding] : GlobalShortcuts::launchDefaults()) {
            store.setShortcut(name, binding);
        }
    }
    ~ShortcutsWindowTest() override
    {
        // A panel closed by a test is deleted later: it must go before the hotkeys it holds.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    qsizetype changePosts() const
    {
        // The first argument of each recorded signal is the notification's name, so other
        // notifications don't disturb the count.
        return std::count_if(posts.begin(), posts.end(), [](const QList<QVariant>& post) {
            return post[0].toString() == NotificationNames::shortcutsDidChange;
        });
    }

    // The order matters: each member uses ones above it, and destruction runs backwards, so the
    // window goes before the hotkeys and the notification center it was given.
    CapturedLog log;
    UserDefaults defaults{TestEnvironment::home() + QStringLiteral("/Quorbelle.conf")};
    ShortcutStore store{defaults, log.logger()};
    FakeGlobalHotkeys hotkeys{store, log.logger()};
    NotificationCenter notifications;
    QSignalSpy posts{&notifications, &NotificationCenter::posted};
    ShortcutsWindow window{hotkeys, notifications};
};

} // namespace

TEST_F(ShortcutsWindowTest, ClosingRepairsEmptyBindingsAndAnnouncesOnlyChangedKeys)
{
    struct Case {
        const char* what;
        // Runs ahead of the snapshot, so what it sets counts as the old state; `whileOpen` runs
        // after it. An empty function skips the step.
        std::function<void(ShortcutsWindowTest&)> beforeShow;
        std::function<void(ShortcutsWindowTest&)> whileOpen;
        const char* name;
        std::optional<StoredShortcut> afterClose;
        bool announced;
    };
    const Case cases[] = {
        {"a cleared row comes back",
         {},
         [](ShortcutsWindowTest& t) { t.hotkeys.setShortcut(ShortcutName::createSession(), std::nullopt); },
         "createSession",
         altN,
         false},
        {"a reset keeps the launch's Alt+N",
         {},
         [](ShortcutsWindowTest& t) {
             t.hotkeys.setShortcut(ShortcutName::createSession(), altF);
             t.window.resetAllShortcuts();
         },
         "createSession",
         altN,
         false},
        {"a default whose key an Alt binding of agentMode holds stays empty",
         [](ShortcutsWindowTest& t) {
             // Both writes are needed: showChat must be empty to be a candidate for repair, and
             // agentMode must hold key 37 with Alt so that the repair is refused.
             t.store.setShortcut(ShortcutName::showChat(), std::nullopt);
             t.store.setShortcut(ShortcutName::agentMode(), StoredShortcut{37, 0x800});
         },
         {},
         "showChat",
         std::nullopt,
         false},
        {"an unbound name that gets its default counts as changed",
         [](ShortcutsWindowTest& t) { t.store.setShortcut(ShortcutName::writeMode(), std::nullopt); },
         {},
         "writeMode",
         StoredShortcut{13, 0x800},
         true},
        {"a modifier-only change",
         {},
         [](ShortcutsWindowTest& t) {
             // Only the modifier mask is new; the key code stays 8, and the comparison looks at
             // key codes. The next case moves the code from 8 to 7 and is posted.
             t.hotkeys.setShortcut(ShortcutName::magicCopy(), StoredShortcut{8, 0x100});
         },
         "magicCopy",
         StoredShortcut{8, 0x100},
         false},
        {"a new key",
         {},
         [](ShortcutsWindowTest& t) {
             t.hotkeys.setShortcut(ShortcutName::magicCopy(), StoredShortcut{7, 0x800});
         },
         "magicCopy",
         StoredShortcut{7, 0x800},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so each starts by writing the launch bindings over what the
        // one before left. Only names in that list are put back.
        for (const auto& [name, binding] : GlobalShortcuts::launchDefaults()) {
            store.setShortcut(name, binding);
        }
        if (c.beforeShow) {
            c.beforeShow(*this);
        }
        // Cleared after the preparation, so the count covers just this showing and closing.
        posts.clear();
        window.show();
        ASSERT_TRUE(window.window());
        if (c.whileOpen) {
            c.whileOpen(*this);
        }
        window.window()->close();
        // The window must forget its panel during the close itself; no events are processed in
        // between.
        EXPECT_FALSE(window.window());
        EXPECT_EQ(store.shortcut(ShortcutName(QString::fromLatin1(c.name))), c.afterClose);
        EXPECT_EQ(changePosts(), c.announced ? 1 : 0);
    }
}

TEST_F(ShortcutsWindowTest, ARefusedKeyNamesTheShortcutThatHoldsIt)
{
    EXPECT_EQ(ShortcutsWindow::refusalText(altN, ShortcutName::createSession()),
              QStringLiteral("Alt+N is already the key of Clear Session."));
    // A shortcut the panel has no row for is named as ours all the same.
    EXPECT_EQ(ShortcutsWindow::refusalText(StoredShortcut{8, 0xA00}, ShortcutName::magicCopyScrolling()),
              QStringLiteral("Alt+Shift+C is already the key of another Quorbelle shortcut."));
}

TEST_F(ShortcutsWindowTest, EveryShowBuildsANewPanelAndRetakesTheSnapshot)
{
    window.show();
    QWidget* first = window.window();
    EXPECT_EQ(window.previousShortcuts().value(ShortcutName::createSession()), altN);
    // The snapshot holds bound names only. Six are bound here, and writeMode drops out of the next
    // snapshot once its binding is removed.
    EXPECT_EQ(window.previousShortcuts().size(), 6);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Keyboard Shortcuts"));
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);

    hotkeys.setShortcut(ShortcutName::createSession(), altF);
    store.setShortcut(ShortcutName::writeMode(), std::nullopt);
    window.show();
    EXPECT_NE(window.window(), first);
    EXPECT_EQ(window.previousShortcuts().value(ShortcutName::createSession()), altF);
    EXPECT_FALSE(window.previousShortcuts().contains(ShortcutName::writeMode()));
    QWidget* second = window.window();
    // The first panel is still used after the second show, so it must not be deleted on the spot.
    // Its late close must not clear the pointer to the panel that replaced it.
    first->close();
    EXPECT_EQ(window.window(), second);
}

TEST_F(ShortcutsWindowTest, TheUnusedChangeReactionRestoresADefaultOnlyForAnEmptyRow)
{
    store.setShortcut(ShortcutName::castSpell(), std::nullopt);
    store.setShortcut(ShortcutName::agentMode(), std::nullopt);
    // Both names are empty when reported, yet only castSpell has a default to return to; agentMode
    // stays empty. The third call passes a plain string instead of a ShortcutName, which must do
    // no harm.
    window.shortcutDidChange(QVariant::fromValue(ShortcutName::castSpell()));
    window.shortcutDidChange(QVariant::fromValue(ShortcutName::agentMode()));
    window.shortcutDidChange(QVariant(QStringLiteral("castSpell")));
    EXPECT_EQ(store.shortcut(ShortcutName::castSpell()), StoredShortcut({1, 0x800}));
    EXPECT_FALSE(store.shortcut(ShortcutName::agentMode()));
}

TEST_F(ShortcutsWindowTest, EscapeEndsARecordingFirstAndThenClosesThePanel)
{
    window.show();
    // Closing may delete the panel, so a guarded pointer is kept, and the last check accepts
    // either a deleted panel or a hidden one.
    QPointer<QWidget> panel = window.window();
    auto* recorder = panel->findChild<ShortcutRecorder*>();
    ASSERT_NE(recorder, nullptr);
    recorder->setFocus();
    QTest::keyClick(recorder, Qt::Key_Space);
    ASSERT_TRUE(recorder->isRecording());

    // The same key goes to the same widget twice. While recording, the recorder keeps the Escape
    // for itself; once idle, it lets the key reach the panel.
    QTest::keyClick(recorder, Qt::Key_Escape);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(panel->isVisible()) << "the Escape was the recording's";

    QTest::keyClick(recorder, Qt::Key_Escape);
    EXPECT_TRUE(panel.isNull() || !panel->isVisible());
    EXPECT_EQ(window.window(), nullptr);
}
