/*
 * Checks docking the popup to the right edge of the screen and making room for it. The first and
 * third tests cover the calculations: the docked frame, and the width at which another window
 * stops short of the strip. The others use a fake window system to check what is remembered: the
 * popup's geometry between dock and undock, and the original frame of each narrowed window until
 * restoreAdjustedWindows puts it back.
 */
#include "CapturedLog.h"
#include "fakes/FakeWindowSystem.h"

#include "popup/RightEdgeDocking.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

RunningApplication applicationWithPid(qint64 pid)
{
    RunningApplication application;
    application.processIdentifier = pid;
    return application;
}

} // namespace

TEST(RightEdgeDocking, TheDockedPanelFillsTheRightEdgeOfTheVisibleFrame)
{
    struct Case {
        QRect visible;
        int currentWidth;
        QRect expected;
    };
    // The left edge is the frame's right edge minus the width: 1440 - 400 = 1040, and on the
    // second screen 1920 + 1280 - 500 = 2700. Widths of 120 and 100 are both raised to 200, and a
    // frame of 300 cuts 400 down to its own width. The height is always the frame's.
    const QList<Case> cases = {
        {QRect(0, 25, 1440, 875), 400, QRect(1040, 25, 400, 875)},
        {QRect(0, 25, 1440, 875), 120, QRect(1240, 25, 200, 875)},
        {QRect(0, 25, 1440, 875), 100, QRect(1240, 25, 200, 875)},
        {QRect(0, 0, 300, 800), 400, QRect(0, 0, 300, 800)},
        // A second screen to the right.
        {QRect(1920, 0, 1280, 1024), 500, QRect(2700, 0, 500, 1024)},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(RightEdgeDocking::dockFrame(each.visible, each.currentWidth, RightEdgeDocking::defaultDockedWidth),
                  each.expected);
    }
}

TEST(RightEdgeDocking, UndockingGivesBackTheFrameAndLimitsFromBeforeDocking)
{
    CapturedLog log;
    FakeWindowSystem windows;
    RightEdgeDocking docking(windows, log.logger());
    // Undocking before docking has no frame to go back to, so it gives an empty result and logs
    // why.
    EXPECT_FALSE(docking.undock());
    EXPECT_EQ(log.linesContaining(QStringLiteral("No preSnapFrame recorded; cannot unsnap cleanly.")).size(), 1);

    const RightEdgeDocking::PanelGeometry undocked{QRect(300, 200, 400, 500), QSize(320, 180), QSize(900, 1000)};
    const RightEdgeDocking::PanelGeometry docked = docking.dock(undocked, QRect(0, 25, 1440, 875), 200);
    // The popup keeps its width of 400 instead of the 200 passed in. Its height limits are both
    // 875, so only the width can still be dragged, between 150 and the frame's 1440.
    EXPECT_EQ(docked, (RightEdgeDocking::PanelGeometry{QRect(1040, 25, 400, 875), QSize(150, 875), QSize(1440, 875)}));
    EXPECT_EQ(docking.undock(), undocked);
    // The remembered geometry is used up by undocking, so a later dock records a new one.
    EXPECT_FALSE(docking.preSnapGeometry());
}

TEST(RightEdgeDocking, AWindowReachingIntoTheStripEndsWhereItBegins)
{
    const QRect strip = RightEdgeDocking::strip(QRect(0, 0, 1440, 900), 400);
    // The rows below depend on the strip starting at 1040, so the test stops here if it does not.
    ASSERT_EQ(strip, QRect(1040, 0, 400, 900));
    struct Case {
        QRect window;
        std::optional<int> width;
    };
    // The new width is the strip's left edge minus the window's: 1040 - 100 = 940. A window at
    // 1200 would get -160, so it is held at 200 and still overlaps the strip. An absent value
    // means no change is to be requested.
    const QList<Case> cases = {
        {QRect(100, 50, 1400, 700), 940},
        {QRect(1200, 50, 600, 700), 200},
        // Already ending at the strip, or left of it: nothing to do.
        {QRect(100, 50, 940, 700), std::nullopt},
        {QRect(100, 50, 900, 700), std::nullopt},
        // One pixel in is narrowed.
        {QRect(100, 50, 941, 700), 940},
        // Narrow already, and as narrow as allowed: left alone.
        {QRect(1300, 50, 200, 700), std::nullopt},
        // Above or below the strip on another screen: not in it.
        {QRect(100, 1000, 1400, 300), std::nullopt},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(RightEdgeDocking::narrowedWidth(strip, each.window), each.width)
            << each.window.x() << "," << each.window.width();
    }
}

TEST(RightEdgeDocking, NarrowsEachWindowOnceAndPutsThemAllBack)
{
    CapturedLog log;
    FakeWindowSystem windows;
    RightEdgeDocking docking(windows, log.logger());
    const QRect strip(1040, 0, 400, 900);
    const RunningApplication editor = applicationWithPid(4001);
    const RunningApplication browser = applicationWithPid(4002);
    const RunningApplication unreadable = applicationWithPid(4003);
    const WindowFrame editorFrame{QRect(100, 50, 1400, 700), false};
    const WindowFrame browserFrame{QRect(0, 0, 1440, 900), true};
    // Maps process to focused window. Window 33 gets no entry in windowFrames below, so its frame
    // cannot be read.
    windows.focusedWindows = {{4001, 11}, {4002, 22}, {4003, 33}};
    windows.windowFrames = {{11, editorFrame}, {22, browserFrame}};

    docking.shrinkOriginatingWindow(editor, strip);
    EXPECT_EQ(windows.windowFrames.value(11), (WindowFrame{QRect(100, 50, 940, 700), false}));
    // The same window again is neither narrowed nor recorded again.
    windows.windowFrames.insert(11, WindowFrame{QRect(100, 50, 1000, 700), false});
    // At 1000 wide the window ends at 1100, 60 inside the strip, so its width alone would call for
    // narrowing. It stays because its original frame is already recorded, and recording again
    // would replace 1400 with a later width.
    docking.shrinkOriginatingWindow(editor, strip);
    EXPECT_EQ(windows.windowFrames.value(11).rect.width(), 1000);
    // A maximised window loses its horizontal maximisation to be narrowed.
    docking.shrinkOriginatingWindow(browser, strip);
    EXPECT_EQ(windows.windowFrames.value(22), (WindowFrame{QRect(0, 0, 1040, 900), false}));
    // With no frame to read there is nothing to narrow or to put back, so this adds no record.
    docking.shrinkOriginatingWindow(unreadable, strip);
    // Our own windows are never narrowed.
    windows.focusedWindows.insert(QCoreApplication::applicationPid(), 44);
    // The frame is the same as the editor's first one, which was narrowed, so only the process
    // identifier can make the difference.
    windows.windowFrames.insert(44, WindowFrame{QRect(100, 50, 1400, 700), false});
    docking.shrinkOriginatingWindow(applicationWithPid(QCoreApplication::applicationPid()), strip);
    EXPECT_EQ(windows.windowFrames.value(44).rect.width(), 1400);

    ASSERT_EQ(docking.adjustedWindowsOriginalFrames().size(), 2);
    // Drops the requests made while narrowing, so the list below holds just those from restoring.
    windows.frameRequests.clear();
    docking.restoreAdjustedWindows();
    // The editor goes back to 1400, its width before the first narrowing, and the browser's
    // maximised flag comes back too.
    EXPECT_EQ(windows.frameRequests, (QList<std::pair<quint64, WindowFrame>>{{11, editorFrame}, {22, browserFrame}}));
    EXPECT_TRUE(docking.adjustedWindowsOriginalFrames().isEmpty());

    // A window manager that refuses changes nothing, and nothing is reported.
    windows.windowManagerRefusesFrames = true;
    // The editor can be handled again because restoring emptied the records. Its original frame is
    // recorded although the request is refused, hence the count of one.
    docking.shrinkOriginatingWindow(editor, strip);
    EXPECT_EQ(windows.windowFrames.value(11), editorFrame);
    EXPECT_EQ(docking.adjustedWindowsOriginalFrames().size(), 1);
}
