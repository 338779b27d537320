#include "ContextTarget.h"
#include "X11TestWindows.h"

#include "platform/x11/X11ScreenCapture.h"
#include "platform/x11/X11WindowSystem.h"

#include "platform/x11/XcbReply.h"

#include <QTest>
#include <gtest/gtest.h>
#include <xcb/composite.h>

namespace {

// How many pixels differ from `colour`.
int pixelsOtherThan(const QImage& image, QColor colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).rgb() != colour.rgb()) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

TEST(X11ScreenCapture, CapturesAPartlyCoveredWindowAsItsOwnPixels)
{
    ContextTarget red({QStringLiteral("--colour"), QStringLiteral("red"), QStringLiteral("--rect"),
                       QStringLiteral("100,100,300,250")});
    ASSERT_TRUE(red.start());
    const std::optional<WindowDescription> window = X11TestWindows::frontWindowOf(red.processIdentifier());
    ASSERT_TRUE(window && window->number && window->bounds);
    X11ScreenCapture capture(X11Connection::sessionDisplayName());

    // Uncovered first, then with a blue window over half of it.
    for (const bool covered : {false, true}) {
        std::unique_ptr<ContextTarget> blue;
        if (covered) {
            blue = std::make_unique<ContextTarget>(QStringList{QStringLiteral("--colour"), QStringLiteral("blue"),
                                                               QStringLiteral("--rect"),
                                                               QStringLiteral("250,150,300,300")});
            ASSERT_TRUE(blue->start());
            const QImage screen = capture.captureRect(window->bounds.value(), 17).value_or(QImage());
            ASSERT_GT(pixelsOtherThan(screen, Qt::red), 1000) << "the blue window must cover the red one";
        }
        const std::optional<QImage> image = capture.captureWindow(*window->number, *window->bounds, 17);
        ASSERT_TRUE(image) << "covered: " << covered;
        EXPECT_EQ(image->size(), QSize(300, 250));
        EXPECT_EQ(pixelsOtherThan(*image, Qt::red), 0) << "covered: " << covered;
    }
}

TEST(X11ScreenCapture, ACoveredWindowStaysOffScreenForTheNextCaptureOnlyForAMoment)
{
    ContextTarget red({QStringLiteral("--colour"), QStringLiteral("red"), QStringLiteral("--rect"),
                       QStringLiteral("100,100,300,250")});
    ASSERT_TRUE(red.start());
    ContextTarget blue({QStringLiteral("--colour"), QStringLiteral("blue"), QStringLiteral("--rect"),
                        QStringLiteral("250,150,300,300")});
    ASSERT_TRUE(blue.start());
    const std::optional<WindowDescription> window = X11TestWindows::frontWindowOf(red.processIdentifier());
    ASSERT_TRUE(window && window->number && window->bounds);
    X11ScreenCapture capture(X11Connection::sessionDisplayName());

    // A window's image can be named only while someone keeps it off screen.
    const auto keptOffScreen = [&] {
        xcb_connection_t* c = X11Connection::shared().connection();
        xcb_window_t topLevel = xcb_window_t(*window->number);
        while (true) {
            XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, topLevel), nullptr));
            if (!tree || tree->parent == tree->root) {
                break;
            }
            topLevel = tree->parent;
        }
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        XcbReply<xcb_generic_error_t> error(
            xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, topLevel, pixmap)));
        if (!error) {
            xcb_free_pixmap(c, pixmap);
        }
        return !error;
    };

    ASSERT_FALSE(keptOffScreen());
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<QImage> image = capture.captureWindow(*window->number, *window->bounds, 17);
        ASSERT_TRUE(image) << attempt;
        EXPECT_EQ(pixelsOtherThan(*image, Qt::red), 0) << attempt;
        EXPECT_TRUE(keptOffScreen()) << attempt;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !keptOffScreen(); }, 5000)) << "back on screen after the moment";
}

// Memory made ready while the shortcut is held, of the window's size or of another: the captures
// that follow hold the window's pixels, each in memory of its own.
TEST(X11ScreenCapture, CapturesAfterAPreparationHoldTheWindowsPixels)
{
    ContextTarget red({QStringLiteral("--colour"), QStringLiteral("red"), QStringLiteral("--rect"),
                       QStringLiteral("100,100,300,250")});
    ASSERT_TRUE(red.start());
    const std::optional<WindowDescription> window = X11TestWindows::frontWindowOf(red.processIdentifier());
    ASSERT_TRUE(window && window->number && window->bounds);
    for (const QSize& prepared : {QSize(300, 250), QSize(100, 100), QSize(1920, 1080), QSize()}) {
        SCOPED_TRACE(QStringLiteral("prepared for %1x%2").arg(prepared.width()).arg(prepared.height()).toStdString());
        X11ScreenCapture capture(X11Connection::sessionDisplayName());
        capture.prepareCapture(prepared);
        const std::optional<QImage> first = capture.captureWindow(*window->number, *window->bounds, 17);
        const std::optional<QImage> second = capture.captureWindow(*window->number, *window->bounds, 17);
        ASSERT_TRUE(first && second);
        for (const QImage& image : {*first, *second}) {
            EXPECT_EQ(image.size(), QSize(300, 250));
            EXPECT_EQ(pixelsOtherThan(image, Qt::red), 0);
        }
        EXPECT_NE(first->constBits(), second->constBits());
    }
}

TEST(X11ScreenCapture, CapturesScreenRectanglesWithEveryWindow)
{
    ContextTarget blue({QStringLiteral("--colour"), QStringLiteral("blue"), QStringLiteral("--rect"),
                        QStringLiteral("200,200,300,300")});
    ASSERT_TRUE(blue.start());
    X11ScreenCapture capture(X11Connection::sessionDisplayName());

    const std::optional<QImage> inside = capture.captureRect(blue.contentArea(), 16);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->size(), QSize(300, 300));
    EXPECT_EQ(pixelsOtherThan(*inside, Qt::blue), 0);

    // A rectangle reaching past the screen is cut to it; one wholly outside gives nothing.
    const std::optional<QImage> edge = capture.captureRect(QRect(1800, 1000, 400, 400), 16);
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->size(), QSize(120, 80));
    EXPECT_FALSE(capture.captureRect(QRect(5000, 5000, 10, 10), 16));
    EXPECT_FALSE(capture.captureWindow(0x7FFFFFF, QRect(0, 0, 10, 10), 17)) << "no such window";
}
