/*
 * Checks the docking against real X11 windows of two other processes: each is narrowed to leave a
 * strip at the right of the screen free, then both get their old frames back. The windows are
 * found by process id and read through X11WindowSystem. Frame changes are waited for, because the
 * window system applies them in its own time.
 */
#include "CapturedLog.h"
#include "ContextTarget.h"
#include "TypingTarget.h"
#include "X11TestWindows.h"

#include "platform/x11/X11WindowSystem.h"
#include "popup/RightEdgeDocking.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

TEST(RightEdgeDockingDesktop, NarrowsTheWindowsTheUserGoesToAndPutsThemBack)
{
    CapturedLog log;
    X11WindowSystem windows(X11Connection::shared());
    RightEdgeDocking docking(windows, log.logger());
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect strip = RightEdgeDocking::strip(visible, 400);

    ContextTarget wide({QStringLiteral("--colour"), QStringLiteral("green"), QStringLiteral("--rect"),
                        QStringLiteral("100,120,1500,600")});
    ASSERT_TRUE(wide.start());
    const RunningApplication first = X11TestWindows::application(wide.processIdentifier());
    const quint64 firstWindow = windows.focusedWindowOf(first).value_or(0);
    const WindowFrame firstFrame = windows.windowFrame(firstWindow).value();

    docking.shrinkOriginatingWindow(first, strip);
    // QRect::right() is the last column inside the rectangle, left + width - 1. With a strip that
    // starts at 1520 the window must end at 1519.
    EXPECT_TRUE(waitUntil([&] { return windows.windowFrame(firstWindow)->rect.right() == strip.left() - 1; }));
    EXPECT_EQ(windows.windowFrame(firstWindow)->rect.topLeft(), firstFrame.rect.topLeft());

    // Another application comes to the front, maximised: it is narrowed too.
    TypingTarget other;
    ASSERT_TRUE(other.start());
    const RunningApplication second = X11TestWindows::application(other.processIdentifier());
    const quint64 secondWindow = other.windowId();
    X11TestWindows::maximize(secondWindow);
    const WindowFrame maximized{visible, true};
    // The docking has to find the window already maximised, or it would remember the wrong frame
    // to restore.
    ASSERT_TRUE(waitUntil([&] { return windows.windowFrame(secondWindow) == maximized; }));

    docking.shrinkOriginatingWindow(second, strip);
    EXPECT_TRUE(waitUntil([&] {
        // With the screen's left at 0 and the strip's at 1520 the width is 1520, and the maximised
        // flag is off.
        return windows.windowFrame(secondWindow) ==
               WindowFrame{QRect(visible.topLeft(), QSize(strip.left() - visible.left(), visible.height())), false};
    }));
    EXPECT_EQ(docking.adjustedWindowsOriginalFrames().size(), 2);

    docking.restoreAdjustedWindows();
    EXPECT_TRUE(waitUntil([&] { return windows.windowFrame(firstWindow) == firstFrame; }));
    // The whole frame is compared, so the maximised flag has to come back along with the
    // rectangle.
    EXPECT_TRUE(waitUntil([&] { return windows.windowFrame(secondWindow) == maximized; }));
    EXPECT_TRUE(docking.adjustedWindowsOriginalFrames().isEmpty());
}
