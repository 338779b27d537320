/*
 * Checks the rectangle arithmetic behind the scrolling capture: how a region is dragged and
 * resized, where its ring, handle and button bar go, and where thumbnails stack. The functions
 * take a region and, where the result has to stay on screen, a screen rectangle, and need no
 * window. The ring and the handle together make up the overlay's frame, so a change to either one
 * also moves the overlay and its shape.
 */
#include "capture/CaptureOverlayGeometry.h"
#include "capture/ThumbnailWindow.h"

#include <gtest/gtest.h>

using namespace CaptureOverlayGeometry;

TEST(CaptureOverlayGeometry, ResizingKeepsTheTopLeftCornerAndStopsAt100)
{
    const QRect initial(100, 200, 400, 300);
    struct Case {
        const char* what;
        QPoint delta;
        QRect expected;
    };
    // Width and height are limited separately: 400 - 350 = 50 is raised to 100 while the height
    // still grows to 310.
    const Case cases[] = {
        {"larger", {50, 20}, {100, 200, 450, 320}},       {"smaller", {-100, -150}, {100, 200, 300, 150}},
        {"too narrow", {-350, 10}, {100, 200, 100, 310}}, {"too low", {10, -290}, {100, 200, 410, 100}},
        {"both", {-1000, -1000}, {100, 200, 100, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resizedFrame(initial, c.delta), c.expected) << c.what;
    }
}

TEST(CaptureOverlayGeometry, DraggingMovesTheRegionByThePointersTravel)
{
    // The travel is the first point less the second, (30, 2) - (10, 12) = (20, -10), and the size
    // is left alone.
    EXPECT_EQ(draggedFrame(QRect(100, 200, 400, 300), QPoint(30, 2), QPoint(10, 12)), QRect(120, 190, 400, 300));
}

TEST(CaptureOverlayGeometry, TheButtonWindowLies10BelowTheRegionAndStaysOnScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    struct Case {
        const char* what;
        QRect region;
        QRect expected;
    };
    // The bar starts at the region's left edge: 200 + 300 + 10 = 510. Where it would leave the
    // screen it is pushed back just far enough, to 1080 - 50 = 1030 or 1920 - 340 = 1580, even if
    // it then covers part of the region.
    const Case cases[] = {
        {"room below", {100, 200, 400, 300}, {100, 510, 340, 50}},
        {"dragged", {130, 190, 400, 300}, {130, 500, 340, 50}},
        {"full screen: up just enough", {0, 0, 1920, 1080}, {0, 1030, 340, 50}},
        {"near the bottom", {100, 600, 400, 450}, {100, 1030, 340, 50}},
        {"at the right edge", {1700, 100, 220, 300}, {1580, 410, 340, 50}},
        {"left of the screen", {-50, 100, 400, 300}, {0, 410, 340, 50}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(buttonWindowFrame(c.region, screen), c.expected) << c.what;
    }
    // On a second screen to the right, the bar stays on that screen.
    EXPECT_EQ(buttonWindowFrame(QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024)), QRect(1920, 974, 340, 50));
}

// The ring and the handle lie outside the region, so nothing of ours is in a frame; only they take
// the mouse, the region's window gets the rest.
TEST(CaptureOverlayGeometry, TheRingAndTheHandleLieOutsideTheRegionAndOnlyTheyTakeTheMouse)
{
    const QRect screen(0, 0, 1920, 1080);
    const QRect region(100, 200, 400, 300);
    EXPECT_EQ(ringFrame(region, screen), QRect(96, 196, 408, 308));
    EXPECT_EQ(resizeHandleFrame(region, screen), QRect(504, 464, 40, 40)) << "right of the ring, at its bottom";
    EXPECT_EQ(overlayFrame(region, screen), QRect(96, 196, 448, 308));
    // The shape is relative to the overlay's own corner, so it is moved there before it is
    // compared with screen points.
    const QRegion shape = overlayShape(region, screen).translated(overlayFrame(region, screen).topLeft());
    // The ring is 4 wide around the pixels 100 to 499, so it ends at x 503 and the handle takes
    // 504 to 543.
    for (const QPoint ours :
         {QPoint(96, 196), QPoint(99, 350), QPoint(503, 210), QPoint(300, 503), QPoint(520, 480), QPoint(543, 503)}) {
        EXPECT_TRUE(shape.contains(ours)) << ours.x() << "," << ours.y();
    }
    // The last point is inside the overlay's rectangle but above the handle, which starts at y
    // 464, so the shape has to leave it out.
    for (const QPoint theirs : {QPoint(100, 200), QPoint(300, 350), QPoint(499, 499), QPoint(520, 460)}) {
        EXPECT_FALSE(shape.contains(theirs)) << theirs.x() << "," << theirs.y();
    }

    // Where the screen ends right of the ring, the handle hangs under it.
    const QRect atTheRightEdge(1500, 200, 416, 300);
    // The ring ends at 1500 + 416 + 4 = 1920, so nothing fits beside it. The handle lines up with
    // the screen's edge at 1920 - 40 = 1880 and starts where the ring stops, at 504.
    EXPECT_EQ(resizeHandleFrame(atTheRightEdge, screen), QRect(1880, 504, 40, 40));
    EXPECT_EQ(overlayFrame(atTheRightEdge, screen), QRect(1496, 196, 424, 348));
}

TEST(CaptureOverlayGeometry, AtTheScreensEdgesTheRingAndTheHandleStayOnScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    // The ring is cut off at the screen's edge. The handle takes the first place with room: right
    // of the ring, below it, above it (696 - 40 = 656), left of it (1496 - 40 = 1456), and at last
    // inside the corner, where it covers part of the region.
    const struct {
        const char* name;
        QRect region;
        QRect ring;
        QRect handle;
    } cases[] = {
        {"right edge", QRect(1500, 200, 420, 300), QRect(1496, 196, 424, 308), QRect(1880, 504, 40, 40)},
        {"bottom edge", QRect(100, 700, 400, 380), QRect(96, 696, 408, 384), QRect(504, 1040, 40, 40)},
        {"bottom-right corner", QRect(1500, 700, 420, 380), QRect(1496, 696, 424, 384), QRect(1880, 656, 40, 40)},
        {"full height at the right edge", QRect(1500, 0, 420, 1080), QRect(1496, 0, 424, 1080),
         QRect(1456, 1040, 40, 40)},
        {"the whole screen", QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080), QRect(1880, 1040, 40, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ringFrame(c.region, screen), c.ring);
        EXPECT_EQ(resizeHandleFrame(c.region, screen), c.handle);
        EXPECT_TRUE(screen.contains(overlayFrame(c.region, screen)));
        const QRegion shape = overlayShape(c.region, screen).translated(overlayFrame(c.region, screen).topLeft());
        // bottomRight() is the last pixel inside a QRect, so both corners tested here belong to
        // the ring.
        EXPECT_TRUE(shape.contains(c.ring.topLeft()) && shape.contains(c.ring.bottomRight()));
    }
}

TEST(CaptureOverlayGeometry, DevicePixelsMapToWindowCoordinatesAndBack)
{
    EXPECT_EQ(toWindowCoordinates(QRect(200, 100, 800, 600), 2.0), QRect(100, 50, 400, 300));
    EXPECT_EQ(toServerCoordinates(QRect(100, 50, 400, 300), 2.0), QRect(200, 100, 800, 600));
    EXPECT_EQ(toWindowCoordinates(QRect(201, 99, 801, 600), 1.0), QRect(201, 99, 801, 600));
}

TEST(ThumbnailWindow, FillsThreeRowsFromTheTopLeftThenStartsOver)
{
    const QRect screen(0, 0, 1920, 1080);
    // Rows are 160 apart, a height of 150 and a gap of 10, and the index wraps at three. Index 4
    // is therefore row 1, on the second screen at 100 + 30 + 160 = 290.
    EXPECT_EQ(ThumbnailWindow::frameFor(0, screen), QRect(20, 30, 200, 150));
    EXPECT_EQ(ThumbnailWindow::frameFor(1, screen), QRect(20, 190, 200, 150));
    EXPECT_EQ(ThumbnailWindow::frameFor(2, screen), QRect(20, 350, 200, 150));
    EXPECT_EQ(ThumbnailWindow::frameFor(3, screen), ThumbnailWindow::frameFor(0, screen));
    EXPECT_EQ(ThumbnailWindow::frameFor(4, QRect(1920, 100, 1280, 1024)), QRect(1940, 290, 200, 150));
}

TEST(ThumbnailWindow, TheNewestIsOpaqueAndOlderOnesFade)
{
    // Each list runs from the oldest to the newest, and every step back in age takes off 0.35.
    const QList<QList<qreal>> expected = {{1.0}, {0.65, 1.0}, {0.3, 0.65, 1.0}};
    for (const QList<qreal>& opacities : expected) {
        const QList<qreal> actual = ThumbnailWindow::opacities(opacities.size());
        ASSERT_EQ(actual.size(), opacities.size());
        for (qsizetype index = 0; index < actual.size(); ++index) {
            EXPECT_DOUBLE_EQ(actual[index], opacities[index]) << opacities.size() << " listed, #" << index;
        }
    }
}
