/*
 * Checks how WindowEdges divides a window of 400 by 200 pixels into edges to resize from and an
 * inside that resizes nothing. A point is turned into edges, limited to the directions that may
 * change, and the edges into a cursor. The region from border() must agree with that answer for
 * each point.
 */
#include "ui/WindowEdges.h"

#include <gtest/gtest.h>

namespace {

const QSize window(400, 200);
const Qt::Orientations both = Qt::Horizontal | Qt::Vertical;

} // namespace

TEST(WindowEdges, TheBorderResizesFromItsEdgeAndTheCornersReachFurther)
{
    struct Case {
        const char* label;
        QPoint point;
        Qt::Orientations resizable;
        Qt::Edges edges;
        Qt::CursorShape cursor;
    };
    // The border is 4 pixels deep: x 0 to 3 on the left, 396 to 399 on the right. Along it a
    // corner reaches further: with x at 2, y 185 still counts as the bottom-left corner and 183
    // does not. Points at -1 or at the full width and height are outside.
    const Case cases[] = {
        {"inside", {200, 100}, both, {}, Qt::ArrowCursor},
        {"just inside the border", {4, 100}, both, {}, Qt::ArrowCursor},
        {"outside", {-1, 100}, both, {}, Qt::ArrowCursor},
        {"past the bottom-right corner", {400, 200}, both, {}, Qt::ArrowCursor},
        {"left edge", {0, 100}, both, Qt::LeftEdge, Qt::SizeHorCursor},
        {"right edge", {396, 100}, both, Qt::RightEdge, Qt::SizeHorCursor},
        {"top edge", {200, 3}, both, Qt::TopEdge, Qt::SizeVerCursor},
        {"bottom edge", {200, 199}, both, Qt::BottomEdge, Qt::SizeVerCursor},
        {"top-left corner", {1, 1}, both, Qt::TopEdge | Qt::LeftEdge, Qt::SizeFDiagCursor},
        {"bottom-right corner", {399, 199}, both, Qt::BottomEdge | Qt::RightEdge, Qt::SizeFDiagCursor},
        {"top-right corner along the top", {386, 0}, both, Qt::TopEdge | Qt::RightEdge, Qt::SizeBDiagCursor},
        {"bottom-left corner along the side", {2, 185}, both, Qt::BottomEdge | Qt::LeftEdge, Qt::SizeBDiagCursor},
        {"past the corner's reach", {2, 183}, both, Qt::LeftEdge, Qt::SizeHorCursor},
        {"height fixed: the corner resizes the width", {399, 199}, Qt::Horizontal, Qt::RightEdge, Qt::SizeHorCursor},
        {"height fixed: the bottom edge resizes nothing", {200, 199}, Qt::Horizontal, {}, Qt::ArrowCursor},
        {"nothing resizable", {0, 0}, {}, {}, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        const Qt::Edges edges = WindowEdges::at(c.point, window, c.resizable);
        EXPECT_EQ(edges, c.edges) << c.label;
        // The cursor is derived from the edges just found, so a direction that cannot be resized
        // shows no resize arrow either: the corner of a window with fixed height gets the
        // horizontal one.
        EXPECT_EQ(WindowEdges::cursor(edges), c.cursor) << c.label;
    }
}

// The border takes the pointer exactly where a press resizes: a control just inside it keeps its
// clicks.
TEST(WindowEdges, TheBorderIsWhereThePointResizes)
{
    const QRegion border = WindowEdges::border(window);
    // Starts one pixel before the window and ends one past it, so a region reaching outside fails
    // as well as one that is too deep.
    for (int y = -1; y <= window.height(); ++y) {
        for (int x = -1; x <= window.width(); ++x) {
            const QPoint point(x, y);
            EXPECT_EQ(border.contains(point), bool(WindowEdges::at(point, window, both))) << x << "," << y;
        }
    }
}
