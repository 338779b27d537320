/*
 * Works the shortcuts panel with the keyboard alone and compares what the focus ring, the
 * recorders and the store show. The first test tabs through the fields and then records two
 * chords, starting from whichever field the walk left focused. The second opens the panel afresh
 * for each way of clearing a binding and checks that only the chosen one goes. Both depend on the
 * panel being the active window, because the keys are sent through the X display and not to a
 * widget.
 */
#include "CapturedLog.h"
#include "TestEnvironment.h"
#include "X11TestKeys.h"
#include "core/NotificationCenter.h"
#include "core/UserDefaults.h"
#include "platform/ShortcutStore.h"
#include "platform/x11/X11GlobalHotkeys.h"
#include "shell/ShortcutRecorder.h"
#include "shell/ShortcutsWindow.h"
#include "ui/FocusRing.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class ShortcutsPanelKeyboardDesktopTest : public ::testing::Test {
protected:
    // The body of a destructor runs before the members are destroyed, so the panel closes while
    // the hotkeys and the store it works with still exist. Deferred deletions are sent by hand
    // because no event loop is left running here to deliver them.
    ~ShortcutsPanelKeyboardDesktopTest() override
    {
        if (QWidget* panel = shortcuts.window()) {
            panel->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void tap(const QStringList& held)
    {
        for (const QString& key : held) {
            keys.hold(key);
        }
        for (auto key = held.crbegin(); key != held.crend(); ++key) {
            keys.letGo(*key);
        }
        // Callers look at the focus straight after a tap, so the key events get 100 ms to be
        // delivered first.
        QTest::qWait(100);
    }

    // Null when the focus is on something other than a recorder, such as a field's clear button;
    // the Tab loops use that to pass over such stops.
    ShortcutRecorder* focusedRecorder() { return qobject_cast<ShortcutRecorder*>(QApplication::focusWidget()); }

    // Tabs on until a field other than `from` has the focus.
    ShortcutRecorder* tabToNextField(const ShortcutRecorder* from)
    {
        // One press may not be enough, as a clear button can take the focus between two fields.
        // After four presses without another field the result is null.
        for (int press = 0; press < 4; ++press) {
            tap({QStringLiteral("Tab")});
            if (ShortcutRecorder* recorder = focusedRecorder(); recorder && recorder != from) {
                return recorder;
            }
        }
        return nullptr;
    }

    // Opens the panel with every binding at its default, its keyboard in front.
    QWidget* openPanel()
    {
        // Needed before every case, since the one before it left the chat shortcut cleared.
        shortcuts.resetAllShortcuts();
        shortcuts.show();
        QWidget* panel = shortcuts.window();
        // The condition covers both parts: null comes back when there is no panel and also when it
        // does not become active in time.
        return panel && QTest::qWaitForWindowActive(panel) ? panel : nullptr;
    }

    CapturedLog log;
    UserDefaults defaults{TestEnvironment::home() + QStringLiteral("/Quorbelle.conf")};
    ShortcutStore store{defaults, log.logger()};
    X11GlobalHotkeys hotkeys{store, log.logger(), qgetenv("DISPLAY")};
    NotificationCenter notifications;
    ShortcutsWindow shortcuts{hotkeys, notifications};
    X11TestKeys keys;
};

} // namespace

TEST_F(ShortcutsPanelKeyboardDesktopTest, TabShowsTheFocusedFieldAndReturnRecordsIt)
{
    shortcuts.show();
    QWidget* panel = shortcuts.window();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));

    // Tab walks the fields, each one ringed while it has the focus.
    auto* ring = panel->findChild<FocusRing*>();
    ASSERT_NE(ring, nullptr) << "nothing shows the focus";
    QList<ShortcutRecorder*> visited;
    // Sixteen presses bound the walk. A stop that is no recorder, or one already visited, adds
    // nothing to the list, so going round again does no harm.
    for (int press = 0; press < 16; ++press) {
        tap({QStringLiteral("Tab")});
        if (ShortcutRecorder* recorder = focusedRecorder(); recorder && !visited.contains(recorder)) {
            visited << recorder;
            EXPECT_TRUE(QTest::qWaitFor([&] { return ring->isVisible() && ring->target() == recorder; }, 2000));
            // The field's origin is mapped into the panel's coordinates, and the ring has to
            // enclose the whole field, not just touch it.
            EXPECT_TRUE(ring->geometry().contains(QRect(recorder->mapTo(panel, QPoint()), recorder->size())));
        }
    }
    // Compares the walk with the recorders that exist in the panel, so a field that Tab cannot
    // reach leaves the list one short.
    EXPECT_EQ(visited.size(), panel->findChildren<ShortcutRecorder*>().size()) << "Tab skips fields";

    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    // Window 0 stands for the whole screen, so the picture holds the ring as it is really
    // displayed.
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QStringLiteral("/shortcuts-panel-focus.png"));

    // Return and Space each start a recording of the focused field, which the next chord ends.
    const struct {
        const char* startKey;
        QStringList chord;
        // Differs from case to case, so the binding stored by the first cannot satisfy the check
        // of the second: the 1 gives 18, the 2 gives 19, both with 0xA00 for Alt and Shift.
        StoredShortcut stored;
    } cases[] = {
        {"Return", {QStringLiteral("Alt_L"), QStringLiteral("Shift_L"), QStringLiteral("1")}, {18, 0xA00}},
        {"space", {QStringLiteral("Alt_L"), QStringLiteral("Shift_L"), QStringLiteral("2")}, {19, 0xA00}},
    };
    for (const auto& c : cases) {
        // Taken before the start key is tapped, so the later checks follow this field even if the
        // focus moves.
        ShortcutRecorder* recorder = focusedRecorder();
        ASSERT_NE(recorder, nullptr);
        tap({QString::fromLatin1(c.startKey)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->isRecording(); }, 2000)) << c.startKey;
        tap(c.chord);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder->isRecording(); }, 2000)) << c.startKey;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const auto names = shortcuts.allShortcutNames;
                // Passes whichever name the chord was stored under; the field is not tied to a
                // particular shortcut here.
                return std::any_of(names.cbegin(), names.cend(),
                                   [&](const ShortcutName& name) { return store.shortcut(name) == c.stored; });
            },
            3000))
            << c.startKey;
        // Moves on so that the next case records into a different field.
        ASSERT_NE(tabToNextField(recorder), nullptr);
    }
}

TEST_F(ShortcutsPanelKeyboardDesktopTest, OneShortcutIsClearedByItsButtonOrByDeleteAndBackSpace)
{
    const ShortcutName chat = ShortcutName::showChat();
    const struct {
        const char* how;
        // Tapped one after another, not held together: Tab then space goes from the field to its
        // button and presses it, while Return then BackSpace starts a recording and clears from
        // within it.
        QStringList keys;
    } cases[] = {
        {"its button by space", {QStringLiteral("Tab"), QStringLiteral("space")}},
        {"its button by Return", {QStringLiteral("Tab"), QStringLiteral("Return")}},
        {"Delete on the field", {QStringLiteral("Delete")}},
        {"BackSpace on the field", {QStringLiteral("BackSpace")}},
        {"BackSpace while recording", {QStringLiteral("Return"), QStringLiteral("BackSpace")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QWidget* panel = openPanel();
        ASSERT_NE(panel, nullptr);
        // Without a default binding the check for a cleared one would pass with nothing done.
        ASSERT_TRUE(store.shortcut(chat).has_value());
        auto* ring = panel->findChild<FocusRing*>();
        ASSERT_NE(ring, nullptr);
        // Tab to the Chat Mode field.
        ShortcutRecorder* field = nullptr;
        // Stops at the chat field or after sixteen presses, whichever comes first.
        for (int press = 0; press < 16 && !field; ++press) {
            tap({QStringLiteral("Tab")});
            if (ShortcutRecorder* recorder = focusedRecorder(); recorder && recorder->name() == chat) {
                field = recorder;
            }
        }
        ASSERT_NE(field, nullptr) << "Tab never reaches the Chat Mode field";
        for (const QString& key : c.keys) {
            tap({key});
            if (key == QStringLiteral("Tab")) {
                // The field's own clear button, ringed.
                auto* clear = qobject_cast<QToolButton*>(QApplication::focusWidget());
                ASSERT_NE(clear, nullptr) << "Tab skips the clear button";
                // Rules out the button of a neighbouring field, which would clear another
                // shortcut.
                EXPECT_TRUE(field->isAncestorOf(clear));
                EXPECT_TRUE(QTest::qWaitFor([&] { return ring->isVisible() && ring->target() == clear; }, 2000));
                const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
                QDir().mkpath(folder);
                QGuiApplication::primaryScreen()->grabWindow(0).save(folder +
                                                                     QStringLiteral("/shortcuts-panel-clear.png"));
            }
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !store.shortcut(chat).has_value(); }, 3000));
        EXPECT_EQ(field->text(), QStringLiteral("Record Shortcut"));
        EXPECT_FALSE(field->isRecording());
        // In the button cases the focus has to come back from the button; in the others it must
        // not have left.
        EXPECT_EQ(QApplication::focusWidget(), field) << "the focus stays on the field";
        EXPECT_TRUE(store.shortcut(ShortcutName::magicCopy()).has_value()) << "only that one is cleared";
        panel->close();
        // Carries out pending deletions before the next case opens the panel; the field and ring
        // pointers are not used after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
