#pragma once

#include <QImage>
#include <QList>
#include <QString>

// The tall pattern the scroll target draws: the red and green of a row encode its y in the
// document, the blue encodes x in bands of 16.
namespace ScrollPattern {

inline QRgb at(int x, int documentY)
{
    return qRgb(documentY & 0xFF, (documentY >> 8) & 0xFF, (x / 16) & 0xFF);
}

// Where a stitched capture of the target's content area (`frame` big, one frame per offset,
// top to bottom) first differs from the pattern, pixel by pixel; empty when it matches everywhere.
QString firstMismatch(const QImage& stitched, const QSize& frame, const QList<int>& offsets);

} // namespace ScrollPattern
