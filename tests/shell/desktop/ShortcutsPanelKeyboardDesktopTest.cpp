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
#include <gtest/gtest.h>

namespace {

class ShortcutsPanelKeyboardDesktopTest : public ::testing::Test {
protected:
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
        QTest::qWait(100);
    }

    ShortcutRecorder* focusedRecorder() { return qobject_cast<ShortcutRecorder*>(QApplication::focusWidget()); }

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
    for (int press = 0; press < 8; ++press) {
        tap({QStringLiteral("Tab")});
        if (ShortcutRecorder* recorder = focusedRecorder(); recorder && !visited.contains(recorder)) {
            visited << recorder;
            EXPECT_TRUE(QTest::qWaitFor([&] { return ring->isVisible() && ring->target() == recorder; }, 2000));
            EXPECT_TRUE(ring->geometry().contains(QRect(recorder->mapTo(panel, QPoint()), recorder->size())));
        }
    }
    EXPECT_EQ(visited.size(), panel->findChildren<ShortcutRecorder*>().size()) << "Tab skips fields";

    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QStringLiteral("/shortcuts-panel-focus.png"));

    // Return and Space each start a recording of the focused field, which the next chord ends.
    const struct {
        const char* startKey;
        QStringList chord;
        StoredShortcut stored;
    } cases[] = {
        {"Return", {QStringLiteral("Alt_L"), QStringLiteral("Shift_L"), QStringLiteral("1")}, {18, 0xA00}},
        {"space", {QStringLiteral("Alt_L"), QStringLiteral("Shift_L"), QStringLiteral("2")}, {19, 0xA00}},
    };
    for (const auto& c : cases) {
        ShortcutRecorder* recorder = focusedRecorder();
        ASSERT_NE(recorder, nullptr);
        tap({QString::fromLatin1(c.startKey)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->isRecording(); }, 2000)) << c.startKey;
        tap(c.chord);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder->isRecording(); }, 2000)) << c.startKey;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const auto names = shortcuts.allShortcutNames;
                return std::any_of(names.cbegin(), names.cend(),
                                   [&](const ShortcutName& name) { return store.shortcut(name) == c.stored; });
            },
            3000))
            << c.startKey;
        tap({QStringLiteral("Tab")});
    }
}
