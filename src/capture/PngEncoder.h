#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

// Writes PNG fast enough for a full-screen capture to leave with the request that waits for it:
// the rows are cut into strips deflated side by side on the thread pool and joined into one zlib
// stream, every row with the "up" filter, which suits both text and photographs, at deflate
// level 1. Each strip starts with an empty dictionary, which costs a few bytes at every cut.
class PngEncoder {
public:
    // 8-bit RGB, or RGBA (not premultiplied) when the image has an alpha channel; absent for a
    // null image.
    static std::optional<QByteArray> encode(const QImage& image);

    // Rows per strip below which cutting costs more than it saves.
    static constexpr int kMinimumStripRows = 64;
};
