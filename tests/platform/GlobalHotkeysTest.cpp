/*
 * Drives the global hotkey logic through a fake that records which names are grabbed and lets a
 * test press and release them. Bindings go from the hotkeys or the store into an ini-backed
 * settings object, and a name is grabbed once it has both a binding and a handler, in whichever
 * order the two arrive. Problems and changes are observed through signals, through the per-name
 * problem state and through the captured log, which keeps growing for the whole of a test.
 */
#include "CapturedLog.h"
#include "TestEnvironment.h"
#include "core/UserDefaults.h"
#include "fakes/FakeGlobalHotkeys.h"
#include "platform/ShortcutStore.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

const StoredShortcut altC{8, 0x800};
const StoredShortcut altV{9, 0x800};

class GlobalHotkeysTest : public ::testing::Test {
protected:
    // Declaration order matters from here on: the settings need the path, the store needs the
    // settings and the log, and the hotkeys need the store, so each must be built before the one
    // that takes it.
    QString iniPath = TestEnvironment::home() + QStringLiteral("/Quorbelle.conf");
    CapturedLog log;
    UserDefaults defaults{iniPath};
    ShortcutStore store{defaults, log.logger()};
    FakeGlobalHotkeys hotkeys{store, log.logger()};
    QStringList fired;

    // Registers a key-down and a key-up handler that append to `fired`, so one press and release
    // of magicCopy leaves "magicCopy down", "magicCopy up" in that order.
    void handleBoth(const ShortcutName& name)
    {
        hotkeys.onKeyDown(name, [this, name] { fired << name.rawValue() + QStringLiteral(" down"); });
        hotkeys.onKeyUp(name, [this, name] { fired << name.rawValue() + QStringLiteral(" up"); });
    }
};

} // namespace

TEST_F(GlobalHotkeysTest, BindingsAreStoredAsJsonTextAndSurviveARereadOfTheFile)
{
    EXPECT_FALSE(store.shortcut(ShortcutName::magicCopy()));
    store.setShortcut(ShortcutName::magicCopy(), StoredShortcut{8, 0xA00});
    // The modifiers are written in decimal: 0xA00 becomes 2560.
    EXPECT_EQ(defaults.stringValue(QStringLiteral("GlobalShortcut_magicCopy")),
              QStringLiteral(R"({"carbonKeyCode":8,"carbonModifiers":2560})"));
    // The second settings object reads the same file, so the value has to be on disk before it is
    // built.
    defaults.flush();
    UserDefaults reread(iniPath);
    EXPECT_EQ(ShortcutStore(reread, log.logger()).shortcut(ShortcutName::magicCopy()), StoredShortcut({8, 0xA00}));

    // Clearing a binding removes its key altogether instead of storing an empty value.
    store.setShortcut(ShortcutName::magicCopy(), std::nullopt);
    EXPECT_FALSE(defaults.contains(QStringLiteral("GlobalShortcut_magicCopy")));
}

TEST_F(GlobalHotkeysTest, AValueThatIsNoBindingReadsAsUnboundWithOneWarning)
{
    // Written past the store, as a hand-edited settings file would be, because the store itself
    // writes only its JSON form.
    defaults.setString(QStringLiteral("GlobalShortcut_showChat"), QStringLiteral("Alt+L"));
    EXPECT_FALSE(store.shortcut(ShortcutName::showChat()));
    // The second read gives the same answer but must not log again, which is why the count below
    // is one and not two.
    EXPECT_FALSE(store.shortcut(ShortcutName::showChat()));
    EXPECT_EQ(log.linesContaining(QStringLiteral("GlobalShortcut_showChat is not a binding")).size(), 1);
    // Reading leaves the unusable value in place; it is not erased.
    EXPECT_TRUE(defaults.contains(QStringLiteral("GlobalShortcut_showChat")));
}

TEST_F(GlobalHotkeysTest, OnlyNamesWithABindingAndAHandlerAreGrabbedAndFire)
{
    hotkeys.setShortcut(ShortcutName::magicCopy(), altC);
    hotkeys.setShortcut(ShortcutName::enrichedPaste(), altV);
    EXPECT_TRUE(hotkeys.grabbedNames().isEmpty());

    // Now magicCopy has a binding and handlers, showChat only handlers and enrichedPaste only a
    // binding, so just the first is grabbed.
    handleBoth(ShortcutName::magicCopy());
    handleBoth(ShortcutName::showChat());
    EXPECT_EQ(hotkeys.grabbedNames(), QList{ShortcutName::magicCopy()});

    hotkeys.press(ShortcutName::magicCopy());
    hotkeys.release(ShortcutName::magicCopy());
    EXPECT_EQ(fired, QStringList({"magicCopy down", "magicCopy up"}));

    hotkeys.removeAllHandlers();
    EXPECT_TRUE(hotkeys.grabbedNames().isEmpty());
}

TEST_F(GlobalHotkeysTest, ANewBindingIsGrabbedAtOnceAndAnnounced)
{
    handleBoth(ShortcutName::writeMode());
    QSignalSpy changed(&hotkeys, &GlobalHotkeys::shortcutChanged);
    // The handlers are already there, so the binding alone completes the pair and the grab follows
    // without another call.
    hotkeys.setShortcut(ShortcutName::writeMode(), StoredShortcut{13, 0x800});
    EXPECT_TRUE(hotkeys.isGrabbed(ShortcutName::writeMode()));
    // Asserted, not expected, since the next line indexes the first emission.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<ShortcutName>(), ShortcutName::writeMode());
    hotkeys.setShortcut(ShortcutName::writeMode(), std::nullopt);
    EXPECT_FALSE(hotkeys.isGrabbed(ShortcutName::writeMode()));
}

TEST_F(GlobalHotkeysTest, BindingsThatCannotWorkAreReportedWithAWarning)
{
    struct Case {
        const char* what;
        StoredShortcut first;
        StoredShortcut second;
        bool secondTakenElsewhere;
        GlobalHotkeys::Problem secondProblem;
        const char* warning;
    };
    const Case cases[] = {
        {"one of our names holds it", altC, altC, false, GlobalHotkeys::Problem::taken, "already the key of magicCopy"},
        {"another application holds it", altC, altV, true, GlobalHotkeys::Problem::taken, nullptr},
        {"no modifier", altC, StoredShortcut{9, 0}, false, GlobalHotkeys::Problem::noModifier,
         "enrichedPaste (V) has no Ctrl, Alt or Super"},
        {"Shift alone", altC, StoredShortcut{9, 0x200}, false, GlobalHotkeys::Problem::noModifier,
         "enrichedPaste (Shift+V) has no Ctrl, Alt or Super"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Bindings outlast a round, so the handlers go first: nothing is grabbed while the two
        // names get their new keys.
        hotkeys.removeAllHandlers();
        hotkeys.takenElsewhere = c.secondTakenElsewhere ? QList{c.second} : QList<StoredShortcut>{};
        hotkeys.setShortcut(ShortcutName::magicCopy(), c.first);
        hotkeys.setShortcut(ShortcutName::enrichedPaste(), c.second);
        // Created once the old handlers are gone and the keys are set, so the one change it counts
        // comes from the two registrations below.
        QSignalSpy problemChanged(&hotkeys, &GlobalHotkeys::problemChanged);
        // The order decides who wins when both names have the same key: in the first row magicCopy
        // is grabbed first and keeps altC, and enrichedPaste is the one reported as taken.
        handleBoth(ShortcutName::magicCopy());
        handleBoth(ShortcutName::enrichedPaste());

        EXPECT_EQ(hotkeys.grabbedNames(), QList{ShortcutName::magicCopy()});
        EXPECT_EQ(hotkeys.problem(ShortcutName::magicCopy()), GlobalHotkeys::Problem::none);
        EXPECT_EQ(hotkeys.problem(ShortcutName::enrichedPaste()), c.secondProblem);
        EXPECT_FALSE(GlobalHotkeys::problemText(c.secondProblem).isEmpty());
        EXPECT_EQ(problemChanged.size(), 1);
        if (c.warning) {
            // The log is not cleared between rounds, so a count of one holds only because each
            // warning text belongs to a single row.
            EXPECT_EQ(log.linesContaining(QString::fromLatin1(c.warning)).size(), 1);
        }
    }
    // With no handler the name no longer tries to grab its key, so its last problem is cleared
    // too.
    hotkeys.removeAllHandlers();
    EXPECT_EQ(hotkeys.problem(ShortcutName::enrichedPaste()), GlobalHotkeys::Problem::none);
}

TEST_F(GlobalHotkeysTest, SuspendingLetsGoOfEveryGrabUntilResumed)
{
    hotkeys.setShortcut(ShortcutName::magicCopy(), altC);
    handleBoth(ShortcutName::magicCopy());
    hotkeys.suspend();
    EXPECT_TRUE(hotkeys.grabbedNames().isEmpty());
    // A binding set while suspended is kept but not grabbed; the resume below picks it up.
    hotkeys.setShortcut(ShortcutName::magicCopy(), altV);
    EXPECT_TRUE(hotkeys.grabbedNames().isEmpty());
    hotkeys.resume();
    EXPECT_EQ(hotkeys.grabbedNames(), QList{ShortcutName::magicCopy()});
}
