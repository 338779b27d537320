#pragma once

#include <QRect>

// The device pixel ratio of the screen showing a rectangle of the window server's (device)
// coordinates: how the window list's rectangles map to where Qt places windows.
namespace ScreenScale {

qreal devicePixelRatioAt(const QRect& serverRect);

} // namespace ScreenScale
