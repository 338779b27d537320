#include "platform/OutsidePicture.h"

#include "platform/PictureExtent.h"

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
        return PictureExtent::ofWebp(bytes);
    }
    if (qstrcmp(format, "gif") == 0) {
        // Qt's reader tells the size of the first image, but a browser makes room for the whole
        // screen and every image placed on it, which a picture of one pixel can make any size.
        return PictureExtent::ofGif(bytes);
    }
    QByteArray data = bytes;
    QBuffer buffer(&data);
    QImageReader reader(&buffer, format);
    readOnlyAs(reader);
    if (!reader.canRead()) {
        return std::nullopt;
    }
    const QSize size = reader.size();
    if (!size.isValid()) {
        return std::nullopt;
    }
    return qstrcmp(format, "png") == 0 ? PictureExtent::ofPng(bytes, size) : size;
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
    const QImage image = reader.read();
    // The bound was taken for what was measured, and a reader that makes more room is not kept to it.
    if (image.width() > size->width() || image.height() > size->height()) {
        return QImage();
    }
    return image;
}

QImage decode(const QByteArray& bytes)
{
    return decode(bytes, rasterFormatOf(bytes));
}

} // namespace OutsidePicture
