#pragma once

#include <QPoint>
#include <QRegion>
#include <QSize>
#include <Qt>

// Where a frameless window is resized from: a thin border along its edges, with corners that reach
// further along both edges so they are easy to catch, and the cursor that shows each.
struct WindowEdges {
    // How wide the border is, and how far each corner reaches along its edges.
    static constexpr int borderWidth = 4;
    static constexpr int cornerLength = 16;

    // The border of a window `size` big, in its own coordinates.
    static QRegion border(QSize size);
    // The edges a press at `point` resizes; none inside the border, outside the window, or along a
    // direction the window cannot be resized in (`resizable`).
    static Qt::Edges at(QPoint point, QSize size, Qt::Orientations resizable);
    // The resize cursor of those edges; the plain arrow for none.
    static Qt::CursorShape cursor(Qt::Edges edges);
};
