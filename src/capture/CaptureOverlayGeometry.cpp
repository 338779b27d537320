#include "CaptureOverlayGeometry.h"

#include <algorithm>

namespace CaptureOverlayGeometry {

QRect toWindowCoordinates(const QRect& serverRect, qreal devicePixelRatio)
{
    if (devicePixelRatio <= 0 || devicePixelRatio == 1) {
        return serverRect;
    }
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

QRect ringFrame(const QRect& region)
{
    return region.adjusted(-borderWidth, -borderWidth, borderWidth, borderWidth);
}

QRect resizeHandleFrame(const QRect& region, const QRect& screen)
{
    const QRect ring = ringFrame(region);
    const QRect right(ring.right() + 1, ring.bottom() + 1 - handleSize, handleSize, handleSize);
    if (screen.isEmpty() || screen.contains(right)) {
        return right;
    }
    return QRect(ring.right() + 1 - handleSize, ring.bottom() + 1, handleSize, handleSize);
}

QRect overlayFrame(const QRect& region, const QRect& screen)
{
    return ringFrame(region).united(resizeHandleFrame(region, screen));
}

QRegion overlayShape(const QRect& region, const QRect& screen)
{
    const QRegion shape =
        QRegion(ringFrame(region)).subtracted(QRegion(region)).united(resizeHandleFrame(region, screen));
    return shape.translated(-overlayFrame(region, screen).topLeft());
}

QRect buttonWindowFrame(const QRect& region, const QRect& screen)
{
    QRect frame(QPoint(region.left(), region.bottom() + 1 + buttonWindowGap), buttonWindowSize);
    if (screen.isEmpty()) {
        return frame;
    }
    frame.moveLeft(
        std::clamp(frame.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - frame.width())));
    frame.moveTop(std::clamp(frame.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - frame.height())));
    return frame;
}

QRect draggedFrame(const QRect& region, const QPoint& location, const QPoint& dragOffset)
{
    return region.translated(location - dragOffset);
}

QRect resizedFrame(const QRect& initialFrame, const QPoint& delta)
{
    return QRect(initialFrame.topLeft(), QSize(std::max(minimumSize, initialFrame.width() + delta.x()),
                                               std::max(minimumSize, initialFrame.height() + delta.y())));
}

} // namespace CaptureOverlayGeometry
