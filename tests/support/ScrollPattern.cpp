/*
 * Recomputes the pattern with at() and compares the capture with it, frame by frame and row by
 * row, until the first difference, which it puts into words. The size is compared first, which
 * keeps the pixel reads inside the image.
 */
#include "ScrollPattern.h"

namespace ScrollPattern {

QString firstMismatch(const QImage& stitched, const QSize& frame, const QList<int>& offsets)
{
    const QSize expected(frame.width(), frame.height() * int(offsets.size()));
    if (stitched.size() != expected) {
        return QStringLiteral("size %1x%2 instead of %3x%4")
            .arg(stitched.width())
            .arg(stitched.height())
            .arg(expected.width())
            .arg(expected.height());
    }
    for (int index = 0; index < offsets.size(); ++index) {
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                // at() yields opaque colours, so alpha is forced to 0xFF and only the colour
                // decides.
                const QRgb pixel = stitched.pixel(x, index * frame.height() + y) | 0xFF000000;
                // With frames 100 high and offsets {0, 60}, stitched row 130 is row 30 of frame 1
                // and must show document row 90.
                if (pixel != at(x, offsets[index] + y)) {
                    return QStringLiteral("frame %1 at (%2, %3): #%4 instead of #%5")
                        .arg(index)
                        .arg(x)
                        .arg(y)
                        .arg(pixel & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                        .arg(at(x, offsets[index] + y) & 0xFFFFFF, 6, 16, QLatin1Char('0'));
                }
            }
        }
    }
    return QString();
}

} // namespace ScrollPattern
