/*
 * Stitches small generated frames and checks the size and the pixels of the result. Patterned
 * frames go through FrameStitch::stitchFrames, and holdsFrameAt then looks for each frame at the
 * offset given by the heights above it. The expected image is as wide as its widest frame and as
 * high as all the frames together. An empty list must give no image at all.
 */
#include "CapturedLog.h"

#include "capture/FrameStitch.h"

#include <gtest/gtest.h>

namespace {

// A frame whose every pixel differs from its neighbours, tagged so frames differ too.
QImage patternFrame(int width, int height, int tag)
{
    QImage frame(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red and green wrap at 256, so column 256 has the red of column 0, but direct
            // neighbours still differ. The tag fills blue, which tells equal positions in two
            // frames apart.
            frame.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, tag));
        }
    }
    return frame;
}

// The pixels of `frame` lie unchanged in `image` from `top` on.
bool holdsFrameAt(const QImage& image, const QImage& frame, int top)
{
    // Both sides are brought to one format because QImage's comparison takes images of different
    // formats as unequal. Where the area runs past the image, copy() fills in blank pixels, so a
    // frame that was cut off does not match.
    const QImage part = image.copy(0, top, frame.width(), frame.height());
    return part.convertToFormat(QImage::Format_RGB32) == frame.convertToFormat(QImage::Format_RGB32);
}

class FrameStitchTest : public ::testing::Test {
protected:
    CapturedLog log;
};

} // namespace

TEST_F(FrameStitchTest, StacksFramesUnscaledTopToBottom)
{
    const QImage first = patternFrame(300, 120, 1);
    const QImage second = patternFrame(300, 80, 2);
    const QImage third = patternFrame(300, 50, 3);

    const std::optional<QImage> image = FrameStitch::stitchFrames({first, second, third}, log.logger());

    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(300, 250));
    EXPECT_EQ(image->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(holdsFrameAt(*image, first, 0));
    EXPECT_TRUE(holdsFrameAt(*image, second, 120));
    EXPECT_TRUE(holdsFrameAt(*image, third, 200));
    // The log counts images from one, and the offset is the sum of the heights above: 120 + 80 =
    // 200.
    EXPECT_EQ(log.linesContaining(QStringLiteral("Drew image 3 at y-offset 200")).size(), 1);
}

TEST_F(FrameStitchTest, OneFrameGivesTheSamePixels)
{
    const QImage frame = patternFrame(257, 131, 9);
    const std::optional<QImage> image = FrameStitch::stitchFrames({frame}, log.logger());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), frame.size());
    EXPECT_TRUE(holdsFrameAt(*image, frame, 0));
}

TEST_F(FrameStitchTest, ANarrowerFrameLeavesItsRightTransparent)
{
    const QImage wide = patternFrame(800, 40, 1);
    const QImage narrow = patternFrame(600, 30, 2);

    const std::optional<QImage> image = FrameStitch::stitchFrames({wide, narrow}, log.logger());

    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(800, 70));
    EXPECT_TRUE(holdsFrameAt(*image, wide, 0));
    EXPECT_TRUE(holdsFrameAt(*image, narrow, 40));
    // The narrow frame takes rows 40 to 69, so the 200 columns to its right must be zero, alpha
    // included. ASSERT stops at the first wrong pixel instead of reporting up to 6000.
    for (int y = 40; y < 70; ++y) {
        for (int x = 600; x < 800; ++x) {
            ASSERT_EQ(image->pixel(x, y), 0u) << x << "," << y;
        }
    }
}

TEST_F(FrameStitchTest, AFramesDevicePixelRatioDoesNotScaleIt)
{
    QImage frame = patternFrame(200, 100, 4);
    // A painter that honoured the ratio would draw this frame at 100 by 50. Stacking it twice
    // shows that the offset of the second frame counts real pixels too.
    frame.setDevicePixelRatio(2.0);
    const std::optional<QImage> image = FrameStitch::stitchFrames({frame, frame}, log.logger());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(200, 200));
    EXPECT_TRUE(holdsFrameAt(*image, frame, 100));
}

TEST_F(FrameStitchTest, NoFramesGiveNoImage)
{
    EXPECT_FALSE(FrameStitch::stitchFrames({}, log.logger()));
}
