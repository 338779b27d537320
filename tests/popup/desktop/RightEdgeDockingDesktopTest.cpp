#include "CapturedLog.h"
#include "ContextTarget.h"
#include "TypingTarget.h"

#include "platform/x11/X11WindowSystem.h"
#include "popup/RightEdgeDocking.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

RunningApplication runningApplication(X11WindowSystem& windows, qint64 pid)
{
    for (const RunningApplication& application : windows.runningApplications()) {
        if (application.processIdentifier == pid) {
            return application;
        }
    }
    return RunningApplication();
}

} // namespace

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
    const RunningApplication first = runningApplication(windows, wide.processIdentifier());
    const quint64 firstWindow = windows.focusedWindowOf(first).value_or(0);
    const WindowFrame firstFrame = windows.windowFrame(firstWindow).value();

    docking.shrinkOriginatingWindow(first, strip);
    EXPECT_TRUE(waitUntil([&] { return windows.windowFrame(firstWindow)->rect.right() == strip.left() - 1; }));
    EXPECT_EQ(windows.windowFrame(firstWindow)->rect.topLeft(), firstFrame.rect.topLeft());

    // Another application comes to the front, maximised: it is narrowed too.
    TypingTarget other;
    ASSERT_TRUE(other.start());
    const RunningApplication second = runningApplication(windows, other.processIdentifier());
    const quint64 secondWindow = other.windowId();
    X11Connection& x11 = X11Connection::shared();
    xcb_client_message_event_t maximize{};
    maximize.response_type = XCB_CLIENT_MESSAGE;
    maximize.format = 32;
    maximize.window = xcb_window_t(secondWindow);
    maximize.type = x11.atom("_NET_WM_STATE");
    maximize.data.data32[0] = 1;
    maximize.data.data32[1] = x11.atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    maximize.data.data32[2] = x11.atom("_NET_WM_STATE_MAXIMIZED_VERT");
    maximize.data.data32[3] = 2;
    xcb_send_event(x11.connection(), false, x11.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&maximize));
    xcb_flush(x11.connection());
    const WindowFrame maximized{visible, true};
    ASSERT_TRUE(waitUntil([&] { return windows.windowFrame(secondWindow) == maximized; }));

    docking.shrinkOriginatingWindow(second, strip);
    EXPECT_TRUE(waitUntil([&] {
        return windows.windowFrame(secondWindow) ==
               WindowFrame{QRect(visible.topLeft(), QSize(strip.left() - visible.left(), visible.height())), false};
    }));
    EXPECT_EQ(docking.adjustedWindowsOriginalFrames().size(), 2);

    docking.restoreAdjustedWindows();
    EXPECT_TRUE(waitUntil([&] { return windows.windowFrame(firstWindow) == firstFrame; }));
    EXPECT_TRUE(waitUntil([&] { return windows.windowFrame(secondWindow) == maximized; }));
    EXPECT_TRUE(docking.adjustedWindowsOriginalFrames().isEmpty());
}
