#include "platform/OutsidePicture.h"

#include "DeclaredPictures.h"
#include "QtPrinters.h"
#include "TestImages.h"
#include "UnwrittenPipe.h"

#include <gtest/gtest.h>

// Only the raster types the bytes themselves name are read, and only within the bound: a drawing
// is never decoded, whatever type it is labelled, so the file its image names is never opened;
// a header that declares more pixels than the bound gives no picture, however few bytes follow it.
TEST(OutsidePicture, DecodesOnlyRasterPicturesWithinTheBound)
{
    UnwrittenPipe pipe;
    const QByteArray drawing = drawingShowing(pipe.path()).toUtf8();
    const struct {
        const char* name;
        QByteArray bytes;
        // The type it is decoded as; none to take the one the bytes name.
        const char* labelled;
        const char* format;
        // None when no picture comes of it.
        QSize decoded;
    } rows[] = {
        {"an SVG naming a pipe", drawing, nullptr, nullptr, {}},
        {"the SVG labelled as a PNG", drawing, "png", nullptr, {}},
        {"a JPEG declaring 5700x5700", cutJpeg(5700, 5700), nullptr, "jpeg", {}},
        {"a GIF declaring 65535x65535", gifDeclaring(65535, 65535), nullptr, "gif", {}},
        {"a GIF of one pixel", gifDeclaring(1, 1), nullptr, "gif", {1, 1}},
        {"a 64x64 PNG", pngBytes(64, 64), nullptr, "png", {64, 64}},
    };
    for (const auto& row : rows) {
        EXPECT_STREQ(OutsidePicture::rasterFormatOf(row.bytes), row.format) << row.name;
        QImage image;
        EXPECT_TRUE(pipe.endsInTime([&] {
            image = row.labelled ? OutsidePicture::decode(row.bytes, row.labelled) : OutsidePicture::decode(row.bytes);
        })) << row.name;
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), row.decoded) << row.name;
    }
}

// A picture of several frames is measured by the room a browser makes for all of them: a GIF's
// screen together with every image placed on it, read block by block (each image after a comment
// that only a reader skipping it by its length does not take for an image far away) as far as its
// bytes read as a GIF; an animated PNG or WebP by the picture its header declares, and none at all
// when a frame lies outside it, as the format has none there. A picture measured past the bound
// gives none.
TEST(OutsidePicture, MeasuresAPictureOfSeveralFramesByTheRoomAllOfThemTake)
{
    const QByteArray farImage = gifPlacing(QSize(1, 1), {QPoint(0, 0), QPoint(9999, 9999)});
    // Where the far image's data starts, five bytes and the trailer before the end, and its place ten
    // bytes before that.
    const qsizetype farImageData = farImage.size() - 1 - 5;
    const qsizetype farImagePlace = farImageData - 10;
    const struct {
        const char* name;
        QByteArray bytes;
        std::optional<QSize> measured;
        QSize decoded;
    } rows[] = {
        {"a GIF of one image at 9999,9999 on a screen of one pixel",
         gifPlacing(QSize(1, 1), {QPoint(9999, 9999)}),
         QSize(10000, 10000),
         {}},
        {"a GIF with a second image at 9999,9999", farImage, QSize(10000, 10000), {}},
        {"a GIF whose images all lie on its screen",
         gifPlacing(QSize(4, 3), {QPoint(0, 0), QPoint(3, 2)}),
         QSize(4, 3),
         {4, 3}},
        {"a GIF cut within the data of its image at 9999,9999",
         farImage.first(farImageData + 2),
         QSize(10000, 10000),
         {}},
        {"a GIF cut within the place of its image at 9999,9999",
         farImage.first(farImagePlace + 6),
         QSize(1, 1),
         {1, 1}},
        {"an animated PNG whose frame is the picture",
         apngFraming(QSize(8, 8), QRect(0, 0, 8, 8)),
         QSize(8, 8),
         {8, 8}},
        {"an animated PNG with a frame at 9999,9999",
         apngFraming(QSize(8, 8), QRect(9999, 9999, 1, 1)),
         std::nullopt,
         {}},
        {"an animated PNG with a frame past its right edge",
         apngFraming(QSize(8, 8), QRect(4, 0, 8, 8)),
         std::nullopt,
         {}},
        {"an animated WebP whose frame lies on its canvas",
         webpFraming(QSize(16, 16), QRect(2, 2, 4, 4), QSize(4, 4)),
         QSize(16, 16),
         {}},
        {"an animated WebP with a frame at 10000,10000",
         webpFraming(QSize(16, 16), QRect(5000, 5000, 1, 1), QSize(1, 1)),
         std::nullopt,
         {}},
        {"an animated WebP whose frame holds a picture of 16000x16000",
         webpFraming(QSize(16, 16), QRect(0, 0, 1, 1), QSize(16000, 16000)),
         std::nullopt,
         {}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(OutsidePicture::declaredSize(row.bytes, OutsidePicture::rasterFormatOf(row.bytes)), row.measured)
            << row.name;
        const QImage image = OutsidePicture::decode(row.bytes);
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), row.decoded) << row.name;
    }
}
