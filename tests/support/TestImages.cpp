/*
 * Makes the image data and files that tests feed in: one-colour PNGs, an SVG that refers to
 * another file, and files with given bytes.
 */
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

QString drawingShowing(const QString& path)
{
    // The path goes into a single-quoted attribute as it is, so it must hold no characters that
    // need escaping in XML.
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                          "width='5' height='7'><image width='5' height='7' xlink:href='%1'/></svg>")
        .arg(path);
}

QString writeTestFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    // Replaces an existing file. The file closes on return, so the caller can read it at once.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
    return path;
}
