#include "PngEncoder.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <climits>
#include <cstring>
#include <zlib.h>

namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr int kDeflateLevel = 1;
constexpr uchar kUpFilter = 2;
// Large images are written as several IDAT chunks, each well under the format's 2^31 limit.
constexpr qsizetype kChunkData = 1 << 20;

void appendBigEndian(QByteArray& out, quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

void appendChunk(QByteArray& out, const char (&type)[5], const char* data, qsizetype length)
{
    appendBigEndian(out, quint32(length));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data, length);
    appendBigEndian(out, quint32(crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(out.constData() + start),
                                         size_t(length + 4))));
}

struct Strip {
    int firstRow = 0;
    int endRow = 0;
    bool last = false;
    QByteArray deflated;
    uLong adler = 0;
    qsizetype filteredLength = 0;
    bool failed = false;
};

// Filters the strip's rows and deflates them as a piece of the image's one zlib stream: a raw
// stream that ends on a byte boundary (sync flush) unless it is the last piece.
void deflateStrip(const QImage& image, int bytesPerPixel, Strip& strip)
{
    const qsizetype rowBytes = qsizetype(image.width()) * bytesPerPixel;
    QByteArray filtered(qsizetype(strip.endRow - strip.firstRow) * (rowBytes + 1), Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(filtered.data());
    for (int y = strip.firstRow; y < strip.endRow; ++y) {
        const uchar* row = image.constScanLine(y);
        *out++ = kUpFilter;
        if (y == 0) {
            std::memcpy(out, row, size_t(rowBytes));
        } else {
            const uchar* above = image.constScanLine(y - 1);
            for (qsizetype i = 0; i < rowBytes; ++i) {
                out[i] = uchar(row[i] - above[i]);
            }
        }
        out += rowBytes;
    }
    strip.filteredLength = filtered.size();
    strip.adler = adler32_z(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(filtered.constData()),
                            size_t(filtered.size()));

    z_stream stream{};
    if (deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        strip.failed = true;
        return;
    }
    // Room for all of it at once, the flush's empty block included.
    strip.deflated.resize(qsizetype(deflateBound(&stream, uLong(filtered.size()))) + 16);
    auto* base = reinterpret_cast<Bytef*>(strip.deflated.data());
    const qsizetype capacity = strip.deflated.size();
    auto* in = reinterpret_cast<Bytef*>(filtered.data());
    qsizetype inLeft = filtered.size();
    qsizetype produced = 0;
    for (;;) {
        // zlib counts in 32 bits: a strip of more than 4 GiB goes in steps.
        const auto step = uInt(std::min<qsizetype>(inLeft, UINT_MAX));
        const bool end = step == inLeft;
        stream.next_in = in;
        stream.avail_in = step;
        stream.next_out = base + produced;
        stream.avail_out = uInt(std::min<qsizetype>(capacity - produced, UINT_MAX));
        const int result = deflate(&stream, end ? (strip.last ? Z_FINISH : Z_SYNC_FLUSH) : Z_NO_FLUSH);
        produced = stream.next_out - base;
        in += step - stream.avail_in;
        inLeft -= step - stream.avail_in;
        if (result == Z_STREAM_ERROR) {
            strip.failed = true;
            break;
        }
        if (end && stream.avail_in == 0 && (strip.last ? result == Z_STREAM_END : stream.avail_out > 0)) {
            break;
        }
        if (produced == capacity) {
            strip.failed = true;
            break;
        }
    }
    deflateEnd(&stream);
    strip.deflated.resize(produced);
}

} // namespace

std::optional<QByteArray> PngEncoder::encode(const QImage& source)
{
    if (source.isNull()) {
        return std::nullopt;
    }
    const bool alpha = source.hasAlphaChannel();
    const QImage image = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (image.isNull()) {
        return std::nullopt;
    }
    const int bytesPerPixel = alpha ? 4 : 3;
    const int height = image.height();
    const int strips = std::clamp(height / kMinimumStripRows, 1, std::max(1, QThread::idealThreadCount()));
    QList<Strip> pieces(strips);
    for (int i = 0; i < strips; ++i) {
        pieces[i].firstRow = int(qint64(height) * i / strips);
        pieces[i].endRow = int(qint64(height) * (i + 1) / strips);
        pieces[i].last = i == strips - 1;
    }
    const auto work = [&image, bytesPerPixel](Strip& strip) { deflateStrip(image, bytesPerPixel, strip); };
    if (strips == 1) {
        work(pieces.first());
    } else {
        QtConcurrent::blockingMap(pieces, work);
    }

    // zlib's header for a 32 KiB window at the fastest level, the pieces, and the check value of
    // all the filtered rows.
    QByteArray zlibStream("\x78\x01", 2);
    uLong adler = adler32(0, nullptr, 0);
    for (const Strip& strip : pieces) {
        if (strip.failed) {
            return std::nullopt;
        }
        zlibStream += strip.deflated;
        adler = adler32_combine(adler, strip.adler, z_off_t(strip.filteredLength));
    }
    appendBigEndian(zlibStream, quint32(adler));

    QByteArray header;
    appendBigEndian(header, quint32(image.width()));
    appendBigEndian(header, quint32(height));
    // Bit depth 8; colour type 6 (RGBA) or 2 (RGB); deflate, adaptive filtering, no interlace.
    const char format[] = {8, char(alpha ? 6 : 2), 0, 0, 0};
    header.append(format, sizeof(format));

    QByteArray png(kSignature, sizeof(kSignature) - 1);
    png.reserve(zlibStream.size() + 128);
    appendChunk(png, "IHDR", header.constData(), header.size());
    for (qsizetype at = 0; at < zlibStream.size(); at += kChunkData) {
        appendChunk(png, "IDAT", zlibStream.constData() + at, std::min(kChunkData, zlibStream.size() - at));
    }
    appendChunk(png, "IEND", nullptr, 0);
    return png;
}
