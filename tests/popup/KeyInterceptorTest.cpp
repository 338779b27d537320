/*
 * Checks which key presses count as the copy shortcut, by passing key events built by hand to a
 * static function, with no widget or event loop.
 */
#include "popup/KeyInterceptor.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

TEST(KeyInterceptorTest, CtrlCWithOrWithoutShiftIsTakenOtherKeysAreNot)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool taken;
    };
    // Both halves are needed: C without Ctrl fails, and so does Ctrl with another letter.
    for (const Case& c :
         {Case{Qt::Key_C, Qt::ControlModifier, true}, Case{Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, true},
          Case{Qt::Key_C, Qt::NoModifier, false}, Case{Qt::Key_V, Qt::ControlModifier, false},
          Case{Qt::Key_A, Qt::ControlModifier, false}, Case{Qt::Key_C, Qt::AltModifier, false}}) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.modifiers.toInt());
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(KeyInterceptor::isCommandC(event), c.taken);
    }
}
