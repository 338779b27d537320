#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace ToastPlacement {

// Where a toast of `size` goes for the pointer at `pointer`: its top edge 20 pixels below the
// pointer and its left edge at the pointer, moved inside `visibleFrame` (the screen without
// panels) where it would stick out, and above the pointer where it would not fit below.
// Returns the toast's top-left corner.
QPoint topLeft(QPoint pointer, QSize size, const QRect& visibleFrame);

} // namespace ToastPlacement
