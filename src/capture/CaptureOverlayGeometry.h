#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>

// Where the scrolling capture's region, its handle and its button window lie, and how dragging and
// resizing move them. Rectangles are top-left based, in the window system's coordinates.
namespace CaptureOverlayGeometry {

inline constexpr int borderWidth = 4;
inline constexpr int handleSize = 40;
inline constexpr int minimumSize = 100;
inline constexpr QSize buttonWindowSize{340, 50};
inline constexpr int buttonWindowGap = 10;

// The window server's coordinates are device pixels, the window system's device-independent ones.
QRect toWindowCoordinates(const QRect& serverRect, qreal devicePixelRatio);
QRect toServerCoordinates(const QRect& windowRect, qreal devicePixelRatio);

// The red ring lies just outside the region and the handle outside the ring, so that they cover
// nothing of what is captured. Where `screen` ends at a side of the region, that side of the ring
// lies inside the region's edge instead, so it stays visible; the frames, the window's own
// pixels, still hold what it covers there.
QRect ringFrame(const QRect& region, const QRect& screen);

// The handle at the ring's bottom-right corner, on the ring's right with the bottom edges
// aligned; where `screen` ends there, the nearest outside place on screen: under the ring, above
// it (right edges aligned), left of it (bottom edges aligned). A region that leaves no room
// around it on screen has the handle inside the ring's bottom-right corner.
QRect resizeHandleFrame(const QRect& region, const QRect& screen);

// The overlay window: the ring and the handle.
QRect overlayFrame(const QRect& region, const QRect& screen);

// What of the overlay window is drawn and takes the mouse, in its own coordinates: the red ring
// and the handle. The region is neither, so the wheel, clicks and keys reach the window being
// captured.
QRegion overlayShape(const QRect& region, const QRect& screen);

// 10 below the region, left edges aligned; moved (up, or sideways) just enough to lie inside
// `screen`, so Finish and Close stay reachable over a maximised window, where the bar lies over
// the region (the frames, the window's own pixels, do not hold it).
QRect buttonWindowFrame(const QRect& region, const QRect& screen);

// The region moved by a drag: the point pressed at `dragOffset` (in the region) follows the
// pointer, now at `location` (in the region as it was).
QRect draggedFrame(const QRect& region, const QPoint& location, const QPoint& dragOffset);

// The region resized from its handle by `delta` since the press: the top-left corner stays and
// neither side shrinks below 100.
QRect resizedFrame(const QRect& initialFrame, const QPoint& delta);

} // namespace CaptureOverlayGeometry
