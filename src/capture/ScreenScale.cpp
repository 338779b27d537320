/*
 * Picks the screen that holds the rectangle's centre, after converting each screen's geometry with
 * its own ratio.
 */
#include "ScreenScale.h"

#include "CaptureOverlayGeometry.h"

#include <QGuiApplication>
#include <QScreen>

namespace ScreenScale {

qreal devicePixelRatioAt(const QRect& serverRect)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        const qreal ratio = screen->devicePixelRatio();
        if (CaptureOverlayGeometry::toServerCoordinates(screen->geometry(), ratio).contains(serverRect.center())) {
            return ratio;
        }
    }
    // The centre lies on no screen: use the primary's ratio, or 1.0 without one.
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->devicePixelRatio() : 1.0;
}

} // namespace ScreenScale
