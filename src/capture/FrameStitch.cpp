/*
 * Measures the frames, allocates one image of that size and paints them into it from top to
 * bottom. Frames of 100x50 and 80x30 give a 100x80 image: the second starts at y = 50 and gets a
 * transparent strip 20 pixels wide at x = 80.
 */
#include "FrameStitch.h"

#include "core/Logger.h"

#include <QPainter>
#include <algorithm>

namespace FrameStitch {

QSize stitchedSize(const QList<QImage>& frames)
{
    QSize size(0, 0);
    for (const QImage& frame : frames) {
        size.setWidth(std::max(size.width(), frame.width()));
        size.setHeight(size.height() + frame.height());
    }
    return size;
}

std::optional<QImage> stitchFrames(const QList<QImage>& frames, Logger& logger)
{
    const QSize size = stitchedSize(frames);
    // isEmpty() is true when either dimension is zero, so a list holding only null frames also
    // ends here.
    if (frames.isEmpty() || size.isEmpty()) {
        return std::nullopt;
    }
    QImage stitched(size, QImage::Format_ARGB32_Premultiplied);
    // QImage reports a failed allocation by being null, and a painter could not begin on it.
    if (stitched.isNull()) {
        QLOG(logger, LogLevel::error, "finishCapture()", QStringLiteral("Could not create CGContext for final image"));
        return std::nullopt;
    }
    drawFrames(frames, stitched, logger);
    return stitched;
}

void drawFrames(const QList<QImage>& frames, QImage& stitched, Logger& logger)
{
    const int width = stitched.width();
    QPainter painter(&stitched);
    // Every pixel is written once, by its frame or as transparency: the buffer is not cleared first.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    int top = 0;
    for (qsizetype index = 0; index < frames.size(); ++index) {
        const QImage& frame = frames[index];
        // Explicit rectangles: a frame's device pixel ratio must not scale it.
        painter.drawImage(QRect(QPoint(0, top), frame.size()), frame, frame.rect());
        if (frame.width() < width) {
            painter.fillRect(QRect(frame.width(), top, width - frame.width(), frame.height()), Qt::transparent);
        }
        QLOG(logger, LogLevel::debug, "finishCapture()",
             QStringLiteral("Drew image %1 at y-offset %2").arg(index + 1).arg(top));
        // Advances by this frame's own height, matching the sum in stitchedSize, so frames neither
        // overlap nor leave gaps.
        top += frame.height();
    }
}

} // namespace FrameStitch
