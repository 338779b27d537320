#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace ToastPlacement {

// Where a toast of `size` goes for the pointer at `pointer`: its top edge 20 pixels below the
// pointer and its left edge at the pointer, moved inside `visibleFrame` (the screen without
// panels) where it would stick out, and above the pointer where it would not fit below.
// Where that would cover one of `avoid` (our own panels the user works in), the toast goes just
// beside that panel instead, below, above, right or left of it, whichever lies nearest to the
// place by the pointer and covers none; when every side is taken it stays by the pointer.
// Returns the toast's top-left corner.
QPoint topLeft(QPoint pointer, QSize size, const QRect& visibleFrame, const QList<QRect>& avoid = {});

} // namespace ToastPlacement
