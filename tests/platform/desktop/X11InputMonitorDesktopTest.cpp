/*
 * Checks which mouse presses reach a monitor's callback, and what the window system tells of the
 * focused window. The input tests share a fixture that puts another application's window at a
 * fixed place, sends clicks through a test pointer and counts callbacks in one number. Each
 * callback adds its own amount, so the total tells which monitor heard what. A press that should
 * go unheard is followed by one that should be heard, since waiting on silence alone would prove
 * nothing. The last test uses no fixture and matches the focused window against the window list.
 */
#include "ContextTarget.h"
#include "TypingTarget.h"
#include "X11TestPointer.h"

#include "platform/x11/X11InputMonitor.h"
#include "platform/x11/X11WindowSystem.h"

#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

// Clicks land in another application's window at a known place.
class X11InputMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(target.start());
        ASSERT_TRUE(monitor.isAvailable());
    }

    // Runs until `count` presses were heard; a press that is not heard shows by the next one that is.
    bool heard(int count)
    {
        // A total that has already passed the count never matches again, so one press too many
        // fails just as a missing one does.
        return waitUntil([&] { return presses == count; }) && presses == count;
    }

    ContextTarget target{{QStringLiteral("--colour"), QStringLiteral("blue"), QStringLiteral("--rect"),
                          QStringLiteral("100,100,400,300")}};
    // Inside the target's rectangle, which spans x from 100 to 499 and y from 100 to 399.
    const QPoint inTarget{300, 250};
    X11InputMonitor monitor;
    X11TestPointer pointer;
    int presses = 0;
};

TEST_F(X11InputMonitorTest, HearsLeftAndRightPressesButNotTheWheelOrTheMiddleButton)
{
    const std::optional<InputMonitor::Token> token = monitor.addMouseDownMonitor([this] { ++presses; });
    ASSERT_TRUE(token);

    pointer.click(inTarget);
    EXPECT_TRUE(heard(1));
    pointer.rightClick(inTarget);
    EXPECT_TRUE(heard(2));
    pointer.wheel(inTarget, 3);
    pointer.middleClick(inTarget);
    pointer.click(inTarget);
    EXPECT_TRUE(heard(3)) << "neither the wheel nor the middle button counts";

    monitor.removeMonitor(*token);
    pointer.click(inTarget);
    // Adding 10 tells the two monitors apart: after 3 presses, only the new one hearing only the
    // last click gives 13, while the removed one still counting would add 1 to that.
    const std::optional<InputMonitor::Token> again = monitor.addMouseDownMonitor([this] { presses += 10; });
    pointer.click(inTarget);
    EXPECT_TRUE(heard(13)) << "a removed monitor hears nothing";
    monitor.removeMonitor(*again);
}

TEST_F(X11InputMonitorTest, APressFromBeforeAMonitorWasAddedIsNotHeardByIt)
{
    // The first monitor's press is still unread when it is removed: it counts for no later monitor
    // (a stale press would make 20 or 210 of the 10 and 110 below).
    const std::optional<InputMonitor::Token> first = monitor.addMouseDownMonitor([this] { ++presses; });
    pointer.click(inTarget);
    monitor.removeMonitor(*first);
    const std::optional<InputMonitor::Token> second = monitor.addMouseDownMonitor([this] { presses += 10; });
    pointer.click(inTarget);
    EXPECT_TRUE(heard(10)) << presses;
    monitor.removeMonitor(*second);
    const std::optional<InputMonitor::Token> third = monitor.addMouseDownMonitor([this] { presses += 100; });
    pointer.click(inTarget);
    EXPECT_TRUE(heard(110)) << presses;
    monitor.removeMonitor(*third);
}

TEST_F(X11InputMonitorTest, PressesOnOurOwnWindowsDoNotCount)
{
    QWidget own;
    own.setWindowTitle(QStringLiteral("Our own window"));
    // Lies to the right of the target, which ends at x 499, so a click at its centre cannot land
    // in the target.
    own.setGeometry(600, 100, 300, 200);
    own.show();
    ASSERT_TRUE(waitUntil([&] { return own.isVisible() && own.windowHandle()->isExposed(); }));
    // Sits over the target but takes no input, so a press at its centre goes to the target beneath
    // and has to count.
    QWidget clickThrough(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    clickThrough.setGeometry(200, 200, 80, 80);
    clickThrough.show();

    const std::optional<InputMonitor::Token> token = monitor.addMouseDownMonitor([this] { ++presses; });
    pointer.click(own.geometry().center());
    // Raw presses carry no position: the pointer is looked at when the press is read.
    QTest::qWait(300);
    // Had the pointer moved here before the press on our own window was read, that press would be
    // taken for one in the target and the total would be 2.
    pointer.click(inTarget);
    EXPECT_TRUE(heard(1));
    pointer.click(clickThrough.geometry().center());
    EXPECT_TRUE(heard(2)) << "a window that lets clicks through is not in the way";
    monitor.removeMonitor(*token);
}

TEST(X11WindowSystemFocus, TellsTheFocusedWindowAndWhetherACompositorRuns)
{
    ContextTarget target({QStringLiteral("--colour"), QStringLiteral("green"), QStringLiteral("--rect"),
                          QStringLiteral("150,160,420,310")});
    ASSERT_TRUE(target.start());
    X11WindowSystem windows(X11Connection::shared());
    const std::optional<FocusedWindow> focusedWindow = windows.focusedWindow();
    ASSERT_TRUE(focusedWindow);
    const quint64 focused = focusedWindow->id;
    bool found = false;
    for (const WindowDescription& window : windows.onScreenWindows().value_or(QList<WindowDescription>())) {
        // Both the window number and the owning process must match, so another application's
        // window having the focus does not pass.
        found = found || (window.number && quint64(*window.number) == focused &&
                          window.ownerProcessIdentifier == target.processIdentifier());
    }
    EXPECT_TRUE(found) << "the focused window is the target's";
    EXPECT_FALSE(windows.hasCompositor()) << "the test display runs no compositor";
}
