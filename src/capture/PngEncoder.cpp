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

using Strip = PngEncoder::Strip;

// Pixels as 32-bit values the rows are read from: colour without alpha, or colour with straight
// alpha. Captures come as the first already.
QImage normalised(const QImage& image)
{
    if (!image.hasAlphaChannel()) {
        return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    }
    return image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
}

void toPngRow(const QImage& image, int y, bool alpha, uchar* out)
{
    const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = pixels[x];
        *out++ = uchar(qRed(pixel));
        *out++ = uchar(qGreen(pixel));
        *out++ = uchar(qBlue(pixel));
        if (alpha) {
            *out++ = uchar(qAlpha(pixel));
        }
    }
}

// Whether the strip's rows, and the row above them that its first row is filtered against, are
// the same in both images.
bool sameRows(const QImage& image, const QImage& earlier, const Strip& strip)
{
    const auto rowBytes = std::size_t(image.width()) * 4;
    for (int y = std::max(0, strip.firstRow - 1); y < strip.endRow; ++y) {
        if (std::memcmp(image.constScanLine(y), earlier.constScanLine(y), rowBytes) != 0) {
            return false;
        }
    }
    return true;
}

// Converts and filters the strip's rows and deflates them as a piece of the image's one zlib
// stream: a raw stream that ends on a byte boundary (sync flush) unless it is the last piece.
void deflateStrip(const QImage& image, bool alpha, Strip& strip)
{
    const qsizetype rowBytes = qsizetype(image.width()) * (alpha ? 4 : 3);
    QByteArray filtered(qsizetype(strip.endRow - strip.firstRow) * (rowBytes + 1), Qt::Uninitialized);
    QByteArray rows(2 * rowBytes, Qt::Uninitialized);
    auto* above = reinterpret_cast<uchar*>(rows.data());
    auto* current = above + rowBytes;
    if (strip.firstRow > 0) {
        toPngRow(image, strip.firstRow - 1, alpha, above);
    } else {
        std::memset(above, 0, size_t(rowBytes));
    }
    auto* out = reinterpret_cast<uchar*>(filtered.data());
    for (int y = strip.firstRow; y < strip.endRow; ++y) {
        toPngRow(image, y, alpha, current);
        *out++ = kUpFilter;
        for (qsizetype i = 0; i < rowBytes; ++i) {
            out[i] = uchar(current[i] - above[i]);
        }
        out += rowBytes;
        std::swap(above, current);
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

QList<Strip> stripsOf(int height)
{
    const int count = PngEncoder::stripCount(height);
    QList<Strip> strips(count);
    for (int i = 0; i < count; ++i) {
        strips[i].firstRow = int(qint64(height) * i / count);
        strips[i].endRow = int(qint64(height) * (i + 1) / count);
        strips[i].last = i == count - 1;
    }
    return strips;
}

QByteArray joined(const QImage& image, bool alpha, const QList<Strip>& strips)
{
    // zlib's header for a 32 KiB window at the fastest level, the pieces, and the check value of
    // all the filtered rows.
    QByteArray zlibStream("\x78\x01", 2);
    uLong adler = adler32(0, nullptr, 0);
    for (const Strip& strip : strips) {
        zlibStream += strip.deflated;
        adler = adler32_combine(adler, strip.adler, z_off_t(strip.filteredLength));
    }
    appendBigEndian(zlibStream, quint32(adler));

    QByteArray header;
    appendBigEndian(header, quint32(image.width()));
    appendBigEndian(header, quint32(image.height()));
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

} // namespace

int PngEncoder::stripCount(int height)
{
    const int wanted = std::max({1, QThread::idealThreadCount(), height / kStripRows});
    return std::clamp(height / kMinimumStripRows, 1, wanted);
}

std::optional<QByteArray> PngEncoder::encode(const QImage& image)
{
    std::optional<Encoded> encoded = encodeReusing(image);
    return encoded ? std::optional(std::move(encoded->png)) : std::nullopt;
}

std::optional<PngEncoder::Encoded> PngEncoder::encodeReusing(const QImage& image, const Encoded* earlier)
{
    if (image.isNull()) {
        return std::nullopt;
    }
    const QImage source = normalised(image);
    if (source.isNull()) {
        return std::nullopt;
    }
    const bool alpha = source.hasAlphaChannel();
    QList<Strip> strips = stripsOf(source.height());
    const bool comparable = earlier && earlier->source.size() == source.size() &&
                            earlier->source.format() == source.format() && earlier->strips.size() == strips.size();
    const Strip* const first = strips.constData();
    const auto work = [&](Strip& strip) {
        const qsizetype index = &strip - first;
        if (comparable && !earlier->strips.at(index).failed && sameRows(source, earlier->source, strip)) {
            strip = earlier->strips.at(index);
        } else {
            deflateStrip(source, alpha, strip);
        }
    };
    if (strips.size() == 1) {
        work(strips.first());
    } else {
        QtConcurrent::blockingMap(strips, work);
    }
    if (std::any_of(strips.cbegin(), strips.cend(), [](const Strip& strip) { return strip.failed; })) {
        return std::nullopt;
    }
    QByteArray png = joined(source, alpha, strips);
    return Encoded{std::move(png), source, std::move(strips)};
}
