/*
 * Checks the PNG encoder in three ways: decoded images must equal their source, the raw chunks
 * must hold up to a strict reading, and encoding with the help of an earlier image must give the
 * same bytes as encoding from scratch. Small generators supply the images: noise for data that
 * barely shrinks, text-like runs for the common case, and others for alpha and palettes. chunksOf
 * takes the file apart without Qt's reader, so errors that a lenient decoder would pass over still
 * show.
 */
#include "capture/PngEncoder.h"

#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// Deterministic pixels that no filter flattens, so the deflated rows spread over several chunks.
QImage noise(const QSize& size, QImage::Format format)
{
    // The pixels are made in one 32-bit format and converted at the end, so one loop serves every
    // format asked for.
    QImage image(size, QImage::Format_ARGB32);
    quint32 state = 12345;
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // A linear congruential generator; the unsigned product wraps at 32 bits by design.
            // The fixed start value makes each run produce the same image.
            state = state * 1664525u + 1013904223u;
            row[x] = state;
        }
    }
    return image.convertToFormat(format);
}

// Lines of text-like runs on white, the usual content of a window.
QImage textLike(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 3; y < size.height(); y += 9) {
        // Each line of runs starts at its own column. On row 3 that is 21 % 13 = 8, so columns 8,
        // 13, 18 and so on are coloured. Images of three rows or fewer stay plain white.
        for (int x = (y * 7) % 13; x < size.width(); x += 5) {
            image.setPixel(x, y, qRgb(y % 256, (x * 3) % 256, 40));
        }
    }
    return image;
}

QImage withTransparency()
{
    QImage image(37, 5, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(36, 4, qRgba(10, 200, 30, 128));
    image.setPixel(18, 2, qRgba(0, 0, 255, 1));
    // Premultiplying rounds the channels at low alpha, so the tests compare with this converted
    // image and not with the colours set above.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage indexed()
{
    QImage image(9, 130, QImage::Format_Indexed8);
    image.setColorTable({qRgb(0, 0, 0), qRgb(250, 10, 10), qRgb(10, 250, 10)});
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // For this format setPixel takes a palette index, and the remainder keeps it within
            // the three entries. At 9 pixels a row is padded to 12 bytes in memory, so an encoder
            // that took the padding for pixels would be caught.
            image.setPixel(x, y, uint((x + y) % 3));
        }
    }
    return image;
}

QImage withRowChanged(const QImage& image, int row)
{
    // A deep copy leaves the given image as it was, since it is still needed as the earlier one.
    // The row surely changes: its first pixel gets blue 0, where textLike has 40 or 255.
    QImage changed = image.copy();
    for (int x = 0; x < changed.width(); x += 3) {
        changed.setPixel(x, row, qRgb(200, 30, (x * 5) % 256));
    }
    return changed;
}

struct Chunk {
    QByteArray type;
    QByteArray data;
    // Whether the stored checksum equals one computed afresh over the type and the data.
    bool crcMatches = false;
};

// The chunks after the signature; empty when the signature is wrong or a length overruns.
QList<Chunk> chunksOf(const QByteArray& png)
{
    QList<Chunk> chunks;
    if (!png.startsWith("\x89PNG\r\n\x1a\n")) {
        return chunks;
    }
    // A chunk takes 12 bytes besides its data: four each for length, type and checksum. With the
    // 13 data bytes of IHDR the next chunk starts at 8 + 12 + 13 = 33.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        // Checked before the data and the checksum are read, because both reads reach as far as
        // this length says.
        if (at + 12 + qsizetype(length) > png.size()) {
            return {};
        }
        // The PNG checksum covers the type and the data but not the length, so the two are cut out
        // together.
        const QByteArray typed = png.mid(at + 4, 4 + qsizetype(length));
        const quint32 crc = qFromBigEndian<quint32>(png.constData() + at + 8 + length);
        chunks.append({typed.left(4), typed.mid(4),
                       crc == crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))});
        at += 12 + qsizetype(length);
    }
    return chunks;
}

} // namespace

TEST(PngEncoderTest, ImagesComeBackPixelForPixel)
{
    const struct {
        const char* name;
        QImage image;
    } cases[] = {
        {"a window of text cut into many strips", textLike({300, 700})},
        {"one pixel", textLike({1, 1})},
        {"fewer rows than a strip", textLike({640, 3})},
        {"transparent and half-transparent pixels, premultiplied", withTransparency()},
        {"a palette", indexed()},
        {"grey levels", noise({33, 200}, QImage::Format_Grayscale8)},
        {"16 bits a channel with alpha", noise({20, 150}, QImage::Format_RGBA64)},
    };
    for (const auto& [name, image] : cases) {
        SCOPED_TRACE(name);
        const std::optional<QByteArray> png = PngEncoder::encode(image);
        ASSERT_TRUE(png);
        const QImage decoded = QImage::fromData(*png, "PNG");
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded.hasAlphaChannel(), image.hasAlphaChannel());
        // The decoder picks its own format, so both sides are converted before they are compared.
        // For the image with 16 bits a channel this means equality at 8 bits.
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
    }
}

// Lenient readers let a wrong checksum pass; the backend's may not. Every chunk's CRC holds, the
// joined strips inflate as one stream whose check value holds, and a large image is cut into
// chunks of at most a mebibyte.
TEST(PngEncoderTest, TheStreamIsWellFormedToTheLastChecksum)
{
    for (const QImage& image : {noise({1500, 1000}, QImage::Format_RGB32), noise({300, 400}, QImage::Format_ARGB32)}) {
        const std::optional<QByteArray> png = PngEncoder::encode(image);
        ASSERT_TRUE(png);
        const QList<Chunk> chunks = chunksOf(*png);
        // The least a valid file can have: IHDR, one IDAT and IEND.
        ASSERT_GE(chunks.size(), 3);
        EXPECT_EQ(chunks.first().type, "IHDR");
        EXPECT_EQ(chunks.last().type, "IEND");
        QByteArray zlibStream;
        int idatChunks = 0;
        for (const Chunk& chunk : chunks) {
            EXPECT_TRUE(chunk.crcMatches) << chunk.type.constData();
            if (chunk.type == "IDAT") {
                ++idatChunks;
                EXPECT_LE(chunk.data.size(), 1 << 20);
                // Where one IDAT ends and the next begins has no meaning in PNG; only the data
                // joined in file order forms the zlib stream.
                zlibStream += chunk.data;
            }
        }
        const int bytesPerPixel = image.hasAlphaChannel() ? 4 : 3;
        // Each row is preceded by one byte naming its filter. For 1500 by 1000 without alpha that
        // is 1000 * (1 + 4500) = 4501000 bytes.
        const qsizetype expected = qsizetype(image.height()) * (1 + image.width() * bytesPerPixel);
        // The spare byte lets a stream that is one byte too long show up as a wrong length instead
        // of as a full buffer.
        QByteArray rows(expected + 1, Qt::Uninitialized);
        uLongf length = uLongf(rows.size());
        // Z_OK requires the stream to be complete and its closing check value to match. The length
        // goes in as the room available and comes out as the bytes written.
        EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(rows.data()), &length,
                             reinterpret_cast<const Bytef*>(zlibStream.constData()), uLong(zlibStream.size())),
                  Z_OK);
        EXPECT_EQ(qsizetype(length), expected);
        if (image.width() == 1500) {
            EXPECT_GT(idatChunks, 1) << "noise this large deflates to several mebibytes";
        }
    }
}

// A second capture takes over the strips whose rows did not change; the bytes must still be those
// of encoding it afresh, whichever row changed: a strip's first row is filtered against the row
// above it, so a change just above a cut is a change to the strip below the cut too.
TEST(PngEncoderTest, ReusingAnEarlierImagesStripsGivesTheBytesOfAFreshEncoding)
{
    const QImage earlier = textLike({320, 1000});
    const int strips = PngEncoder::stripCount(earlier.height());
    // The row at which the second strip is taken to begin. It is derived from the encoder's own
    // strip count, so the cases around the cut move along if that count changes.
    const int cut = earlier.height() / strips;
    const std::optional<PngEncoder::Encoded> earlierEncoded = PngEncoder::encodeReusing(earlier);
    ASSERT_TRUE(earlierEncoded);
    EXPECT_EQ(earlierEncoded->png, PngEncoder::encode(earlier));
    const struct {
        const char* name;
        std::function<QImage()> image;
    } cases[] = {
        {"nothing changed", [&] { return earlier; }},
        {"the first row", [&] { return withRowChanged(earlier, 0); }},
        {"the row just above a cut", [&] { return withRowChanged(earlier, cut - 1); }},
        {"the first row below a cut", [&] { return withRowChanged(earlier, cut); }},
        {"the last row", [&] { return withRowChanged(earlier, earlier.height() - 1); }},
        {"one more row",
         [&] {
             // The first 1000 rows equal those of the earlier image, because textLike derives a
             // pixel from its position alone; only the height differs.
             return textLike({320, 1001});
         }},
        {"with an alpha channel", [&] { return earlier.convertToFormat(QImage::Format_ARGB32); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        const QImage image = make();
        // Every case reuses the same first encoding, so no case depends on the one before it.
        const std::optional<PngEncoder::Encoded> encoded = PngEncoder::encodeReusing(image, &*earlierEncoded);
        ASSERT_TRUE(encoded);
        EXPECT_EQ(encoded->png, PngEncoder::encode(image));
        // Equal bytes alone would not reveal a fault shared by both ways of encoding, so the
        // result is decoded as well.
        EXPECT_EQ(QImage::fromData(encoded->png, "PNG").convertToFormat(QImage::Format_ARGB32),
                  image.convertToFormat(QImage::Format_ARGB32));
    }
}

TEST(PngEncoderTest, ANullImageGivesNothing)
{
    EXPECT_FALSE(PngEncoder::encode(QImage()));
}
