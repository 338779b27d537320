#include "platform/OutsidePicture.h"

#include <QBuffer>
#include <QImageReader>

namespace OutsidePicture {

namespace {

// Left to guess, a reader tries every reader on bytes its own does not take, the drawings' among
// them.
void readOnlyAs(QImageReader& reader)
{
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
}

// A picture within the bound at 16 bits a channel: a header that lies about its size still
// cannot make the reader allocate more.
constexpr int kMostMegabytes = int(kMostPixels * 8 / (1024 * 1024)) + 1;

quint32 littleEndian(const QByteArray& bytes, qsizetype at, int length)
{
    quint32 value = 0;
    for (int byte = length - 1; byte >= 0; --byte) {
        value = (value << 8) | quint8(bytes.at(at + byte));
    }
    return value;
}

// A WebP picture's size, read from its first chunk as the format lays it out, without a reader of
// the format: not every installation of Qt has one, and a browser shows WebP all the same.
std::optional<QSize> webpSize(const QByteArray& bytes)
{
    if (bytes.size() < 30 || !bytes.startsWith("RIFF") || bytes.sliced(8, 4) != "WEBP") {
        return std::nullopt;
    }
    const QByteArray chunk = bytes.sliced(12, 4);
    if (chunk == "VP8 " && bytes.sliced(23, 3) == "\x9d\x01\x2a") {
        return QSize(int(littleEndian(bytes, 26, 2) & 0x3fff), int(littleEndian(bytes, 28, 2) & 0x3fff));
    }
    if (chunk == "VP8L" && quint8(bytes.at(20)) == 0x2f) {
        const quint32 packed = littleEndian(bytes, 21, 4);
        return QSize(int(packed & 0x3fff) + 1, int((packed >> 14) & 0x3fff) + 1);
    }
    if (chunk == "VP8X") {
        return QSize(int(littleEndian(bytes, 24, 3)) + 1, int(littleEndian(bytes, 27, 3)) + 1);
    }
    return std::nullopt;
}

} // namespace

const char* rasterFormatOf(const QByteArray& bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        return "png";
    }
    if (bytes.startsWith("\xff\xd8\xff")) {
        return "jpeg";
    }
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) {
        return "gif";
    }
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.sliced(8, 4) == "WEBP") {
        return "webp";
    }
    if (bytes.startsWith("BM")) {
        return "bmp";
    }
    return nullptr;
}

std::optional<QSize> declaredSize(const QByteArray& bytes, const char* format)
{
    if (!format) {
        return std::nullopt;
    }
    if (qstrcmp(format, "webp") == 0) {
        return webpSize(bytes);
    }
    QByteArray data = bytes;
    QBuffer buffer(&data);
    QImageReader reader(&buffer, format);
    readOnlyAs(reader);
    if (!reader.canRead()) {
        return std::nullopt;
    }
    QSize size = reader.size();
    if (!size.isValid()) {
        return std::nullopt;
    }
    if (qstrcmp(format, "gif") == 0) {
        // Qt's reader tells the size of the first image, but a reader makes room for the whole
        // screen the header declares, which a picture of one pixel can make any size.
        size = size.expandedTo(QSize(int(littleEndian(bytes, 6, 2)), int(littleEndian(bytes, 8, 2))));
    }
    return size;
}

bool isWithinBound(QSize size)
{
    return size.width() > 0 && size.height() > 0 && qint64(size.width()) * size.height() <= kMostPixels;
}

QImage decode(const QByteArray& bytes, const char* format)
{
    const std::optional<QSize> size = declaredSize(bytes, format);
    if (!size || !isWithinBound(*size)) {
        return QImage();
    }
    QByteArray data = bytes;
    QBuffer buffer(&data);
    QImageReader reader(&buffer, format);
    readOnlyAs(reader);
    reader.setAllocationLimit(kMostMegabytes);
    return reader.read();
}

QImage decode(const QByteArray& bytes)
{
    return decode(bytes, rasterFormatOf(bytes));
}

} // namespace OutsidePicture
