#include "ui/ToastPlacement.h"
#include "ui/ToastWindow.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A window of "the application the user works in", with the keyboard focus.
class FocusedEditor {
public:
    FocusedEditor()
    {
        m_editor.setWindowTitle(QStringLiteral("Editor"));
        m_editor.setGeometry(100, 100, 400, 40);
        m_editor.show();
        m_editor.activateWindow();
        m_active = QTest::qWaitForWindowActive(&m_editor, 5000);
        m_editor.setFocus();
    }
    bool isActive() const { return m_active; }
    bool hasFocus() const { return QApplication::activeWindow() == &m_editor && m_editor.hasFocus(); }

private:
    QLineEdit m_editor;
    bool m_active = false;
};

} // namespace

TEST(ToastWindowDesktop, ShowsBesideThePointerWithoutTakingFocusAndClosesItself)
{
    FocusedEditor editor;
    ASSERT_TRUE(editor.isActive());
    QCursor::setPos(700, 400);
    ASSERT_TRUE(QTest::qWaitFor([] { return QCursor::pos() == QPoint(700, 400); }, 2000));

    QPointer<ToastWindow> toast = new ToastWindow(QStringLiteral("Settings saved successfully"), ToastKind::success);
    toast->show(0.3);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toast.data(), 2000));

    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(toast->frameGeometry().topLeft(), ToastPlacement::topLeft(QPoint(700, 400), toast->size(), visible));
    EXPECT_TRUE(editor.hasFocus());

    EXPECT_TRUE(QTest::qWaitFor([&toast] { return toast.isNull(); }, 3000)) << "the toast did not close itself";
    EXPECT_TRUE(editor.hasFocus());
}

TEST(ToastWindowDesktop, TwoToastsEachCloseAfterTheirOwnDuration)
{
    QPointer<ToastWindow> first = new ToastWindow(QStringLiteral("New session created"), ToastKind::info);
    first->show(0.2);
    QPointer<ToastWindow> second = new ToastWindow(QStringLiteral("Failed to save settings"), ToastKind::error);
    second->show(1.5);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first.data(), 2000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second.data(), 2000));

    ASSERT_TRUE(QTest::qWaitFor([&first] { return first.isNull(); }, 3000));
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&second] { return second.isNull(); }, 3000));
}
