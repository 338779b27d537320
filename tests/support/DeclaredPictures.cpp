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

QByteArray littleEndian16(int value)
{
    const quint16 little = qToLittleEndian(quint16(value));
    return QByteArray(reinterpret_cast<const char*>(&little), 2);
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
    QByteArray gif = QByteArray("GIF89a") + littleEndian16(width) + littleEndian16(height);
    // A table of two colours, then one image of one pixel at the top left.
    gif += QByteArray("\x80\x00\x00\x00\x00\x00\xff\xff\xff", 9);
    gif += QByteArray("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    gif += QByteArray("\x02\x02\x44\x01\x00\x3b", 6);
    return gif;
}

QByteArray webpDeclaring(int width, int height)
{
    const quint32 packed = qToLittleEndian(quint32(width - 1) | (quint32(height - 1) << 14));
    const QByteArray data =
        QByteArray("\x2f", 1) + QByteArray(reinterpret_cast<const char*>(&packed), 4) + QByteArray(11, '\0');
    const quint32 dataLength = qToLittleEndian(quint32(data.size()));
    const QByteArray chunk = "VP8L" + QByteArray(reinterpret_cast<const char*>(&dataLength), 4) + data;
    const quint32 fileLength = qToLittleEndian(quint32(4 + chunk.size()));
    return "RIFF" + QByteArray(reinterpret_cast<const char*>(&fileLength), 4) + "WEBP" + chunk;
}
