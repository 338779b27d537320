#include "CapturedLog.h"
#include "TypingTarget.h"
#include "X11TestPointer.h"

#include "core/ResourceManager.h"
#include "paste/CursorEmojiOverlay.h"
#include "platform/x11/X11WindowSystem.h"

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
