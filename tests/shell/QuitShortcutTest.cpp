/*
 * Checks that Ctrl+Q sent to a field runs the quit callback, and that a recording ShortcutRecorder
 * gets the keys instead. The window is not handed to `quit`, which therefore has to notice the
 * press by itself. The callback only counts, so the test can go on after a quit.
 */
#include "shell/QuitShortcut.h"
#include "CapturedLog.h"
#include "TestEnvironment.h"
#include "core/UserDefaults.h"
#include "fakes/FakeGlobalHotkeys.h"
#include "platform/ShortcutStore.h"
#include "shell/ShortcutRecorder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class QuitShortcutTest : public ::testing::Test {
protected:
    void press(QWidget* target, QKeyCombination keys)
    {
        QKeyEvent event(QEvent::KeyPress, keys.key(), keys.keyboardModifiers());
        // sendEvent() delivers before it returns, so the event can live on the stack and `quits`
        // can be read right after.
        QApplication::sendEvent(target, &event);
    }

    CapturedLog log;
    UserDefaults defaults{TestEnvironment::home() + QStringLiteral("/Quorbelle.conf")};
    ShortcutStore store{defaults, log.logger()};
    FakeGlobalHotkeys hotkeys{store, log.logger()};
    // Declared before `quit`, whose callback writes to it.
    int quits = 0;
    QuitShortcut quit{[this] { ++quits; }};
};

} // namespace

TEST_F(QuitShortcutTest, CtrlQQuitsFromAnyWindowUnlessAShortcutIsBeingRecorded)
{
    QWidget window;
    auto* field = new QLineEdit;
    auto* recorder = new ShortcutRecorder(hotkeys, ShortcutName::magicCopy());
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(recorder);

    press(field, QKeyCombination(Qt::ControlModifier, Qt::Key_Q));
    EXPECT_EQ(quits, 1);
    // Other keys, and Q with other modifiers, reach the field.
    press(field, QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Q));
    press(field, QKeyCombination(Qt::NoModifier, Qt::Key_Q));
    EXPECT_EQ(quits, 1);

    window.show();
    window.activateWindow();
    // focusWidget() is null while no window of the application is active, so the focus check below
    // depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(recorder->isRecording());
    ASSERT_EQ(QApplication::focusWidget(), recorder);
    press(recorder, QKeyCombination(Qt::ControlModifier, Qt::Key_Q));
    EXPECT_EQ(quits, 1) << "the recorder takes Ctrl+Q as the shortcut being recorded";
}
