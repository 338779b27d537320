/*
 * Works out the resize border of a window from its size alone, in coordinates that start at its
 * top-left corner. border() gives the region that takes the pointer, at() turns a point into the
 * edges to resize, and cursor() turns those edges into a pointer shape.
 */
#include "WindowEdges.h"

#include <QRect>

QRegion WindowEdges::border(QSize size)
{
    const QRect window(QPoint(), size);
    // In a window at most 8 pixels wide or high nothing is left inside, so all of it is border.
    const QRect inside = window.adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth);
    return QRegion(window).subtracted(QRegion(inside));
}

Qt::Edges WindowEdges::at(QPoint point, QSize size, Qt::Orientations resizable)
{
    const QRect window(QPoint(), size);
    if (!window.contains(point)) {
        return {};
    }
    const auto nearStart = [](int position, int reach) { return position < reach; };
    // For an extent of 200 and a reach of 4 this holds from 196 on.
    const auto nearEnd = [](int position, int extent, int reach) { return position >= extent - reach; };
    const bool onSide = nearStart(point.x(), borderWidth) || nearEnd(point.x(), size.width(), borderWidth);
    const bool onTopOrBottom = nearStart(point.y(), borderWidth) || nearEnd(point.y(), size.height(), borderWidth);
    if (!onSide && !onTopOrBottom) {
        return {};
    }
    // On the border, a corner reaches `cornerLength` along each of its edges.
    const int horizontalReach = onSide ? borderWidth : cornerLength;
    // In a 200 by 100 window, the point (2, 10) is on the left side only, so its vertical reach is
    // 16 and it gives left and top together. At (2, 50) it gives left alone.
    const int verticalReach = onTopOrBottom ? borderWidth : cornerLength;
    Qt::Edges edges;
    if (resizable.testFlag(Qt::Horizontal)) {
        // The start is tested first, so where both reaches overlap in a small window, left wins
        // over right, as top does over bottom.
        if (nearStart(point.x(), horizontalReach)) {
            edges |= Qt::LeftEdge;
        } else if (nearEnd(point.x(), size.width(), horizontalReach)) {
            edges |= Qt::RightEdge;
        }
    }
    if (resizable.testFlag(Qt::Vertical)) {
        if (nearStart(point.y(), verticalReach)) {
            edges |= Qt::TopEdge;
        } else if (nearEnd(point.y(), size.height(), verticalReach)) {
            edges |= Qt::BottomEdge;
        }
    }
    return edges;
}

Qt::CursorShape WindowEdges::cursor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top left and bottom right share the diagonal that falls to the right; the other two
        // corners share the rising one.
        const bool falling = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (horizontal) {
        return Qt::SizeHorCursor;
    }
    if (vertical) {
        return Qt::SizeVerCursor;
    }
    return Qt::ArrowCursor;
}
