#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// Where a window opens on a screen: at the size it asks for, but never larger than the screen's
// free area (without panels) once its frame is added, and centred in that area. At a large scale
// factor a window designed for a 1080-line screen would otherwise reach past the screen's edges.
struct ScreenFit {
    // The window's own rectangle (inside its frame) for a window that asks for `wanted`, whose
    // frame adds `frame` around it, on a screen whose free area is `available`.
    static QRect centred(QSize wanted, QMargins frame, const QRect& available);
};
