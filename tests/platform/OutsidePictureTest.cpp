#include "platform/OutsidePicture.h"

#include "DeclaredPictures.h"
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
