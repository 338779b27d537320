/*
 * Shows the processing overlay on the real desktop and checks its panels from showProcessing to
 * their removal after hideProcessing. Each capture is known by its id, which is the key in the
 * overlay's panels, thumbnails and animation views. Hiding is not immediate, so the tests poll
 * until the id has left the panels. A fake sound records what was played and when, which gives the
 * timing checks a common clock. The later tests look at the keyboard focus, the place on screen
 * and the pixels around the thumbnail.
 */
#include "CapturedLog.h"
#include "PlainWindow.h"
#include "TypingTarget.h"
#include "fakes/FakeSound.h"

#include "capture/ProcessingPanel.h"
#include "capture/ScreenshotProcessingOverlay.h"
#include "capture/ThumbnailView.h"
#include "core/ResourceManager.h"
#include "platform/WindowSystem.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QImage solid(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class ProcessingOverlayDesktopTest : public ::testing::Test {
protected:
    // Declared first because the members below are built with its logger; members are constructed
    // in this order and destroyed in reverse.
    CapturedLog log;
    ResourceManager resources{QStringLiteral(QUORBELLE_TEST_RESOURCE_DIR), log.logger()};
    FakeSound sound;
    ScreenshotProcessingOverlay overlay{WindowSystem::shared(), resources, sound, log.logger()};
};

} // namespace

// The hide follows the show at once, yet the panel has to stay for at least 400 ms, then click and
// fade for at least 200 ms. Together these give the 600 ms minimum checked on the outer clock.
TEST_F(ProcessingOverlayDesktopTest, AHideRightAfterTheShowLetsThePanelLingerThenFadeWithAClick)
{
    const QUuid id = QUuid::createUuid();
    QElapsedTimer clock;
    clock.start();
    overlay.showProcessing(solid(QSize(1920, 1080), Qt::darkGreen), id, false);
    // Taken from the sound's own clock, so that it can be subtracted from playedAtMs. It is read
    // before the hide, so the measured wait cannot come out too short.
    const qint64 hiddenAt = sound.elapsedMs();
    overlay.hideProcessing(id);

    // Still present straight after the hide: the removal needs the event loop, which has not run
    // since.
    ASSERT_TRUE(overlay.panels().value(id));
    EXPECT_TRUE(overlay.panels().value(id)->isVisible());
    EXPECT_EQ(overlay.panels().value(id)->size(), QSize(160, 100)) << "a full-screen capture";
    EXPECT_TRUE(overlay.animationViews().contains(id));
    EXPECT_TRUE(sound.played.isEmpty()) << "no click before the fade";

    ASSERT_TRUE(waitUntil([&] { return !overlay.panels().contains(id); }, std::chrono::seconds(3)));
    const qint64 removedAt = sound.elapsedMs();
    EXPECT_GE(clock.elapsed(), 600);
    EXPECT_FALSE(overlay.thumbnails().contains(id));
    EXPECT_FALSE(overlay.animationViews().contains(id));
    ASSERT_EQ(sound.played.size(), 1);
    EXPECT_TRUE(sound.played[0].endsWith(QStringLiteral("/click.wav")));
    EXPECT_GE(sound.playedAtMs[0] - hiddenAt, 400) << "the click comes with the fade";
    EXPECT_GE(removedAt - sound.playedAtMs[0], 200) << "the fade runs after the click is asked for";
}

TEST_F(ProcessingOverlayDesktopTest, EachCaptureHasItsOwnPanel)
{
    const QUuid text = QUuid::createUuid();
    const QUuid image = QUuid::createUuid();
    overlay.showProcessing(solid(QSize(400, 200), Qt::white), text, true);
    overlay.showProcessing(solid(QSize(300, 250), Qt::red), image, false);
    // The last argument of showProcessing affects the width: the 400 by 200 capture shown with
    // true gets 160, the 300 by 250 one shown with false gets 80.
    EXPECT_EQ(overlay.panels().value(text)->width(), 160);
    EXPECT_EQ(overlay.panels().value(image)->width(), 80);

    overlay.hideProcessing(image);
    ASSERT_TRUE(waitUntil([&] { return !overlay.panels().contains(image); }, std::chrono::seconds(3)));
    ASSERT_TRUE(overlay.panels().value(text));
    EXPECT_TRUE(overlay.panels().value(text)->isVisible()) << "the other panel stays";

    overlay.hideProcessing(QUuid::createUuid());
    // The one click is from the image's panel, removed above. The text panel is still up, so an
    // unknown id that hid it would be caught by a later click only if the loop ran; here the count
    // shows that no click is played at once.
    EXPECT_EQ(sound.played.size(), 1) << "an unknown id hides nothing";
}

TEST_F(ProcessingOverlayDesktopTest, WithoutTheAnimationTheThumbnailStillShowsAndGoes)
{
    // A folder with nothing in it, so the animation file cannot be found. The panel and thumbnail
    // must not depend on it.
    QTemporaryDir empty;
    ResourceManager noResources(empty.path(), log.logger());
    ScreenshotProcessingOverlay bare(WindowSystem::shared(), noResources, sound, log.logger());
    const QUuid id = QUuid::createUuid();

    bare.showProcessing(solid(QSize(800, 600), Qt::blue), id, false);

    ASSERT_TRUE(bare.panels().value(id));
    EXPECT_TRUE(bare.panels().value(id)->isVisible());
    EXPECT_TRUE(bare.thumbnails().contains(id));
    EXPECT_FALSE(bare.animationViews().contains(id));
    EXPECT_FALSE(log.linesContaining(QStringLiteral("Animation file 'purple-scanner.json' not found")).isEmpty());
    bare.hideProcessing(id);
    EXPECT_TRUE(waitUntil([&] { return !bare.panels().contains(id); }, std::chrono::seconds(3)));
}

TEST_F(ProcessingOverlayDesktopTest, TheFrontApplicationKeepsTheFocusAndThePanelSitsInTheCorner)
{
    TypingTarget target;
    ASSERT_TRUE(target.start());
    const auto front = WindowSystem::shared().frontmostApplication();
    ASSERT_TRUE(front);
    const QUuid id = QUuid::createUuid();

    overlay.showProcessing(solid(QSize(1920, 1080), Qt::darkGreen), id, false);
    // Gives the window manager time to react to the new panel; a focus change would arrive after
    // the show has returned.
    QTest::qWait(300);

    EXPECT_EQ(WindowSystem::shared().frontmostApplication()->processIdentifier, front->processIdentifier);
    EXPECT_TRUE(target.state().value(QStringLiteral("focused")).toBool());
    const QRect screen = *WindowSystem::shared().mainScreenFrame();
    // QRect::right() and bottom() are the last pixel inside, hence the + 1. On a 1920 by 1080
    // screen at the origin the panel starts at x = 1919 + 1 - 20 - 160 = 1740 and y = 1079 + 1 -
    // 20 - 100 = 960, leaving a margin of 20.
    EXPECT_EQ(overlay.panels().value(id)->geometry(),
              QRect(screen.right() + 1 - 20 - 160, screen.bottom() + 1 - 20 - 100, 160, 100));
    overlay.hideProcessing(id);
    EXPECT_TRUE(waitUntil([&] { return !overlay.panels().contains(id); }, std::chrono::seconds(3)));
}

// A capture whose shape is not the panel's leaves bands above and below its thumbnail. Without a
// compositor nothing of a window can be see-through: what lies under the panel shows there, never
// black, and the thumbnail itself is drawn whole.
TEST_F(ProcessingOverlayDesktopTest, WithoutACompositorWhatLiesUnderThePanelShowsAroundItsThumbnail)
{
    if (WindowSystem::shared().hasCompositor()) {
        GTEST_SKIP() << "a compositor shows the panel's transparent pixels as they are";
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QColor under(250, 220, 40);
    // At 300 by 200 in the same corner, this window reaches behind the whole panel and its margin,
    // which take 180 by 120.
    PlainWindow below(under, QRect(screen.right() + 1 - 300, screen.bottom() + 1 - 200, 300, 200));
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));
    const QUuid id = QUuid::createUuid();

    // A text capture of 400x200 fills 160x80 of the 160x100 panel: bands of 10 above and below.
    overlay.showProcessing(solid(QSize(400, 200), Qt::blue), id, true);
    ASSERT_TRUE(overlay.panels().value(id));
    const QRect panel = overlay.panels().value(id)->geometry();
    ASSERT_EQ(panel.size(), QSize(160, 100));
    // Reads one pixel of the screen itself, as window 0 stands for the whole screen. It therefore
    // sees what is really displayed, including the window beneath, and not what the panel meant to
    // draw.
    const auto screenAt = [&](const QPoint& point) {
        return QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage().pixelColor(0, 0);
    };
    // Within the panel the bands are rows 0 to 9 and 90 to 99, so row 4 is in the upper one, row
    // 95 in the lower one and row 50 in the thumbnail.
    const QPoint inTheBandAbove = panel.topLeft() + QPoint(80, 4);
    const QPoint inTheBandBelow = panel.topLeft() + QPoint(80, 95);
    const QPoint inTheThumbnail = panel.topLeft() + QPoint(80, 50);
    // Waits for the thumbnail first. Before the panel is drawn the bands would show the colour
    // beneath anyway, and the two checks below would prove nothing.
    EXPECT_TRUE(waitUntil([&] { return screenAt(inTheThumbnail) == QColor(Qt::blue); }));
    EXPECT_EQ(screenAt(inTheBandAbove), under);
    EXPECT_EQ(screenAt(inTheBandBelow), under);
    const QRect around = panel.adjusted(-20, -20, 20, 20);
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(QGuiApplication::primaryScreen()
                    ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
                    .save(folder + QStringLiteral("/processing-panel-without-compositor.png")));
    overlay.hideProcessing(id);
}
