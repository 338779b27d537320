#include "TestImages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

QByteArray pngBytes(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QString pngBase64(int width, int height, const QColor& colour)
{
    return QString::fromLatin1(pngBytes(width, height, colour).toBase64());
}

QByteArray jpegDeclaring(QSize size)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    // The frame header: marker, length, precision, then height and width.
    const qsizetype frame = jpeg.indexOf("\xff\xc0");
    qToBigEndian<quint16>(quint16(size.height()), jpeg.data() + frame + 5);
    qToBigEndian<quint16>(quint16(size.width()), jpeg.data() + frame + 7);
    const qsizetype scan = jpeg.indexOf("\xff\xda");
    const qsizetype scanHeaderEnd = scan + 2 + qFromBigEndian<quint16>(jpeg.constData() + scan + 2);
    return jpeg.left(scanHeaderEnd + 160);
}

QByteArray gifDeclaring(QSize size)
{
    QByteArray gif("GIF89a");
    gif += char(size.width() & 0xff);
    gif += char(size.width() >> 8);
    gif += char(size.height() & 0xff);
    gif += char(size.height() >> 8);
    // A table of two colours, then one image of one pixel at the top left.
    gif += QByteArray("\x80\x00\x00\x00\x00\x00\xff\xff\xff", 9);
    gif += QByteArray("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    gif += QByteArray("\x02\x02\x44\x01\x00\x3b", 6);
    return gif;
}

QString drawingShowing(const QString& path)
{
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                          "width='5' height='7'><image width='5' height='7' xlink:href='%1'/></svg>")
        .arg(path);
}

QString writeTestFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
    return path;
}
