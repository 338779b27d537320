/*
 * Loads a Lottie animation from a resource file, renders single frames and plays it in a view.
 * Frames are judged by counting visible pixels in horizontal bands, not by comparing whole images,
 * so small rendering differences do not matter. Playback is checked against the real clock through
 * the event loop.
 */
#include "ui/AnimationView.h"
#include "core/LottieAnimation.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kScanner = QStringLiteral(QUORBELLE_TEST_RESOURCE_DIR "/purple-scanner.json");

// Whether the library is mapped into this process.
bool rlottieIsLoaded()
{
    // Linux lists the files mapped into a process here, so the library's name appears once it has
    // been loaded.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("librlottie");
}

int opaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Any alpha above zero counts, so faint, partly transparent edges are included.
            count += qAlpha(image.pixel(x, y)) > 0;
        }
    }
    return count;
}

} // namespace

TEST(AnimationViewTest, TheLibraryLoadsWithTheFirstAnimationAndDrawsItsFrames)
{
    // Holds only while nothing earlier in this process has loaded an animation, so tests that load
    // one must come after this.
    EXPECT_FALSE(rlottieIsLoaded()) << "loaded before any animation";
    QString error;
    const auto animation = LottieAnimation::fromFile(kScanner, &error);
    ASSERT_TRUE(animation) << error.toStdString();
    EXPECT_TRUE(rlottieIsLoaded());
    EXPECT_EQ(animation->size(), QSize(200, 200));
    EXPECT_EQ(animation->frameCount(), 60);
    EXPECT_EQ(animation->frameRate(), 30);

    // The beam sweeps down: its pixels are near the top first and near the bottom half-way.
    const QImage first = animation->frame(0, QSize(100, 100));
    const QImage middle = animation->frame(30, QSize(100, 100));
    // In the 100-pixel image the bands are rows 0 to 19 and 60 to 99 for the first frame, and rows
    // 80 to 99 for frame 30 of 60.
    EXPECT_GT(opaquePixels(first.copy(0, 0, 100, 20)), 0);
    EXPECT_EQ(opaquePixels(first.copy(0, 60, 100, 40)), 0);
    EXPECT_GT(opaquePixels(middle.copy(0, 80, 100, 20)), 0);
}

TEST(AnimationViewTest, WhatIsNoAnimationIsRefusedWithAReason)
{
    QTemporaryDir folder;
    const QString notLottie = folder.filePath(QStringLiteral("not.json"));
    QFile file(notLottie);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"hello": "world"})");
    // Closing writes the buffered text to disk before the loader opens the file.
    file.close();
    for (const QString& path : {notLottie, folder.filePath(QStringLiteral("missing.json"))}) {
        QString error;
        EXPECT_FALSE(LottieAnimation::fromFile(path, &error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(AnimationViewTest, PlaysLoopingFramesAtTheAnimationsRate)
{
    AnimationView view(LottieAnimation::fromFile(kScanner));
    view.resize(160, 160);
    view.setLooping(true);
    view.play();
    // 30 frames a second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.currentFrame() >= 5; }, 2000));
    EXPECT_TRUE(view.isPlaying());
    view.stop();
    const int stoppedAt = view.currentFrame();
    // 100 milliseconds are about three frames at this rate, so a view still playing would have
    // moved on.
    QTest::qWait(100);
    EXPECT_EQ(view.currentFrame(), stoppedAt);
}
