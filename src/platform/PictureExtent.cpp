#include "platform/PictureExtent.h"

namespace PictureExtent {

namespace {

// Bytes past the end read as none: a picture that ends early places nothing there.
quint32 littleEndian(const QByteArray& bytes, qsizetype at, int length)
{
    quint32 value = 0;
    for (int byte = length - 1; byte >= 0; --byte) {
        value = (value << 8) | (at + byte < bytes.size() ? quint8(bytes.at(at + byte)) : 0);
    }
    return value;
}

quint32 bigEndian32(const QByteArray& bytes, qsizetype at)
{
    quint32 value = 0;
    for (int byte = 0; byte < 4; ++byte) {
        value = (value << 8) | (at + byte < bytes.size() ? quint8(bytes.at(at + byte)) : 0);
    }
    return value;
}

// Whether `size` bytes from `at` are there.
bool holds(const QByteArray& bytes, qsizetype at, qint64 size)
{
    return at >= 0 && at + size <= bytes.size();
}

// The first byte after the data sub-blocks that start at `at`, each led by its length and the last
// one empty.
qsizetype afterSubBlocks(const QByteArray& bytes, qsizetype at)
{
    while (at < bytes.size()) {
        const int length = quint8(bytes.at(at));
        at += 1 + length;
        if (length == 0) {
            break;
        }
    }
    return at;
}

// The length of the colour table that the flags byte `flags` announces.
qsizetype colourTableLength(quint8 flags)
{
    return (flags & 0x80) ? 3 * (qsizetype(2) << (flags & 0x07)) : 0;
}

// The frame a region of `width`×`height` at `left`,`top` lies in, within `within`.
bool liesWithin(quint64 left, quint64 top, quint64 width, quint64 height, QSize within)
{
    return left + width <= quint64(within.width()) && top + height <= quint64(within.height());
}

// The size of the picture a WebP chunk that starts at `at` holds, a lossy or lossless one; none for
// any other chunk.
std::optional<QSize> webpPictureSize(const QByteArray& bytes, qsizetype at)
{
    const QByteArray chunk = bytes.mid(at, 4);
    const qsizetype data = at + 8;
    if (chunk == "VP8 " && holds(bytes, data, 10) && bytes.sliced(data + 3, 3) == "\x9d\x01\x2a") {
        return QSize(int(littleEndian(bytes, data + 6, 2) & 0x3fff), int(littleEndian(bytes, data + 8, 2) & 0x3fff));
    }
    if (chunk == "VP8L" && holds(bytes, data, 5) && quint8(bytes.at(data)) == 0x2f) {
        const quint32 packed = littleEndian(bytes, data + 1, 4);
        return QSize(int(packed & 0x3fff) + 1, int((packed >> 14) & 0x3fff) + 1);
    }
    return std::nullopt;
}

// The chunks of a RIFF file from `at` to `end`, each with where it starts; their lengths are
// padded to an even number of bytes.
template <typename Visit> void forEachChunk(const QByteArray& bytes, qsizetype at, qsizetype end, Visit visit)
{
    while (at + 8 <= end) {
        visit(at);
        const qint64 length = littleEndian(bytes, at + 4, 4);
        at += 8 + length + (length & 1);
    }
}

} // namespace

std::optional<QSize> ofGif(const QByteArray& bytes)
{
    if (!holds(bytes, 0, 13) || !(bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))) {
        return std::nullopt;
    }
    int width = int(littleEndian(bytes, 6, 2));
    int height = int(littleEndian(bytes, 8, 2));
    qsizetype at = 13 + colourTableLength(quint8(bytes.at(10)));
    while (at < bytes.size()) {
        const char block = bytes.at(at);
        if (block == '!') {
            // An extension: its label, then its data.
            at = afterSubBlocks(bytes, at + 2);
        } else if (block == ',' && holds(bytes, at, 10)) {
            width = std::max(width, int(littleEndian(bytes, at + 1, 2) + littleEndian(bytes, at + 5, 2)));
            height = std::max(height, int(littleEndian(bytes, at + 3, 2) + littleEndian(bytes, at + 7, 2)));
            // Its own colour table, the LZW code size, then its data.
            at = afterSubBlocks(bytes, at + 10 + colourTableLength(quint8(bytes.at(at + 9))) + 1);
        } else {
            // The trailer, an image cut within its place, or bytes that are no block: a reader stops.
            break;
        }
    }
    if (width == 0 || height == 0) {
        return std::nullopt;
    }
    return QSize(width, height);
}

std::optional<QSize> ofPng(const QByteArray& bytes, QSize header)
{
    // The signature, then chunks of length, type, data and checksum.
    for (qsizetype at = 8; holds(bytes, at, 8);) {
        const qint64 length = bigEndian32(bytes, at);
        const QByteArray type = bytes.sliced(at + 4, 4);
        if (type == "IEND") {
            break;
        }
        // A frame's sequence number, its width and height, then its place.
        const qsizetype data = at + 8;
        if (type == "fcTL" && holds(bytes, data, 20) &&
            !liesWithin(bigEndian32(bytes, data + 12), bigEndian32(bytes, data + 16), bigEndian32(bytes, data + 4),
                        bigEndian32(bytes, data + 8), header)) {
            return std::nullopt;
        }
        at = data + length + 4;
    }
    return header;
}

std::optional<QSize> ofWebp(const QByteArray& bytes)
{
    if (!holds(bytes, 0, 20) || !bytes.startsWith("RIFF") || bytes.sliced(8, 4) != "WEBP") {
        return std::nullopt;
    }
    if (bytes.sliced(12, 4) != "VP8X") {
        return webpPictureSize(bytes, 12);
    }
    if (!holds(bytes, 20, 10)) {
        return std::nullopt;
    }
    const QSize canvas(int(littleEndian(bytes, 24, 3)) + 1, int(littleEndian(bytes, 27, 3)) + 1);
    bool within = true;
    forEachChunk(bytes, 12, bytes.size(), [&](qsizetype at) {
        const qsizetype data = at + 8;
        if (bytes.sliced(at, 4) != "ANMF") {
            const std::optional<QSize> picture = webpPictureSize(bytes, at);
            within = within && (!picture || liesWithin(0, 0, picture->width(), picture->height(), canvas));
            return;
        }
        // A frame's place (in steps of two), its size, its timing, then the chunks of its picture.
        const quint64 left = 2 * quint64(littleEndian(bytes, data, 3));
        const quint64 top = 2 * quint64(littleEndian(bytes, data + 3, 3));
        within = within && liesWithin(left, top, littleEndian(bytes, data + 6, 3) + 1ull,
                                      littleEndian(bytes, data + 9, 3) + 1ull, canvas);
        const qsizetype end = std::min(bytes.size(), qsizetype(data + littleEndian(bytes, at + 4, 4)));
        forEachChunk(bytes, data + 16, end, [&](qsizetype inner) {
            const std::optional<QSize> picture = webpPictureSize(bytes, inner);
            within = within && (!picture || liesWithin(left, top, picture->width(), picture->height(), canvas));
        });
    });
    return within ? std::optional<QSize>(canvas) : std::nullopt;
}

} // namespace PictureExtent
