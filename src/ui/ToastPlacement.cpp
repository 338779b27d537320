/*
 * Chooses a toast's top-left corner from the geometry passed in and keeps nothing between calls.
 * byThePointer() first settles a spot from the pointer and the frame alone. topLeft() keeps that
 * spot unless it covers a panel, and otherwise tries the four sides of each covered panel.
 */
#include "ToastPlacement.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int kGap = 10;

QPoint byThePointer(QPoint pointer, QSize size, const QRect& visibleFrame)
{
    const int left = visibleFrame.x();
    const int right = visibleFrame.x() + visibleFrame.width();
    const int top = visibleFrame.y();
    const int bottom = visibleFrame.y() + visibleFrame.height();

    int x = pointer.x();
    // With a right edge of 1920, a pointer at x 1900 and a toast 200 wide, 2100 sticks out, so x
    // becomes 1710.
    if (pointer.x() + size.width() > right) {
        x = right - size.width() - 10;
    }
    int y = pointer.y() + 20;
    // Tested after the right edge, so a toast wider than the frame keeps its left part visible.
    if (left > x) {
        x = left + 10;
    }
    if (y + size.height() > bottom) {
        y = pointer.y() - 20 - size.height();
    }
    if (y < top) {
        y = top + 10;
    }
    return QPoint(x, y);
}

bool coversAny(const QRect& toast, const QList<QRect>& avoid)
{
    return std::any_of(avoid.cbegin(), avoid.cend(), [&toast](const QRect& panel) { return panel.intersects(toast); });
}

} // namespace

namespace ToastPlacement {

QPoint topLeft(QPoint pointer, QSize size, const QRect& visibleFrame, const QList<QRect>& avoid)
{
    const QPoint preferred = byThePointer(pointer, size, visibleFrame);
    if (!coversAny(QRect(preferred, size), avoid)) {
        return preferred;
    }
    std::optional<QPoint> nearest;
    for (const QRect& panel : avoid) {
        if (!panel.intersects(QRect(preferred, size))) {
            continue;
        }
        // bottom() and right() name the last pixel inside the rectangle, hence the + 1: a panel
        // covering rows 100 to 149 puts the toast at 160, leaving ten free rows.
        const QPoint sides[] = {
            {preferred.x(), panel.bottom() + 1 + kGap},
            {preferred.x(), panel.top() - kGap - size.height()},
            {panel.right() + 1 + kGap, preferred.y()},
            {panel.left() - kGap - size.width(), preferred.y()},
        };
        for (const QPoint& side : sides) {
            const QRect toast(side, size);
            if (!visibleFrame.contains(toast) || coversAny(toast, avoid)) {
                continue;
            }
            // Strictly less, so on a tie the side tried earlier stays.
            if (!nearest || (side - preferred).manhattanLength() < (*nearest - preferred).manhattanLength()) {
                nearest = side;
            }
        }
    }
    return nearest.value_or(preferred);
}

} // namespace ToastPlacement
