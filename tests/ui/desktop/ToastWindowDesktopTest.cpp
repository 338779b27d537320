/*
 * Shows real toasts on the desktop and checks where they appear, that they leave the keyboard
 * focus alone and that they close themselves. The pointer is moved first and waited for, because
 * the toast is placed by it. Each toast is held in a QPointer, which turns null once the toast has
 * been deleted, and that is how the tests see it close.
 */
#include "ui/ToastPlacement.h"
#include "ui/ToastWindow.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A window of "the application the user works in", with the keyboard focus.
class FocusedEditor {
public:
    // Activation is up to the window system and may be refused, so the constructor waits for it
    // and keeps the outcome. The ASSERT macros return from the function they stand in and cannot
    // be used in a constructor; the test asserts isActive() instead.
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
    // Both parts are needed: a widget can be the focus widget of its window only while that window
    // is the active one, and a toast taking over would change the active window.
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
    // Moving the pointer can take effect later than the call, and the place expected below is
    // worked out from (700, 400).
    ASSERT_TRUE(QTest::qWaitFor([] { return QCursor::pos() == QPoint(700, 400); }, 2000));

    QPointer<ToastWindow> toast = new ToastWindow(QStringLiteral("Settings saved successfully"), ToastKind::success);
    toast->show(0.3);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toast.data(), 2000));

    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(toast->frameGeometry().topLeft(), ToastPlacement::topLeft(QPoint(700, 400), toast->size(), visible));
    EXPECT_TRUE(editor.hasFocus());

    // The toast is never deleted by the test, so a null pointer means it deleted itself.
    EXPECT_TRUE(QTest::qWaitFor([&toast] { return toast.isNull(); }, 3000)) << "the toast did not close itself";
    // Closing is checked separately from showing, as either could move the focus.
    EXPECT_TRUE(editor.hasFocus());
}

TEST(ToastWindowDesktop, TwoToastsEachCloseAfterTheirOwnDuration)
{
    QPointer<ToastWindow> first = new ToastWindow(QStringLiteral("New session created"), ToastKind::info);
    first->show(0.2);
    QPointer<ToastWindow> second = new ToastWindow(QStringLiteral("Failed to save settings"), ToastKind::error);
    // The durations lie far apart, so the second toast must still be there when the first has
    // gone; a timer shared by both would close them together or keep the first too long.
    second->show(1.5);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first.data(), 2000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second.data(), 2000));

    ASSERT_TRUE(QTest::qWaitFor([&first] { return first.isNull(); }, 3000));
    // Has to pass before the next line, which reads through the pointer.
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&second] { return second.isNull(); }, 3000));
}

// The pointer on a panel's title bar, as when a paste shortcut is held over the chat popup: the
// toast goes beside the panel, where it hides none of it.
TEST(ToastWindowDesktop, ShowsBesideAPanelInUseRatherThanOverIt)
{
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    panel.setStyleSheet(QStringLiteral("background: #2f6fd0;"));
    panel.setGeometry(700, 300, 420, 540);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // A point inside the panel: placed by the pointer alone, the toast would start at (800, 330)
    // and cover part of it. The panel's rectangle is not handed over here, so the toast has to
    // find the panel itself.
    QCursor::setPos(800, 310);
    ASSERT_TRUE(QTest::qWaitFor([] { return QCursor::pos() == QPoint(800, 310); }, 2000));

    QPointer<ToastWindow> toast = new ToastWindow(QStringLiteral("Hold to choose a context"), ToastKind::info);
    toast->show(1.0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toast.data(), 2000));
    EXPECT_FALSE(toast->frameGeometry().intersects(panel.frameGeometry()))
        << toast->frameGeometry().x() << "," << toast->frameGeometry().y();
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    // Saving an image does not create missing folders. The picture is taken before the wait below,
    // while the toast is still up.
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QStringLiteral("/toast-beside-panel.png"));
    EXPECT_TRUE(QTest::qWaitFor([&toast] { return toast.isNull(); }, 3000));
}
