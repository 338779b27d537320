#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <optional>

// Writes PNG fast enough for a full-screen capture to leave with the request that waits for it:
// the rows are cut into strips, converted and deflated side by side on the thread pool and joined
// into one zlib stream, every row with the "up" filter, which suits both text and photographs, at
// deflate level 1. Each strip starts with an empty dictionary, which costs a few bytes at every
// cut, and depends only on its own rows and the one above them, so an image that differs from an
// earlier one in a few rows (a blinking caret) deflates only the strips those rows lie in.
class PngEncoder {
public:
    struct Strip {
        int firstRow = 0;
        int endRow = 0;
        bool last = false;
        QByteArray deflated;
        unsigned long adler = 0;
        qsizetype filteredLength = 0;
        bool failed = false;
    };

    // An encoded image with what a later image of the same size can take over from it.
    struct Encoded {
        QByteArray png;
        QImage source;
        QList<Strip> strips;
    };

    // 8-bit RGB, or RGBA (not premultiplied) when the image has an alpha channel; absent for a
    // null image.
    static std::optional<QByteArray> encode(const QImage& image);
    // The same bytes as encode(), with the strips whose rows equal those of `earlier` taken from
    // it instead of deflated again.
    static std::optional<Encoded> encodeReusing(const QImage& image, const Encoded* earlier = nullptr);

    // Rows per strip below which cutting costs more than it saves.
    static constexpr int kMinimumStripRows = 64;
    // Rows per strip at most, unless there are more cores to keep busy: a change between a
    // paste's two captures is deflated again with the whole strip it lies in, and the request
    // waits for that, on a machine of two cores as on one of many.
    static constexpr int kStripRows = 128;

    // How many strips an image of that height is cut into.
    static int stripCount(int height);
};
