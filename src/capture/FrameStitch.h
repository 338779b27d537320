#pragma once

#include <QImage>
#include <QList>
#include <optional>

class Logger;

// The frames of a scrolling capture stacked into one tall image.
namespace FrameStitch {

// As wide as the widest frame and as high as all of them together, in pixels.
QSize stitchedSize(const QList<QImage>& frames);

// Premultiplied ARGB: each frame unscaled at x = 0, the first at the top; what a narrower frame
// leaves on its right is transparent. None without frames, or when the image is too large to
// make. Safe on any thread; logs each frame drawn.
std::optional<QImage> stitchFrames(const QList<QImage>& frames, Logger& logger);

// Draws the frames into `stitched`, made of `stitchedSize(frames)`, writing each pixel once.
void drawFrames(const QList<QImage>& frames, QImage& stitched, Logger& logger);

} // namespace FrameStitch
