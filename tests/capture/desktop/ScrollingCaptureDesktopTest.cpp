/*
 * Drives a scrolling capture on the real desktop with a real pointer, from opening the overlay to
 * the finished image. A test starts a target window, opens the overlay on it, and presses the
 * start button once for each frame, waiting until the manager's screenshots have grown before
 * going on. The stop button ends the capture with the frames joined into one image, and the close
 * button ends it with none. The task returned on opening is kept and awaited only after one of
 * these presses. Frames are compared with a known pattern or with the screen itself.
 */
#include "CaptureServiceBed.h"
#include "ContextTarget.h"
#include "QtPrinters.h"
#include "ScrollPattern.h"
#include "TestEnvironment.h"
#include "TypingTarget.h"
#include "X11TestPointer.h"
#include "X11TestWindows.h"

#include "capture/CaptureOverlayGeometry.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The scrolling capture over this desktop's own ports, with the scroll target in front, clear of
// the thumbnails' column and with room below for the buttons.
class ScrollingCaptureDesktopTest : public ::testing::Test {
protected:
    // A fixed date and the C locale keep the log independent of the day and the machine's
    // settings.
    Logger logger{TestEnvironment::home() + QStringLiteral("/logs"), QDate(2026, 1, 2), QLocale::c()};
    RecordingIndicator recordingIndicator;
    // Takes the logger and the indicator declared above, so these have to be constructed before it
    // and outlive it.
    CaptureServiceBed capture{CaptureServiceBed::desktopPorts(), logger, recordingIndicator};
    ScreenshotManager& manager = capture.manager;
    ContextTarget target{
        {QStringLiteral("--scroll-pattern"), QStringLiteral("--rect"), QStringLiteral("300,100,500,400")}};
    X11TestPointer pointer;

    // Opens the overlay on the target and waits until it and its buttons are on screen.
    QCoro::Task<std::optional<QImage>> openOverlay()
    {
        // A QCoro task starts running when it is called, so the overlay can already exist on the
        // next line. This function is no coroutine itself: it hands the pending task on, and the
        // caller awaits it.
        QCoro::Task<std::optional<QImage>> capture = manager.captureScrollingScreenshot();
        // Without an overlay the waits are skipped, since they would dereference null; the callers
        // assert the window themselves.
        if (manager.activeOverlayWindow) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(manager.activeOverlayWindow.data()));
            EXPECT_TRUE(QTest::qWaitForWindowExposed(manager.activeOverlayWindow->buttonWindow()));
        }
        return capture;
    }

    // Clicks with the test pointer at the button's place on screen instead of calling click(), so
    // a button that is covered or out of reach makes the test fail.
    void press(QPushButton* button) { pointer.click(button->mapToGlobal(button->rect().center())); }

    // Whether any window of this process is mapped on the screen.
    static bool ourWindowIsOnScreen()
    {
        const auto windows = WindowSystem::shared().onScreenWindows();
        // If the windows cannot be listed the answer is true, so a wait for our windows to vanish
        // cannot succeed on a failed query.
        if (!windows) {
            return true;
        }
        return std::any_of(windows->begin(), windows->end(), [](const WindowDescription& window) {
            return window.ownerProcessIdentifier == QCoreApplication::applicationPid();
        });
    }
};

} // namespace

// The first frame is taken at offset 0, then two more follow a scroll each. The offsets the target
// reports are what the final image is checked against, so the join is judged by how far the
// content really moved.
TEST_F(ScrollingCaptureDesktopTest, CapturesWhatTheUserScrollsThroughIntoOneTallImage)
{
    ASSERT_TRUE(target.start());
    const QRect area = target.contentArea();
    QCoro::Task<std::optional<QImage>> capture = openOverlay();
    ASSERT_TRUE(manager.activeOverlayWindow);
    CaptureOverlayWindow& overlay = *manager.activeOverlayWindow;
    EXPECT_EQ(overlay.targetFrame(), area);
    // The target keeps the focus: it is the one the user scrolls.
    const std::optional<RunningApplication> front = WindowSystem::shared().frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->processIdentifier, target.processIdentifier());

    QList<int> offsets{0};
    press(overlay.startButton());
    // The frame has to be stored before the target scrolls, or it could show the content at the
    // next offset.
    ASSERT_TRUE(waitUntil([&] { return manager.screenshots.size() == 1; }));
    for (int round = 1; round <= 2; ++round) {
        const std::optional<int> offset = target.scroll(pointer, 3);
        ASSERT_TRUE(offset) << "the wheel did not reach the target";
        offsets.append(*offset);
        press(overlay.startButton());
        // The first frame is already counted, so round 1 waits for two screenshots and round 2 for
        // three.
        ASSERT_TRUE(waitUntil([&] { return manager.screenshots.size() == round + 1; }));
    }
    // Each scroll has to move the content by the same 111, giving 0, 111 and 222; a lost wheel
    // step would show here before the image is compared.
    EXPECT_EQ(offsets, QList<int>({0, 111, 222}));
    press(overlay.stopButton());
    // The task can be moved but not copied, and waitFor takes it over.
    const std::optional<QImage> image = QCoro::waitFor(std::move(capture));

    ASSERT_TRUE(image);
    EXPECT_EQ(ScrollPattern::firstMismatch(*image, area.size(), offsets), QString());
    EXPECT_TRUE(waitUntil([] { return !ourWindowIsOnScreen(); }));
}

TEST_F(ScrollingCaptureDesktopTest, CloseGivesNoImageAndLeavesNothing)
{
    ASSERT_TRUE(target.start());
    QCoro::Task<std::optional<QImage>> capture = openOverlay();
    ASSERT_TRUE(manager.activeOverlayWindow);
    // Shows that the helper does see the overlay while it is up, which gives the later wait for no
    // windows its meaning.
    EXPECT_TRUE(ourWindowIsOnScreen());

    press(manager.activeOverlayWindow->closeButton());

    EXPECT_FALSE(QCoro::waitFor(std::move(capture)));
    EXPECT_FALSE(manager.activeOverlayWindow);
    EXPECT_TRUE(waitUntil([] { return !ourWindowIsOnScreen(); }));
}

TEST_F(ScrollingCaptureDesktopTest, AtTheScreensCornerTheRingAndTheHandleStayOnScreenAndOutOfTheFrames)
{
    ASSERT_TRUE(target.start());
    QCoro::Task<std::optional<QImage>> capture = openOverlay();
    ASSERT_TRUE(manager.activeOverlayWindow);
    CaptureOverlayWindow& overlay = *manager.activeOverlayWindow;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A 500 by 400 region that ends on the last available pixel both ways. With 1920 by 1080
    // available from the origin it starts at 1420, 680, so nothing can be placed to its right or
    // below it.
    const QRect corner(screen.right() + 1 - 500, screen.bottom() + 1 - 400, 500, 400);

    overlay.setRegion(corner);
    const QRect overlayFrame = CaptureOverlayGeometry::overlayFrame(corner, screen);
    const QRect buttons = CaptureOverlayGeometry::buttonWindowFrame(corner, screen);
    // Both windows have to reach their computed frames first, because press() takes the button's
    // position from its window.
    ASSERT_TRUE(waitUntil(
        [&] { return overlay.frameGeometry() == overlayFrame && overlay.buttonWindow()->frameGeometry() == buttons; }));
    // Until the server has moved and drawn them.
    QTest::qWait(300);
    EXPECT_TRUE(screen.contains(overlayFrame));
    if (!qEnvironmentVariableIsEmpty("QUORBELLE_TEST_SCREENSHOT")) {
        QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("QUORBELLE_TEST_SCREENSHOT"));
    }

    press(overlay.startButton());
    ASSERT_TRUE(waitUntil([&] { return manager.screenshots.size() == 1; }));
    const QImage frame = manager.screenshots.first();
    EXPECT_EQ(frame.size(), corner.size());
    // Counts pure red pixels, the colour of the ring. One would be enough to show that the overlay
    // had got into the frame.
    qsizetype ringPixels = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            ringPixels += frame.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
        }
    }
    EXPECT_EQ(ringPixels, 0) << "the ring is not in the frame";

    press(overlay.closeButton());
    EXPECT_FALSE(QCoro::waitFor(std::move(capture)));
}

// Over a window with a coloured bar, beside the screen's edges and maximised (where the buttons lie
// over the region, and the thumbnails too), the frames are the window as the screen shows it once
// our windows are gone, pixel for pixel.
TEST_F(ScrollingCaptureDesktopTest, FramesAreTheWindowAsTheScreenShowsItPixelForPixel)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A new target and a new capture for each placement, so the second starts without frames or
    // thumbnails from the first.
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "beside the screen's edges");
        ContextTarget document({QStringLiteral("--colour"), QStringLiteral("white"), QStringLiteral("--bar"),
                                QStringLiteral("crimson"), QStringLiteral("--rect"),
                                QStringLiteral("300,100,500,400")});
        ASSERT_TRUE(document.start());
        if (maximised) {
            const std::optional<WindowDescription> window = X11TestWindows::frontWindowOf(document.processIdentifier());
            ASSERT_TRUE(window && window->number);
            X11TestWindows::maximize(quint64(*window->number));
            // Asks for the window again on each poll, since the maximising is carried out by the
            // window manager some time after the request. The bottom edge reaching the available
            // area's edge is taken as the sign that it is done.
            ASSERT_TRUE(waitUntil([&] {
                const std::optional<WindowDescription> now =
                    X11TestWindows::frontWindowOf(document.processIdentifier());
                return now && now->bounds && now->bounds->bottom() == screen.bottom();
            }));
            // Until the document has painted its new size.
            QTest::qWait(300);
        }
        QCoro::Task<std::optional<QImage>> capture = openOverlay();
        ASSERT_TRUE(manager.activeOverlayWindow);
        CaptureOverlayWindow& overlay = *manager.activeOverlayWindow;
        const QRect region = overlay.targetFrame();
        // Confirms that the two placements differ as intended: the buttons overlap the region when
        // the window is maximised and stay clear of it otherwise.
        EXPECT_EQ(overlay.buttonWindow()->frameGeometry().intersects(region), maximised);

        // Two frames without scrolling in between, so both should show the same content. The
        // second is taken with the first one's thumbnail already on screen.
        for (int frame = 1; frame <= 2; ++frame) {
            press(overlay.startButton());
            ASSERT_TRUE(waitUntil([&] { return manager.screenshots.size() == frame; }));
            // The thumbnail of the first frame is on screen for the second.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(manager.thumbnailWindows.last().data()));
        }
        if (maximised && !qEnvironmentVariableIsEmpty("QUORBELLE_TEST_SCREENSHOT")) {
            QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("QUORBELLE_TEST_SCREENSHOT"));
        }
        press(overlay.stopButton());
        const std::optional<QImage> image = QCoro::waitFor(std::move(capture));
        ASSERT_TRUE(image);
        ASSERT_TRUE(waitUntil([] { return !ourWindowIsOnScreen(); }));
        // Until the document has painted again what our windows covered on screen.
        QTest::qWait(300);
        // Grabbed only after our windows have gone, so it holds the document alone and can serve
        // as the reference for both frames.
        const QImage shown = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, region.x(), region.y(), region.width(), region.height())
                                 .toImage();

        // The two frames are stacked whole, with no merging of equal content: a region 400 high
        // gives an image 800 high.
        ASSERT_EQ(image->size(), QSize(region.width(), 2 * region.height()));
        int differing = 0;
        for (int y = 0; y < image->height(); ++y) {
            for (int x = 0; x < image->width(); ++x) {
                // The remainder maps both halves onto the one reference: with a height of 400, row
                // 450 is compared with row 50. The reference's alpha is forced to opaque because a
                // screen grab may carry none of use, so a pixel of the image has to be opaque with
                // the same colour to match.
                differing += image->pixel(x, y) != (shown.pixel(x, y % region.height()) | 0xFF000000) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0);
    }
}
