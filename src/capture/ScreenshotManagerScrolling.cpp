// The scrolling capture of ScreenshotManager: the overlay, the frames and their stitch.
#include "ScreenshotManager.h"

#include "CaptureOverlayGeometry.h"
#include "FrameStitch.h"
#include "RecordText.h"
#include "ScreenScale.h"

#include <QCoro/QCoroFuture>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>

std::optional<WindowDescription> ScreenshotManager::frontWindow()
{
    const std::optional<RunningApplication> application = m_windowSystem.frontmostApplication();
    if (!application) {
        return std::nullopt;
    }
    std::optional<WindowDescription> window = findWindow(*application);
    if (!window || !window->bounds) {
        return std::nullopt;
    }
    return window;
}

QCoro::Task<std::optional<QImage>> ScreenshotManager::captureScrollingScreenshot()
{
    QLOG(m_logger, LogLevel::info, "captureScrollingScreenshot()",
         QStringLiteral("Starting scrolling screenshot capture..."));
    const std::optional<WindowDescription> window = frontWindow();
    if (!window) {
        co_return std::nullopt;
    }
    // A capture already under way keeps its overlay, and the service keeps pointing at it.
    const QPointer<CaptureOverlayWindow> overlay =
        CaptureOverlayWindow::make(*window->bounds, *this, m_logger).release();
    if (!overlay) {
        co_return std::nullopt;
    }
    // Before the overlay comes up over the window, so that nothing of ours is in its own image.
    if (window->number) {
        scrolledWindowNumber = window->number;
        m_screenCapture.beginWindowCaptures(*window->number);
    }
    // This capture removes the overlay it opened however it ends, unless it was destroyed already.
    const auto removeOverlay = qScopeGuard([this, overlay] {
        if (overlay) {
            overlay->orderOut();
            delete overlay.data();
        }
        if (scrolledWindowNumber) {
            scrolledWindowNumber.reset();
            m_screenCapture.endWindowCaptures();
        }
    });
    activeOverlayWindow = overlay;
    const CaptureContinuation continuation;
    CaptureContinuation::Awaiter result = continuation.waiter();
    overlay->setContinuation(continuation);
    overlay->orderFront();
    std::optional<QImage> image = co_await result;
    co_return image;
}

void ScreenshotManager::captureNextScreenshot(const QRect& frame)
{
    QLOG(m_logger, LogLevel::debug, "captureNextScreenshot(frame:)",
         QStringLiteral("Capturing next screenshot in frame: ") + rectText(frame));
    // The window's own pixels: our ring, handle, buttons and thumbnails, wherever they lie, are
    // not in them.
    const int options = ScreenshotQualities::windowImageOptions(currentScreenshotQuality());
    const std::optional<QImage> image = scrolledWindowNumber
                                            ? m_screenCapture.captureWindowRect(*scrolledWindowNumber, frame, options)
                                            : m_screenCapture.captureRect(frame, options);
    if (!image) {
        QLOG(m_logger, LogLevel::error, "captureNextScreenshot(frame:)",
             QStringLiteral("Failed to capture screenshot"));
        return;
    }
    QLOG(m_logger, LogLevel::debug, "captureNextScreenshot(frame:)",
         QStringLiteral("Screenshot captured: %1x%2").arg(image->width()).arg(image->height()));
    screenshots.append(*image);
    auto* thumbnail = new ThumbnailWindow(*image, int(thumbnailWindows.size()), mainScreenInWindowCoordinates());
    thumbnail->show();
    thumbnail->raise();
    thumbnailWindows.append(thumbnail);
    QLOG(m_logger, LogLevel::debug, "captureNextScreenshot(frame:)",
         QStringLiteral("Thumbnail created and shown. Total screenshots: %1").arg(screenshots.size()));
}

QRect ScreenshotManager::mainScreenInWindowCoordinates()
{
    if (const std::optional<QRect> screen = m_windowSystem.mainScreenFrame()) {
        return CaptureOverlayGeometry::toWindowCoordinates(*screen, ScreenScale::devicePixelRatioAt(*screen));
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry() : QRect();
}

QCoro::Task<std::optional<QImage>> ScreenshotManager::finishCapture()
{
    QLOG(m_logger, LogLevel::debug, "finishCapture()",
         QStringLiteral("Finishing capture with %1 screenshots").arg(screenshots.size()));
    QLOG(m_logger, LogLevel::debug, "finishCapture()",
         QStringLiteral("Cleaning up %1 thumbnails").arg(thumbnailWindows.size()));
    clearThumbnails();
    // Taken now: whatever happens to the capture meanwhile, no frame is left for the next one.
    const QList<QImage> frames = std::exchange(screenshots, {});
    if (frames.isEmpty()) {
        QLOG(m_logger, LogLevel::warning, "finishCapture()", QStringLiteral("No screenshots to process"));
        co_return std::nullopt;
    }
    const QSize size = FrameStitch::stitchedSize(frames);
    QLOG(m_logger, LogLevel::debug, "finishCapture()",
         QStringLiteral("Creating final image: %1x%2").arg(size.width()).arg(size.height()));
    Logger& logger = m_logger;
    // Named, not a temporary of the co_await: GCC 12 may destroy such a temporary twice.
    QFuture<std::optional<QImage>> stitching =
        QtConcurrent::run([frames, &logger] { return FrameStitch::stitchFrames(frames, logger); });
    std::optional<QImage> image = co_await stitching;
    if (image) {
        QLOG(m_logger, LogLevel::debug, "finishCapture()", QStringLiteral("Finished creating combined image"));
    }
    co_return image;
}

void ScreenshotManager::clearThumbnails()
{
    // Deleted here rather than owned by the service: a window must not outlive the application
    // object, which the process-wide service does.
    for (const QPointer<ThumbnailWindow>& thumbnail : std::exchange(thumbnailWindows, {})) {
        delete thumbnail.data();
    }
}
