/*
 * Computes the overlay's layout from two inputs, the captured region and the screen's usable area,
 * and keeps no state. The ring comes first, the handle is placed against the ring, and the window
 * frame and its mask are built from both. An empty screen rectangle means that no limit is known,
 * so the preferred places are used unchanged.
 */
#include "CaptureOverlayGeometry.h"

#include <algorithm>

namespace CaptureOverlayGeometry {

QRect toWindowCoordinates(const QRect& serverRect, qreal devicePixelRatio)
{
    if (devicePixelRatio <= 0 || devicePixelRatio == 1) {
        return serverRect;
    }
    // Rounds to whole pixels, so a round trip may not be exact: at ratio 2, a server x of 101
    // becomes 51 and comes back as 102.
    return QRectF(serverRect.x() / devicePixelRatio, serverRect.y() / devicePixelRatio,
                  serverRect.width() / devicePixelRatio, serverRect.height() / devicePixelRatio)
        .toRect();
}

QRect toServerCoordinates(const QRect& windowRect, qreal devicePixelRatio)
{
    if (devicePixelRatio <= 0 || devicePixelRatio == 1) {
        return windowRect;
    }
    return QRectF(windowRect.x() * devicePixelRatio, windowRect.y() * devicePixelRatio,
                  windowRect.width() * devicePixelRatio, windowRect.height() * devicePixelRatio)
        .toRect();
}

QRect ringFrame(const QRect& region, const QRect& screen)
{
    const QRect outside = region.adjusted(-borderWidth, -borderWidth, borderWidth, borderWidth);
    if (screen.isEmpty()) {
        return outside;
    }
    // Each side is limited on its own. With the screen's left at 0, a region at 100 gets its ring
    // at 96, one at 2 gets it at 0, and one at -20 keeps it at -20, the region's own edge.
    return QRect(QPoint(std::max(outside.left(), std::min(region.left(), screen.left())),
                        std::max(outside.top(), std::min(region.top(), screen.top()))),
                 QPoint(std::min(outside.right(), std::max(region.right(), screen.right())),
                        std::min(outside.bottom(), std::max(region.bottom(), screen.bottom()))));
}

QRect resizeHandleFrame(const QRect& region, const QRect& screen)
{
    const QRect ring = ringFrame(region, screen);
    const QSize size(handleSize, handleSize);
    // In order of preference. QRect::right() is the last column inside, so a ring ending at column
    // 499 has its handle start at 500.
    const QRect candidates[] = {
        QRect(QPoint(ring.right() + 1, ring.bottom() + 1 - handleSize), size),
        QRect(QPoint(ring.right() + 1 - handleSize, ring.bottom() + 1), size),
        QRect(QPoint(ring.right() + 1 - handleSize, ring.top() - handleSize), size),
        QRect(QPoint(ring.left() - handleSize, ring.bottom() + 1 - handleSize), size),
    };
    if (screen.isEmpty()) {
        return candidates[0];
    }
    for (const QRect& candidate : candidates) {
        if (screen.contains(candidate)) {
            return candidate;
        }
    }
    return QRect(QPoint(ring.right() + 1 - handleSize, ring.bottom() + 1 - handleSize), size);
}

QRect overlayFrame(const QRect& region, const QRect& screen)
{
    return ringFrame(region, screen).united(resizeHandleFrame(region, screen));
}

QRegion overlayShape(const QRect& region, const QRect& screen)
{
    const QRect ring = ringFrame(region, screen);
    const QRegion shape = QRegion(ring)
                              .subtracted(QRegion(ring.adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth)))
                              .united(resizeHandleFrame(region, screen));
    // A window mask counts from the window's own corner, which is the handle's rather than the
    // ring's when the handle lies left of or above the ring.
    return shape.translated(-overlayFrame(region, screen).topLeft());
}

QRect buttonWindowFrame(const QRect& region, const QRect& screen)
{
    QRect frame(QPoint(region.left(), region.bottom() + 1 + buttonWindowGap), buttonWindowSize);
    if (screen.isEmpty()) {
        return frame;
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires; on a screen narrower than the bar, the bar starts at the screen's left edge.
    frame.moveLeft(
        std::clamp(frame.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - frame.width())));
    // With a screen 1080 high from 0, a region ending at row 1059 asks for top 1070 and gets 1080
    // - 50 = 1030.
    frame.moveTop(std::clamp(frame.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - frame.height())));
    return frame;
}

QRect draggedFrame(const QRect& region, const QPoint& location, const QPoint& dragOffset)
{
    return region.translated(location - dragOffset);
}

QRect resizedFrame(const QRect& initialFrame, const QPoint& delta)
{
    // Each side has its own minimum: 300x200 resized by (-250, 30) becomes 100x230.
    return QRect(initialFrame.topLeft(), QSize(std::max(minimumSize, initialFrame.width() + delta.x()),
                                               std::max(minimumSize, initialFrame.height() + delta.y())));
}

} // namespace CaptureOverlayGeometry
