/*
 * Plays bundled clips in a VideoPlayerView and takes the video sink's frame signals as proof that
 * pictures arrive, both at the start and after the clip's end. A failure shows as a message in the
 * view and an error line in the log, with the clip's still image where one exists. The still also
 * fills the time between loading and the first picture, which is checked on the screen itself.
 * Playback needs the event loop, so the tests let it run while they wait.
 */
#include "BackendTestBed.h"
#include "CapturedLog.h"

#include "appwindow/VideoPlayerView.h"
#include "core/ResourceManager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMediaPlayer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoSink>
#include <QVideoWidget>
#include <gtest/gtest.h>

namespace {

const QString kResources = QStringLiteral(QUORBELLE_TEST_RESOURCE_DIR);

class VideoPlayerDesktopTest : public ::testing::Test {
protected:
    std::unique_ptr<VideoPlayerView> makeView(ResourceManager& resources)
    {
        auto view = std::make_unique<VideoPlayerView>(resources, log.logger());
        view->resize(480, 270);
        view->show();
        return view;
    }

    // Declared before `resources`, whose initializer takes log.logger(): members are built in the
    // order of declaration.
    CapturedLog log;
    ResourceManager resources{kResources, log.logger()};
};

} // namespace

TEST_F(VideoPlayerDesktopTest, EveryClipPlaysAndKeepsPlayingPastItsEnd)
{
    const QStringList clips = {QStringLiteral("onboarding-menu-bar"), QStringLiteral("onboarding-maps-to-spreadsheet"),
                               QStringLiteral("spell-setup-demo"), QStringLiteral("spell-linkedin-demo"),
                               QStringLiteral("spell-setup-personalize")};
    // Kept until the end of the test, so that clips started earlier go on playing while the later
    // ones start.
    std::vector<std::unique_ptr<VideoPlayerView>> views;
    std::vector<std::unique_ptr<QSignalSpy>> frames;
    QElapsedTimer clock;
    clock.start();
    // One after the other: the video sink starts only while the main thread is free.
    for (const QString& clip : clips) {
        views.push_back(makeView(resources));
        views.back()->loadVideo(clip, QStringLiteral("mp4"));
        ASSERT_NE(views.back()->player(), nullptr) << clip.toStdString();
        frames.push_back(
            std::make_unique<QSignalSpy>(views.back()->playerLayer()->videoSink(), &QVideoSink::videoFrameChanged));
        ASSERT_TRUE(
            BackendTestBed::waitUntil([&] { return !frames.back()->isEmpty(); }, std::chrono::milliseconds(2000)))
            << clip.toStdString() << " shows no frame";
    }
    // Taken after the last clip's first frame, so the wait below brings even that clip past its
    // end. With lastStarted at 1200 and the clock at 1205 it waits 3295 ms; max() keeps a late
    // clock from giving a negative time.
    const qint64 lastStarted = clock.elapsed();
    // Past the 3 s end the clips are still delivering frames.
    QTest::qWait(int(std::max<qint64>(0, lastStarted + 3300 - clock.elapsed())));
    for (auto& spy : frames) {
        // Frames from before the end are thrown away; only those of the next 700 ms can prove that
        // the clip goes on.
        spy->clear();
    }
    QTest::qWait(700);
    for (std::size_t i = 0; i < views.size(); ++i) {
        EXPECT_FALSE(frames[i]->isEmpty()) << clips[int(i)].toStdString() << " stopped at its end";
        EXPECT_TRUE(views[i]->fallbackLabel()->isHidden());
    }
    EXPECT_FALSE(log.linesContaining(QStringLiteral("Started playing video")).isEmpty());
}

TEST_F(VideoPlayerDesktopTest, LoadingTwiceLeavesOneLoopHandler)
{
    auto view = makeView(resources);
    QSignalSpy loops(view.get(), &VideoPlayerView::looped);
    view->loadVideo(QStringLiteral("spell-setup-demo"), QStringLiteral("mp4"));
    view->loadVideo(QStringLiteral("spell-setup-demo"), QStringLiteral("mp4"));
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !loops.isEmpty(); }, std::chrono::milliseconds(5000)));
    // Time for a second handler to report the same end, which would make the count 2. After 200 ms
    // the 3 s clip can't have ended again.
    QTest::qWait(200);
    EXPECT_EQ(loops.size(), 1);
}

TEST_F(VideoPlayerDesktopTest, AClipThatCannotPlayShowsItsStillUnderTheMessage)
{
    QTemporaryDir folder;
    QFile garbage(folder.filePath(QStringLiteral("broken.mp4")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // The file exists but holds one repeated byte, so it is found and then fails to play, unlike
    // "missing", which fails at the lookup.
    garbage.write(QByteArray(4096, '\x5a'));
    garbage.close();
    // The picture has the clip's own base name, which is how "broken" gets a still; "missing" has
    // none.
    ASSERT_TRUE(QFile::copy(kResources + QStringLiteral("/spell-setup-demo.jpg"),
                            folder.filePath(QStringLiteral("broken.jpg"))));
    ASSERT_TRUE(
        QFile::copy(kResources + QStringLiteral("/spell-setup-demo.mp4"), folder.filePath(QStringLiteral("good.mp4"))));
    ResourceManager local(folder.path(), log.logger());

    struct Case {
        QString name;
        QString errorLine;
        bool still;
    };
    const Case cases[] = {
        {QStringLiteral("missing"), QStringLiteral("Could not find video file: missing.mp4"), false},
        {QStringLiteral("broken"), QStringLiteral("Could not play video file: broken.mp4"), true},
    };
    for (const Case& c : cases) {
        auto view = makeView(local);
        view->loadVideo(c.name, QStringLiteral("mp4"));
        ASSERT_TRUE(BackendTestBed::waitUntil([&] { return view->fallbackLabel()->isVisible(); },
                                              std::chrono::milliseconds(3000)))
            << c.name.toStdString();
        EXPECT_EQ(view->fallbackLabel()->text(), QStringLiteral("Video preview unavailable"));
        EXPECT_EQ(view->still()->isVisible(), c.still) << c.name.toStdString();
        EXPECT_EQ(view->player(), nullptr);
        const QStringList errors = log.linesContaining(c.errorLine);
        // The log grows over both rounds; the file name in errorLine keeps one round's line from
        // counting in the other.
        ASSERT_EQ(errors.size(), 1) << c.name.toStdString();
        EXPECT_TRUE(errors.first().contains(QStringLiteral("ERROR")));

        // A clip that plays afterwards takes the message away, and the still with its first picture.
        view->loadVideo(QStringLiteral("good"), QStringLiteral("mp4"));
        // The message is gone as soon as loadVideo() returns, whereas the still stays until a
        // frame is there.
        EXPECT_TRUE(view->fallbackLabel()->isHidden());
        QSignalSpy frames(view->playerLayer()->videoSink(), &QVideoSink::videoFrameChanged);
        EXPECT_TRUE(BackendTestBed::waitUntil([&] { return !frames.isEmpty() && view->still()->isHidden(); },
                                              std::chrono::milliseconds(2000)));
    }
}

// The player needs a while for its first picture; meanwhile the clip's still is on the screen, not
// a black box.
TEST_F(VideoPlayerDesktopTest, TheStillShowsFromTheLoadUntilTheFirstPicture)
{
    auto view = makeView(resources);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->loadVideo(QStringLiteral("onboarding-menu-bar"), QStringLiteral("mp4"));
    QSignalSpy frames(view->playerLayer()->videoSink(), &QVideoSink::videoFrameChanged);
    EXPECT_TRUE(view->still()->isVisible());
    EXPECT_FALSE(view->still()->pixmap().isNull());
    EXPECT_TRUE(view->fallbackLabel()->isHidden());

    // What the screen shows there before the first picture: the still once it is drawn.
    const auto mostlyBlack = [&] {
        const QPoint origin = view->mapToGlobal(QPoint(0, 0));
        const QImage shown =
            view->screen()->grabWindow(0, origin.x(), origin.y(), view->width(), view->height()).toImage();
        int dark = 0;
        for (int y = 0; y < shown.height(); y += 4) {
            for (int x = 0; x < shown.width(); x += 4) {
                dark += qGray(shown.pixel(x, y)) < 24 ? 1 : 0;
            }
        }
        // One pixel in 16 is looked at. A grab of 480 by 270 gives 120 columns and 68 rows of
        // samples, and more than 120 * 67 / 2 = 4020 dark ones count as mostly black.
        return dark > (shown.width() / 4) * (shown.height() / 4) / 2;
    };
    bool stillOnScreen = false;
    QElapsedTimer clock;
    clock.start();
    while (!stillOnScreen && frames.isEmpty() && clock.elapsed() < 3000) {
        QTest::qWait(20);
        // Asked again after the wait: if a frame came in those 20 ms, a bright screen might be the
        // video and not the still.
        stillOnScreen = frames.isEmpty() && !mostlyBlack();
    }
    EXPECT_TRUE(stillOnScreen) << "black until the first picture";

    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return !frames.isEmpty() && view->still()->isHidden(); },
                                          std::chrono::milliseconds(3000)));
}
