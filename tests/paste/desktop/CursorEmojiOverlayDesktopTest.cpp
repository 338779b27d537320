#include "CapturedLog.h"
#include "PlainWindow.h"
#include "TypingTarget.h"
#include "X11TestPointer.h"

#include "core/ResourceManager.h"
#include "paste/CursorEmojiOverlay.h"
#include "platform/x11/X11WindowSystem.h"

#include <QCursor>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/shape.h>

namespace {

// The overlay on the test display (no compositor), its sparkles from the project's resources.
class CursorEmojiOverlayTest : public ::testing::Test {
protected:
    QPoint expectedTopLeft(const QPoint& pointer) const { return pointer + CursorEmojiOverlay::kPointerOffset; }

    bool panelAt(const QPoint& topLeft)
    {
        return waitUntil([&] { return overlay.panel() && overlay.panel()->pos() == topLeft; });
    }

    // The rectangles of the window's X shape of that kind (input or bounding).
    static QList<QRect> shapeRectangles(const QWidget& window, xcb_shape_kind_t kind)
    {
        xcb_connection_t* c = X11Connection::shared().connection();
        const auto id = xcb_window_t(window.winId());
        xcb_shape_get_rectangles_reply_t* reply =
            xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, id, kind), nullptr);
        QList<QRect> rects;
        if (reply) {
            const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply);
            for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i) {
                rects << QRect(r[i].x, r[i].y, r[i].width, r[i].height);
            }
            free(reply);
        }
        return rects;
    }

    CapturedLog log;
    ResourceManager resources{QStringLiteral(QUORBELLE_TEST_RESOURCE_DIR), log.logger()};
    X11WindowSystem windowSystem{X11Connection::shared()};
    CursorEmojiOverlay overlay{resources, windowSystem, log.logger()};
    X11TestPointer pointer;
};

} // namespace

TEST_F(CursorEmojiOverlayTest, SitsBesideThePointerFollowsItAndLetsClicksThrough)
{
    pointer.moveTo(QPoint(400, 400));
    overlay.show();
    overlay.show();
    EXPECT_TRUE(overlay.isVisible());
    ASSERT_TRUE(panelAt(expectedTopLeft(QPoint(400, 400))));
    EXPECT_EQ(overlay.panel()->size(), QSize(80, 80));
    EXPECT_TRUE(overlay.isAnimating());

    pointer.moveTo(QPoint(700, 520));
    EXPECT_TRUE(panelAt(expectedTopLeft(QPoint(700, 520)))) << "it follows the pointer";
    EXPECT_TRUE(waitUntil([&] { return overlay.angle() > 10; })) << "the circle turns";
    EXPECT_GE(overlay.scale(), 0.8);
    EXPECT_LE(overlay.scale(), 1.2);

    // No compositor: the window is cut to the sparkles, and input passes through all of it.
    const QList<QRect> visible = shapeRectangles(*overlay.panel(), XCB_SHAPE_SK_BOUNDING);
    EXPECT_FALSE(visible.isEmpty());
    qint64 area = 0;
    for (const QRect& rect : visible) {
        area += qint64(rect.width()) * rect.height();
    }
    EXPECT_LT(area, 80 * 80 / 2) << "only the sparkles are shown";
    EXPECT_TRUE(shapeRectangles(*overlay.panel(), XCB_SHAPE_SK_INPUT).isEmpty()) << "clicks pass through";
    EXPECT_FALSE(overlay.panel()->isActiveWindow());
    EXPECT_EQ(overlay.emojiCount(), 3);
}

TEST_F(CursorEmojiOverlayTest, ShowShowHideHideBuildsOnceAndLeavesNothingBehind)
{
    pointer.moveTo(QPoint(300, 300));
    overlay.show();
    overlay.show();
    overlay.hide();
    overlay.hide();
    QTest::qWait(50);
    EXPECT_EQ(overlay.panelsBuilt(), 1);
    EXPECT_FALSE(overlay.panel());
    EXPECT_FALSE(overlay.isAnimating());
    EXPECT_FALSE(overlay.isVisible());

    overlay.show();
    ASSERT_TRUE(waitUntil([&] { return overlay.angle() > 0; }));
    overlay.hide();
    EXPECT_TRUE(waitUntil([&] { return !overlay.panel(); }));
    EXPECT_FALSE(overlay.isAnimating());
    EXPECT_EQ(overlay.angle(), 0) << "every showing starts over";
    EXPECT_EQ(overlay.scale(), 1.0);
    EXPECT_EQ(overlay.panelsBuilt(), 2);
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        EXPECT_FALSE(window->isVisible()) << "no window is left on screen";
    }
}

// Without a compositor the window is cut to the sparkles' pixels: around them the window below
// shows, never the panel's own background. The frame has more pixels than the window at scale 2 or
// 1.5 (this test runs at those scales too), while the cut is made in the window's units.
TEST_F(CursorEmojiOverlayTest, WithoutACompositorTheWindowBelowShowsAroundTheSparkles)
{
    if (windowSystem.hasCompositor()) {
        GTEST_SKIP() << "a compositor shows the panel's transparent pixels as they are";
    }
    // The test pointer moves in screen pixels; the overlay places its window in its own units.
    pointer.moveTo(QPoint(600, 600));
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::screenAt(QCursor::pos()); }));
    const QPoint at = QCursor::pos();
    const QColor under(30, 90, 120);
    PlainWindow below(under, QRect(expectedTopLeft(at) - QPoint(20, 20), QSize(120, 120)));
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));

    overlay.show();
    ASSERT_TRUE(panelAt(expectedTopLeft(at)));
    ASSERT_TRUE(waitUntil([&] { return overlay.angle() > 20; }));
    const QRect panel = overlay.panel()->geometry();
    ASSERT_TRUE(below.geometry().contains(panel));
    const QColor background = overlay.panel()->palette().color(QPalette::Window);
    ASSERT_NE(background, under);
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, panel.x(), panel.y(), panel.width(), panel.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/cursor-sparkles-without-compositor-at-scale-") +
                          QString::number(overlay.panel()->devicePixelRatioF()) + QStringLiteral(".png")));

    // What is neither the window below nor the panel's background is a sparkle.
    QList<QPoint> sparkles;
    QList<QPoint> panelShowing;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor colour = shot.pixelColor(x, y);
            if (colour == background) {
                panelShowing << QPoint(x, y);
            } else if (colour != under) {
                sparkles << QPoint(x, y);
            }
        }
    }
    ASSERT_FALSE(sparkles.isEmpty()) << "the sparkles are on screen, where " << panelShowing.size()
                                     << " screen pixels of the panel's background show";
    // The panel may show at the sparkles' faint edges, where a window pixel covers screen pixels of
    // both, and where the next frame's cut meets the frame still on screen.
    int farthest = 0;
    for (const QPoint& pixel : panelShowing) {
        int nearest = std::numeric_limits<int>::max();
        for (const QPoint& sparkle : sparkles) {
            nearest = std::min(nearest, std::max(std::abs(sparkle.x() - pixel.x()), std::abs(sparkle.y() - pixel.y())));
        }
        farthest = std::max(farthest, nearest);
    }
    EXPECT_LE(farthest, 3) << panelShowing.size() << " screen pixels of the panel's background show, up to " << farthest
                           << " pixels from the sparkles";
}
