/*
 * Drives whole scrolling captures through the manager with fake windows and a fake screen: a test
 * starts a capture, clicks the overlay's buttons or sends it mouse events, then waits for the task
 * to give an image or none. A frame is ready when the click returns, while stitching runs on Qt's
 * global thread pool and ends the task later. The pool, the capturing flag and the list of visible
 * thumbnails are shared by the whole process, so each test has to end its capture before the
 * fixture is torn down.
 */
#include "CaptureFixture.h"

#include "capture/CaptureOverlayGeometry.h"
#include "capture/CaptureOverlayWindow.h"
#include "capture/ResizeHandleView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSemaphore>
#include <QThreadPool>

namespace {

// While it lives, every thread of the global pool waits, so no work started meanwhile can end.
class HeldPool {
public:
    // Starts as many blocking jobs as the pool has threads and returns only once all of them have
    // reported in, so no thread is free afterwards. Without that wait, work started next could
    // still find an idle thread. Jobs that were already running have to end before this returns.
    HeldPool()
    {
        for (int thread = 0; thread < m_threads; ++thread) {
            // The threads share the gates: they may still be leaving them when this is gone.
            QThreadPool::globalInstance()->start([gates = m_gates] {
                gates->started.release();
                gates->release.acquire();
            });
        }
        m_gates->started.acquire(m_threads);
    }
    // Gives one permit to each blocked job, after which work queued in the meantime gets its turn.
    // Waiting for such work on the same thread before this point would never end.
    ~HeldPool() { m_gates->release.release(m_threads); }

private:
    struct Gates {
        QSemaphore started;
        QSemaphore release;
    };
    // Read once, so that the destructor frees exactly as many jobs as the constructor started.
    const int m_threads = QThreadPool::globalInstance()->maxThreadCount();
    const std::shared_ptr<Gates> m_gates = std::make_shared<Gates>();
};

// The scrolling capture over fakes: a front window of 400 × 300 at (100, 50), captures of one colour.
class ScrollingCaptureTest : public CaptureFixture {
protected:
    const QRect bounds{100, 50, 400, 300};

    // Process 4242 owns window 7, and the tests expect captures of that window number and
    // rectangle.
    void SetUp() override
    {
        const RunningApplication front =
            application(4242, QStringLiteral("Notes"), QStringLiteral("org.example.notes"));
        windowSystem.frontmost = front;
        windowSystem.windows = QList<WindowDescription>{FakeWindowSystem::normalWindow(front, 7, bounds)};
    }

    void TearDown() override
    {
        // A stitch left running must not outlive the test's service.
        QThreadPool::globalInstance()->waitForDone();
        // An idle pool is not enough: results posted to this thread may still be queued, and they
        // are handed out here while the fixture's objects exist.
        QCoreApplication::processEvents();
        // The flag is static, so a capture left open here would carry over into the next test.
        EXPECT_FALSE(CaptureOverlayWindow::isCapturing);
    }

    // Usable only while a capture is open, as it dereferences the manager's pointer; the tests
    // assert on that pointer first.
    CaptureOverlayWindow& overlay() { return *manager.activeOverlayWindow; }

    // Tests read the results straight after this without running the event loop, so each click
    // must be done with its frame, taken or failed, when it returns.
    void takeFrames(int count)
    {
        for (int frame = 0; frame < count; ++frame) {
            overlay().startButton()->click();
        }
    }

    // Nothing of the capture is left: no window shown, no frame, no thumbnail, no overlay.
    void expectNothingLeft()
    {
        // Goes through the application's top-level widgets rather than the manager's lists, so a
        // window that was dropped from a list but not closed is found too.
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(window->isVisible()) << window->windowTitle().toStdString();
        }
        EXPECT_FALSE(manager.activeOverlayWindow);
        EXPECT_TRUE(manager.screenshots.isEmpty());
        EXPECT_TRUE(manager.thumbnailWindows.isEmpty());
        EXPECT_TRUE(ThumbnailWindow::visibleThumbnails.isEmpty());
        EXPECT_FALSE(CaptureOverlayWindow::isCapturing);
        EXPECT_FALSE(screenCapture.heldWindow);
    }

    // Hands the event to the widget directly, with no real pointer. The local position is worked
    // out anew at each call, since a drag moves the widget between events and only global
    // positions stay comparable.
    static void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& global)
    {
        // Qt reports the buttons that are still down after the event, so the release of the only
        // button carries none.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, widget->mapFromGlobal(global), global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
};

} // namespace

TEST_F(ScrollingCaptureTest, FinishDeliversTheFramesStackedAndRemovesEverything)
{
    // The call opens the overlay before it returns, and the task then stays pending until
    // something ends the capture.
    QCoro::Task<std::optional<QImage>> capture = manager.captureScrollingScreenshot();

    ASSERT_TRUE(manager.activeOverlayWindow);
    EXPECT_FALSE(capture.isReady());
    EXPECT_TRUE(overlay().isVisible());
    EXPECT_TRUE(overlay().buttonWindow()->isVisible());
    EXPECT_EQ(overlay().targetFrame(), bounds);
    // The bar lies 10 below the window: 50 + 300 + 10 = 360.
    EXPECT_EQ(overlay().buttonWindow()->geometry(), QRect(100, 360, 340, 50));
    EXPECT_EQ(overlay().startButton()->text(), QStringLiteral("Capture"));
    EXPECT_FALSE(overlay().stopButton()->isEnabled());

    // Two colours tell the frames apart in the stacked image and so prove their order.
    screenCapture.colour = Qt::red;
    takeFrames(1);
    screenCapture.colour = Qt::blue;
    takeFrames(1);

    EXPECT_EQ(overlay().startButton()->text(), QStringLiteral("Capture Next"));
    EXPECT_TRUE(overlay().stopButton()->isEnabled());
    // The framed window's own pixels, kept up to date while the capture is under way.
    ASSERT_EQ(screenCapture.requests.size(), 2);
    EXPECT_EQ(screenCapture.requests[1].windowNumber, 7);
    EXPECT_EQ(screenCapture.requests[1].rect, bounds);
    EXPECT_EQ(screenCapture.heldWindow, 7);
    EXPECT_EQ(manager.screenshots.size(), 2);
    ASSERT_EQ(manager.thumbnailWindows.size(), 2);
    EXPECT_TRUE(manager.thumbnailWindows[1]->isVisible());

    overlay().stopButton()->click();
    const std::optional<QImage> image = QCoro::waitFor(std::move(capture));

    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(400, 600));
    EXPECT_EQ(image->pixel(10, 10), QColor(Qt::red).rgba());
    // Row 310 of the result is row 10 of the second frame, as the first one fills the rows 0 to
    // 299.
    EXPECT_EQ(image->pixel(10, 310), QColor(Qt::blue).rgba());
    expectNothingLeft();
    EXPECT_TRUE(logged(QStringLiteral("Starting scrolling screenshot capture...")));
    EXPECT_TRUE(logged(QStringLiteral("Stop clicked - processing 2 screenshots")));
    EXPECT_TRUE(logged(QStringLiteral("Creating final image: 400x600")));
    EXPECT_TRUE(logged(QStringLiteral("Successfully created final image: 400x600")));
}

TEST_F(ScrollingCaptureTest, ARequestWhileOneIsOpenGetsNoneAndLeavesTheOpenOneAlone)
{
    QCoro::Task<std::optional<QImage>> first = manager.captureScrollingScreenshot();
    // A guarded pointer, so that the overlay's deletion can be checked at the end without touching
    // freed memory.
    const QPointer<CaptureOverlayWindow> opened = manager.activeOverlayWindow;
    ASSERT_TRUE(opened);
    takeFrames(1);

    QCoro::Task<std::optional<QImage>> second = manager.captureScrollingScreenshot();

    // Ready at once: a refused request does not wait for the open capture to end.
    ASSERT_TRUE(second.isReady());
    EXPECT_FALSE(QCoro::waitFor(std::move(second)));
    EXPECT_EQ(manager.activeOverlayWindow, opened);
    EXPECT_EQ(manager.screenshots.size(), 1);
    EXPECT_TRUE(opened->isVisible());

    opened->stopButton()->click();
    const std::optional<QImage> image = QCoro::waitFor(std::move(first));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), bounds.size());
    EXPECT_FALSE(opened);
    expectNothingLeft();
}

TEST_F(ScrollingCaptureTest, EveryWayOutWithoutAnImageLeavesNothingBehind)
{
    // The end function gets the overlay by reference and may destroy it, so nothing may use that
    // reference afterwards.
    struct Case {
        const char* what;
        int frames;
        std::function<void(CaptureOverlayWindow&)> end;
    };
    const Case cases[] = {
        {"Close before any frame", 0, [](CaptureOverlayWindow& o) { o.closeButton()->click(); }},
        {"Close after two frames", 2, [](CaptureOverlayWindow& o) { o.closeButton()->click(); }},
        {"the overlay leaves the screen", 2, [](CaptureOverlayWindow& o) { o.orderOut(); }},
        {"the overlay is destroyed", 2, [](CaptureOverlayWindow& o) { delete &o; }},
        {"the overlay is destroyed while stitching", 2,
         [](CaptureOverlayWindow& o) {
             // Left to run, a stitch of two small frames can end before the click returns.
             const HeldPool held;
             // The stitch is queued but cannot start before the overlay is gone. The pool is let
             // go when the lambda returns, so the stitch then runs with nobody left to take its
             // image.
             o.stopButton()->click();
             delete &o;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QCoro::Task<std::optional<QImage>> capture = manager.captureScrollingScreenshot();
        ASSERT_TRUE(manager.activeOverlayWindow);
        takeFrames(c.frames);

        c.end(overlay());

        // Each way out must complete the task as well; one that merely closed the windows would
        // leave this line waiting.
        EXPECT_FALSE(QCoro::waitFor(std::move(capture)));
        expectNothingLeft();
        // The next capture starts clean, also when a dropped stitch ends during it.
        QCoro::Task<std::optional<QImage>> next = manager.captureScrollingScreenshot();
        ASSERT_TRUE(manager.activeOverlayWindow);
        takeFrames(1);
        // Brings a dropped stitch to its end and delivers what it posted while the new capture is
        // open. The single frame and the visible overlay then show that the late result touched
        // neither.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(manager.screenshots.size(), 1);
        EXPECT_TRUE(overlay().isVisible());
        overlay().closeButton()->click();
        EXPECT_FALSE(QCoro::waitFor(std::move(next)));
    }
}

TEST_F(ScrollingCaptureTest, AFirstFrameThatFailsStillEnablesFinishWhichGivesNone)
{
    QCoro::Task<std::optional<QImage>> capture = manager.captureScrollingScreenshot();
    ASSERT_TRUE(manager.activeOverlayWindow);
    screenCapture.fail = true;

    takeFrames(1);

    // The buttons change after the attempt, whether or not it succeeded, so a capture without any
    // frame can still be finished and then yields none.
    EXPECT_EQ(overlay().startButton()->text(), QStringLiteral("Capture Next"));
    EXPECT_TRUE(overlay().stopButton()->isEnabled());
    EXPECT_TRUE(manager.thumbnailWindows.isEmpty());
    EXPECT_TRUE(logged(QStringLiteral("Failed to capture screenshot")));

    overlay().stopButton()->click();
    EXPECT_FALSE(QCoro::waitFor(std::move(capture)));
    EXPECT_TRUE(logged(QStringLiteral("No screenshots to process")));
    EXPECT_TRUE(logged(QStringLiteral("Failed to create final image")));
    expectNothingLeft();
}

TEST_F(ScrollingCaptureTest, FinishHoldsTheButtonsAndTheCaptureUntilTheImageIsDelivered)
{
    QCoro::Task<std::optional<QImage>> capture = manager.captureScrollingScreenshot();
    ASSERT_TRUE(manager.activeOverlayWindow);
    takeFrames(2);

    {
        // The stitch waits for a thread until the checks are made, however fast it would be.
        const HeldPool held;
        // The click queues the stitch and returns, which leaves the state in between open to
        // inspection.
        overlay().stopButton()->click();

        EXPECT_FALSE(overlay().startButton()->isEnabled());
        EXPECT_FALSE(overlay().stopButton()->isEnabled());
        EXPECT_FALSE(overlay().closeButton()->isEnabled());
        EXPECT_TRUE(CaptureOverlayWindow::isCapturing);
        // The capture counts as open until its image is handed over, so a request during the
        // stitch is refused just like one made while frames are being taken.
        QCoro::Task<std::optional<QImage>> meanwhile = manager.captureScrollingScreenshot();
        ASSERT_TRUE(meanwhile.isReady());
        EXPECT_FALSE(QCoro::waitFor(std::move(meanwhile)));
    }

    // Waited for only after the block, since the stitch cannot run while the pool is held.
    const std::optional<QImage> image = QCoro::waitFor(std::move(capture));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(400, 600));
    expectNothingLeft();
}

TEST_F(ScrollingCaptureTest, WithoutACapturableFrontWindowNoOverlayOpens)
{
    // Copied before the loop overwrites the fake's front application.
    const RunningApplication front = *windowSystem.frontmost;
    struct Case {
        const char* what;
        std::optional<RunningApplication> frontmost;
        std::optional<QList<WindowDescription>> windows;
    };
    // An application and a window list are both needed, and each dimension is judged separately:
    // 400 × 200 and 100 × 300 are refused, whereas the fixture's 400 × 300 is accepted.
    const Case cases[] = {
        {"no front application", std::nullopt, windowSystem.windows},
        {"no window list", front, std::nullopt},
        {"200 high", front, QList{FakeWindowSystem::normalWindow(front, 7, QRect(100, 50, 400, 200))}},
        {"100 wide", front, QList{FakeWindowSystem::normalWindow(front, 7, QRect(100, 50, 100, 300))}},
    };
    for (const Case& c : cases) {
        windowSystem.frontmost = c.frontmost;
        windowSystem.windows = c.windows;
        QCoro::Task<std::optional<QImage>> capture = manager.captureScrollingScreenshot();
        ASSERT_TRUE(capture.isReady()) << c.what;
        EXPECT_FALSE(QCoro::waitFor(std::move(capture))) << c.what;
        EXPECT_FALSE(manager.activeOverlayWindow) << c.what;
    }
    expectNothingLeft();
}

TEST_F(ScrollingCaptureTest, TheRingDragsTheRegionAndTheHandleResizesItFromTheTopLeft)
{
    QCoro::Task<std::optional<QImage>> capture = manager.captureScrollingScreenshot();
    ASSERT_TRUE(manager.activeOverlayWindow);
    CaptureOverlayWindow& region = overlay();

    // Pressed on the ring, just left of the region, dragged 30 right and 20 up.
    sendMouse(&region, QEvent::MouseButtonPress, QPoint(98, 150));
    EXPECT_TRUE(region.isDragging());
    sendMouse(&region, QEvent::MouseMove, QPoint(128, 130));
    sendMouse(&region, QEvent::MouseButtonRelease, QPoint(128, 130));
    EXPECT_FALSE(region.isDragging());
    EXPECT_EQ(region.targetFrame(), QRect(130, 30, 400, 300));
    // The ring adds 4 on each side and the handle 40 on the right: 4 + 400 + 4 + 40 = 448.
    EXPECT_EQ(region.geometry(), QRect(126, 26, 448, 308)) << "the ring around the region, the handle on its right";
    EXPECT_EQ(region.buttonWindow()->geometry(), QRect(130, 340, 340, 50));

    // The handle pulled far up and left: 100 × 100, the top-left corner where it was.
    ResizeHandleView* handle = region.resizeHandle();
    // After the drag the handle covers x 534 to 573 and y 294 to 333, so this press lands inside
    // it.
    sendMouse(handle, QEvent::MouseButtonPress, QPoint(550, 310));
    EXPECT_TRUE(handle->isResizing());
    // The pull is (-350, -250), so both sides would come to 50 and are held at 100.
    sendMouse(handle, QEvent::MouseMove, QPoint(200, 60));
    sendMouse(handle, QEvent::MouseButtonRelease, QPoint(200, 60));
    EXPECT_FALSE(handle->isResizing());
    EXPECT_EQ(region.targetFrame(), QRect(130, 30, 100, 100));
    EXPECT_EQ(region.geometry(), QRect(126, 26, 148, 108));
    // Relative to the overlay: the ring is now 108 wide and high, so the handle starts at x 108
    // and y 108 - 40 = 68.
    EXPECT_EQ(handle->geometry(), QRect(108, 68, 40, 40));
    // In the mask's coordinates the region runs from 4 to 103, so the last two points tested are
    // its opposite corners.
    EXPECT_TRUE(region.mask().contains(QPoint(2, 2))) << "the ring";
    EXPECT_TRUE(region.mask().contains(QPoint(120, 100))) << "the handle";
    EXPECT_FALSE(region.mask().contains(QPoint(4, 4))) << "the region";
    EXPECT_FALSE(region.mask().contains(QPoint(103, 103))) << "the region";
    EXPECT_EQ(region.buttonWindow()->geometry(), QRect(130, 140, 340, 50));

    takeFrames(1);
    // Frames follow the region as last dragged and resized, not the window's rectangle at the
    // start.
    EXPECT_EQ(screenCapture.requests.last().rect, QRect(130, 30, 100, 100));
    region.closeButton()->click();
    EXPECT_FALSE(QCoro::waitFor(std::move(capture)));
}

TEST_F(ScrollingCaptureTest, TheFourthThumbnailLiesOverTheFirstAndOnlyTheNewestThreeStayListed)
{
    QCoro::Task<std::optional<QImage>> capture = manager.captureScrollingScreenshot();
    ASSERT_TRUE(manager.activeOverlayWindow);

    takeFrames(4);

    // Two lists with different rules: the manager keeps all thumbnails until the capture ends,
    // while the static list holds the newest three, oldest first.
    ASSERT_EQ(manager.thumbnailWindows.size(), 4);
    EXPECT_EQ(manager.thumbnailWindows[0]->geometry(), QRect(20, 30, 200, 150));
    EXPECT_EQ(manager.thumbnailWindows[3]->geometry(), manager.thumbnailWindows[0]->geometry());
    ASSERT_EQ(ThumbnailWindow::visibleThumbnails.size(), 3);
    EXPECT_EQ(ThumbnailWindow::visibleThumbnails[0], manager.thumbnailWindows[1].data());
    EXPECT_EQ(ThumbnailWindow::visibleThumbnails[2], manager.thumbnailWindows[3].data());
    // The first, no longer listed, stays on screen until the capture ends.
    EXPECT_TRUE(manager.thumbnailWindows[0]->isVisible());

    overlay().closeButton()->click();
    EXPECT_FALSE(QCoro::waitFor(std::move(capture)));
    expectNothingLeft();
}
