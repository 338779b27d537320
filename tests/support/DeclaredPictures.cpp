#include "DeclaredPictures.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

namespace {

QByteArray saved(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage onePixel()
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

QByteArray bigEndian16(int value)
{
    const quint16 big = qToBigEndian(quint16(value));
    return QByteArray(reinterpret_cast<const char*>(&big), 2);
}

QByteArray bigEndian32(quint32 value)
{
    const quint32 big = qToBigEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&big), 4);
}

QByteArray littleEndian(quint32 value, int length)
{
    const quint32 little = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&little), length);
}

// An image separator and the place of an image of one pixel, without a colour table of its own.
QByteArray gifImagePlace(QPoint place)
{
    return ',' + littleEndian(quint32(place.x()), 2) + littleEndian(quint32(place.y()), 2) + littleEndian(1, 2) +
           littleEndian(1, 2) + '\0';
}

QByteArray riffChunk(const QByteArray& type, const QByteArray& data)
{
    return type + littleEndian(quint32(data.size()), 4) + data + QByteArray(data.size() % 2, '\0');
}

QByteArray webpFile(const QByteArray& chunks)
{
    return "RIFF" + littleEndian(quint32(4 + chunks.size()), 4) + "WEBP" + chunks;
}

QByteArray losslessChunk(int width, int height)
{
    const quint32 packed = quint32(width - 1) | (quint32(height - 1) << 14);
    return riffChunk("VP8L", QByteArray("\x2f", 1) + littleEndian(packed, 4) + QByteArray(11, '\0'));
}

} // namespace

QByteArray cutJpeg(int width, int height, quint32 mark)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray jpeg = saved(image, "JPEG");
    // The frame header: marker, length, precision, then height and width.
    const qsizetype frame = jpeg.indexOf("\xff\xc0");
    jpeg.replace(frame + 5, 2, bigEndian16(height));
    jpeg.replace(frame + 7, 2, bigEndian16(width));
    const quint32 bigMark = qToBigEndian(mark);
    jpeg.insert(2, QByteArray("\xff\xfe\x00\x06", 4) + QByteArray(reinterpret_cast<const char*>(&bigMark), 4));
    const qsizetype scan = jpeg.indexOf("\xff\xda");
    const int scanHeaderLength = (quint8(jpeg.at(scan + 2)) << 8) | quint8(jpeg.at(scan + 3));
    return jpeg.first(scan + 2 + scanHeaderLength + 160);
}

QByteArray pngDeclaring(int width, int height)
{
    QByteArray png = saved(onePixel(), "PNG");
    // The signature, then the header chunk: its length, its type, its width and height, ..., its CRC.
    const qsizetype header = 8 + 4;
    const quint32 bigWidth = qToBigEndian(quint32(width));
    const quint32 bigHeight = qToBigEndian(quint32(height));
    png.replace(header + 4, 4, QByteArray(reinterpret_cast<const char*>(&bigWidth), 4));
    png.replace(header + 8, 4, QByteArray(reinterpret_cast<const char*>(&bigHeight), 4));
    const quint32 crc = qToBigEndian(crc32(png.sliced(header, 4 + 13)));
    png.replace(header + 4 + 13, 4, QByteArray(reinterpret_cast<const char*>(&crc), 4));
    return png;
}

QByteArray gifDeclaring(int width, int height)
{
    return gifPlacing(QSize(width, height), {QPoint()}, false);
}

QByteArray gifPlacing(QSize screen, const QList<QPoint>& places, bool decoys)
{
    QByteArray gif = "GIF89a" + littleEndian(quint32(screen.width()), 2) + littleEndian(quint32(screen.height()), 2);
    // A table of two colours.
    gif += QByteArray("\x80\x00\x00\x00\x00\x00\xff\xff\xff", 9);
    for (const QPoint& place : places) {
        if (decoys) {
            // A comment of two sub-blocks, the second one the place of an image.
            const QByteArray decoy = gifImagePlace(QPoint(9999, 9999));
            gif += QByteArray("\x21\xfe\x01 ", 4) + char(decoy.size()) + decoy + '\0';
        }
        // One pixel: its LZW code size, then its data.
        gif += gifImagePlace(place) + QByteArray("\x02\x02\x44\x01\x00", 5);
    }
    return gif + ';';
}

QByteArray apngFraming(QSize size, const QRect& frame)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png = saved(image, "PNG");
    const auto chunk = [](const QByteArray& type, const QByteArray& data) -> QByteArray {
        const quint32 crc = qToBigEndian(crc32(type + data));
        return bigEndian32(quint32(data.size())) + type + data + QByteArray(reinterpret_cast<const char*>(&crc), 4);
    };
    // One frame, played once: its number, size and place, no delay and the plainest drawing. It
    // comes before the picture's data, which is then its first.
    const QByteArray animation = chunk("acTL", bigEndian32(1) + bigEndian32(1));
    const QByteArray frameControl =
        chunk("fcTL", bigEndian32(0) + bigEndian32(quint32(frame.width())) + bigEndian32(quint32(frame.height())) +
                          bigEndian32(quint32(frame.x())) + bigEndian32(quint32(frame.y())) + QByteArray(6, '\0'));
    // After the signature and the header chunk.
    png.insert(8 + 8 + 13 + 4, animation + frameControl);
    return png;
}

QByteArray webpDeclaring(int width, int height)
{
    return webpFile(losslessChunk(width, height));
}

QByteArray webpFraming(QSize canvas, const QRect& frame, QSize picture)
{
    // Animated, on the canvas; then the background and the number of loops.
    const QByteArray header =
        riffChunk("VP8X", QByteArray("\x02\x00\x00\x00", 4) + littleEndian(quint32(canvas.width() - 1), 3) +
                              littleEndian(quint32(canvas.height() - 1), 3));
    const QByteArray animation = riffChunk("ANIM", QByteArray(6, '\0'));
    const QByteArray frameChunk = riffChunk(
        "ANMF", littleEndian(quint32(frame.x()), 3) + littleEndian(quint32(frame.y()), 3) +
                    littleEndian(quint32(frame.width() - 1), 3) + littleEndian(quint32(frame.height() - 1), 3) +
                    littleEndian(100, 3) + QByteArray(1, '\0') + losslessChunk(picture.width(), picture.height()));
    return webpFile(header + animation + frameChunk);
}
