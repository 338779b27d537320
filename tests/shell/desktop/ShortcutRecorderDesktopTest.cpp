/*
 * Types real chords on the X display into a ShortcutRecorder and reads the outcome from the same
 * store the hotkeys use. The one test is a sequence in which each step builds on the last: a chord
 * that is already taken is refused, a free one is stored, a bare key and Esc change nothing, and
 * with the focus elsewhere the other shortcut fires again. Key events arrive through the X server
 * and the event loop, so results are polled for.
 */
#include "CapturedLog.h"
#include "TestEnvironment.h"
#include "X11TestKeys.h"
#include "core/UserDefaults.h"
#include "platform/ShortcutStore.h"
#include "platform/x11/X11GlobalHotkeys.h"
#include "shell/ShortcutRecorder.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class ShortcutRecorderDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This binding serves twice: it is the chord the recorder must refuse, and the one that
        // must fire again at the end.
        hotkeys.setShortcut(ShortcutName::magicCopy(), StoredShortcut{7, 0x800});
        hotkeys.onKeyUp(ShortcutName::magicCopy(), [this] { ++magicCopies; });
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(recorder);
        layout->addWidget(elsewhere);
        window.show();
        window.activateWindow();
        // A fatal failure in SetUp keeps the test body from running, so no keys are typed at a
        // window that never became active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion; a key left down would stay down on the X
        // server and turn later typing into chords.
        for (const char* key : {"x", "1", "Shift_L", "Alt_L"}) {
            keys.letGo(QString::fromLatin1(key));
        }
    }

    void chord(const QStringList& held)
    {
        for (const QString& key : held) {
            keys.hold(key);
        }
        // Releases in reverse, so for Alt_L and x the x goes up while Alt is still held.
        for (auto key = held.crbegin(); key != held.crend(); ++key) {
            keys.letGo(*key);
        }
    }

    bool recordedFor(const ShortcutName& name, const StoredShortcut& expected)
    {
        return QTest::qWaitFor([&] { return store.shortcut(name) == expected; }, 3000);
    }

    CapturedLog log;
    // Declaration order matters from here on: the store uses the defaults and the hotkeys use the
    // store.
    UserDefaults defaults{TestEnvironment::home() + QStringLiteral("/Quorbelle.conf")};
    ShortcutStore store{defaults, log.logger()};
    X11GlobalHotkeys hotkeys{store, log.logger(), qgetenv("DISPLAY")};
    X11TestKeys keys;
    int magicCopies = 0;
    QWidget window;
    // The layout in SetUp hands both widgets to the window, which deletes them while the hotkeys,
    // declared earlier, still exist.
    ShortcutRecorder* recorder = new ShortcutRecorder(hotkeys, ShortcutName::enrichedPaste());
    QLineEdit* elsewhere = new QLineEdit;
};

} // namespace

TEST_F(ShortcutRecorderDesktopTest, RecordsTheKeysTypedWhileTheShortcutsRest)
{
    EXPECT_EQ(recorder->text(), QStringLiteral("Record Shortcut"));
    QTest::mouseClick(recorder, Qt::LeftButton);
    // Typing before the hotkeys are suspended could fire magic copy instead of reaching the
    // recorder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->hasFocus() && hotkeys.isSuspended(); }));

    // Magic copy's own key: refused at once, and the shortcut does not fire while recording.
    QList<std::pair<StoredShortcut, std::optional<ShortcutName>>> refusals;
    QObject::connect(recorder, &ShortcutRecorder::refusalChanged,
                     [&](const StoredShortcut& shortcut, const std::optional<ShortcutName>& holder) {
                         refusals.append({shortcut, holder});
                     });
    chord({"Alt_L", "x"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return refusals.size() == 1; }, 3000));
    EXPECT_EQ(refusals.first().first, StoredShortcut({7, 0x800}));
    EXPECT_EQ(refusals.first().second, ShortcutName::magicCopy());
    EXPECT_EQ(store.shortcut(ShortcutName::enrichedPaste()), std::nullopt);
    EXPECT_EQ(recorder->text(), QStringLiteral("Record Shortcut"));
    EXPECT_EQ(magicCopies, 0) << "the shortcut fired while being recorded";

    // Shift makes the key "!", but the key is still the 1. The new recording ends the refusal.
    QTest::mouseClick(recorder, Qt::LeftButton);
    // The click alone reports a second change, this time without a holder, so the count goes from
    // 1 to 2.
    EXPECT_EQ(refusals.size(), 2);
    EXPECT_EQ(refusals.last().second, std::nullopt);
    chord({"Alt_L", "Shift_L", "1"});
    // Alt alone gave 0x800 above; Shift adds 0x200, which makes 0xA00.
    ASSERT_TRUE(recordedFor(ShortcutName::enrichedPaste(), StoredShortcut{18, 0xA00}));
    EXPECT_EQ(recorder->text(), QStringLiteral("Alt+Shift+1"));

    // Esc and a bare key record nothing.
    QTest::mouseClick(recorder, Qt::LeftButton);
    chord({"x"});
    chord({"Escape"});
    // There is no change to wait for, so a fixed pause gives an unwanted one time to show.
    QTest::qWait(100);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(store.shortcut(ShortcutName::enrichedPaste()), StoredShortcut({18, 0xA00}));

    // The grabs come back with the focus elsewhere.
    elsewhere->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hotkeys.isSuspended(); }));
    chord({"Alt_L", "x"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return magicCopies == 1; }, 3000));
    // An empty field shows that the grab took the chord and no x was typed.
    EXPECT_TRUE(elsewhere->text().isEmpty());
}
