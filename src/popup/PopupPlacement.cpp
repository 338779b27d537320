/*
 * Computes the popup's position, opening size, height limits and fitted frame from plain
 * rectangles and numbers, without touching a window. An opening also hands out the stored height,
 * in the form that fittedFrame takes as the user's last choice.
 */
#include "popup/PopupPlacement.h"

#include <algorithm>

namespace {

// A stored number as a length: whatever the file holds, never past what any screen shows.
int lengthOf(double stored)
{
    // Clamping comes before the conversion, since turning a double outside the int range into an
    // int is undefined.
    return int(std::clamp(stored, 0.0, 100000.0));
}

} // namespace

QPoint PopupPlacement::nearPointer(const QRect& visible, QPoint pointer, QSize size)
{
    // Edges are x plus width and y plus height, because QRect::right() and bottom() lie one less.
    const int right = visible.x() + visible.width();
    const int bottom = visible.y() + visible.height();
    int x = pointer.x();
    if (pointer.x() + size.width() > right) {
        // On a screen from 0 to 1000, a 400 wide popup at pointer 800 would end at 1200, so it
        // starts at 590.
        x = right - size.width() - screenMargin;
    }
    int y = pointer.y() + pointerOffset;
    if (x < visible.x()) {
        x = visible.x() + screenMargin;
    }
    if (y + size.height() > bottom) {
        y = pointer.y() - pointerOffset - size.height();
    }
    if (y < visible.y()) {
        y = visible.y() + screenMargin;
    }
    return {x, y};
}

PopupPlacement::Opening PopupPlacement::opening(const std::optional<QList<double>>& storedSize, bool withSelection,
                                                QSize screen)
{
    Opening opening;
    int width = defaultWidth;
    int height = withSelection ? selectionHeight : plainHeight;
    if (storedSize && storedSize->size() == 2) {
        width = std::max(minimumWidth, lengthOf(storedSize->at(0)));
        const int storedHeight = std::max(minimumHeight, lengthOf(storedSize->at(1)));
        // Kept even without a selection, where the popup opens at the plain height instead.
        opening.lastAutoAdjustedHeight = storedHeight;
        if (withSelection) {
            height = storedHeight;
        }
    }
    opening.size = {width, height};
    if (withSelection) {
        opening.minimum = {minimumWidth, minimumHeight};
        opening.maximum = screen;
    } else {
        opening.minimum = {minimumWidth, height};
        opening.maximum = {screen.width(), height};
    }
    return opening;
}

std::pair<int, int> PopupPlacement::heightLimits(bool isFollowUp, int height, int screenHeight, int contentMinimum)
{
    if (isFollowUp) {
        // The upper bound is raised to the minimum height because std::clamp needs its bounds in
        // order, even on a very low screen.
        return {std::clamp(contentMinimum, minimumHeight, std::max(minimumHeight, screenHeight)), screenHeight};
    }
    return {height, height};
}

std::optional<QRect> PopupPlacement::fittedFrame(const QRect& frame, Content content, bool fitToContent,
                                                 std::optional<int> lastAutoAdjustedHeight,
                                                 const std::optional<QRect>& visible)
{
    const int fitted = std::max(content.fitting, minimumHeight);
    int height = fitToContent ? fitted : lastAutoAdjustedHeight.value_or(fitted);
    // The content's minimum beats the user's height: a choice of 250 with a minimum of 300 gives
    // 300.
    height = std::max(height, content.minimum);
    if (visible) {
        height = std::min(height, visible->height());
    }
    if (!fitToContent && std::abs(frame.height() - height) <= 1) {
        return std::nullopt;
    }
    QRect result(frame.topLeft(), QSize(frame.width(), height));
    // With a visible bottom of 799, a frame at top 700 fitted to height 300 would end at 999, so
    // it moves up to top 500.
    if (visible && result.bottom() > visible->bottom()) {
        result.moveBottom(visible->bottom());
        if (result.top() < visible->top()) {
            result.moveTop(visible->top());
        }
    }
    return result;
}
