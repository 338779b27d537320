#include "ContextTarget.h"
#include "ThirdPartyApplication.h"
#include "X11TestWindows.h"

#include "platform/x11/X11ScreenCapture.h"
#include "platform/x11/X11WindowSystem.h"

#include "platform/x11/XcbReply.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <csignal>
#include <functional>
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

// How many pixels of two images of one size differ.
int pixelsDiffering(const QImage& one, const QImage& other)
{
    int count = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            count += one.pixel(x, y) != other.pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

// A window's image can be named only while someone keeps it off screen.
bool isKeptOffScreen(qint64 windowNumber)
{
    xcb_connection_t* c = X11Connection::shared().connection();
    auto topLevel = xcb_window_t(windowNumber);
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
}

// The red window most cases capture, started, with its entry in the window list.
struct RedWindow {
    RedWindow()
        : target({QStringLiteral("--colour"), QStringLiteral("red"), QStringLiteral("--rect"),
                  QStringLiteral("100,100,300,250")})
    {
        if (target.start()) {
            window = X11TestWindows::frontWindowOf(target.processIdentifier());
        }
    }
    bool isListed() const { return window && window->number && window->bounds; }

    ContextTarget target;
    std::optional<WindowDescription> window;
};

} // namespace

TEST(X11ScreenCapture, CapturesAPartlyCoveredWindowAsItsOwnPixels)
{
    RedWindow red;
    ASSERT_TRUE(red.isListed());
    const std::optional<WindowDescription>& window = red.window;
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

// Chromium's window has a background the server paints when a part is cleared, and Chromium then
// repaints just that part: the repaint falls where the clearing already did, and must still count.
TEST(X11ScreenCapture, AWindowThatRepaintsJustWhatWasClearedIsCapturedWithoutWaiting)
{
    RedWindow red;
    ASSERT_TRUE(red.isListed());
    const std::optional<WindowDescription>& window = red.window;
    xcb_connection_t* c = X11Connection::shared().connection();
    const uint32_t green = 0x00ff00;
    xcb_change_window_attributes(c, xcb_window_t(*window->number), XCB_CW_BACK_PIXEL, &green);
    xcb_flush(c);
    ContextTarget blue({QStringLiteral("--colour"), QStringLiteral("blue"), QStringLiteral("--rect"),
                        QStringLiteral("250,150,300,300")});
    ASSERT_TRUE(blue.start());
    X11ScreenCapture capture(X11Connection::sessionDisplayName());

    const std::optional<QImage> image = capture.captureWindow(*window->number, *window->bounds, 17);

    ASSERT_TRUE(image);
    EXPECT_EQ(pixelsOtherThan(*image, Qt::red), 0);
    EXPECT_EQ(capture.repaintsOutOfTime(), 0);
}

TEST(X11ScreenCapture, ACoveredWindowStaysOffScreenForTheNextCaptureOnlyForAMoment)
{
    RedWindow red;
    ASSERT_TRUE(red.isListed());
    const std::optional<WindowDescription>& window = red.window;
    ContextTarget blue({QStringLiteral("--colour"), QStringLiteral("blue"), QStringLiteral("--rect"),
                        QStringLiteral("250,150,300,300")});
    ASSERT_TRUE(blue.start());
    X11ScreenCapture capture(X11Connection::sessionDisplayName());

    const auto keptOffScreen = [&] { return isKeptOffScreen(*window->number); };

    ASSERT_FALSE(keptOffScreen());
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<QImage> image = capture.captureWindow(*window->number, *window->bounds, 17);
        ASSERT_TRUE(image) << attempt;
        EXPECT_EQ(pixelsOtherThan(*image, Qt::red), 0) << attempt;
        EXPECT_TRUE(keptOffScreen()) << attempt;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !keptOffScreen(); }, 5000)) << "back on screen after the moment";
}

// A terminal draws its text in a child window and leaves its margins to the server: once the text
// under a covering window is repainted, the capture need not wait for the margins too.
TEST(X11ScreenCapture, APartlyCoveredTerminalIsCapturedOnceItsTextIsRepainted)
{
    ThirdPartyApplication xterm(
        QStringLiteral("xterm"),
        {QStringLiteral("-geometry"), QStringLiteral("60x20+100+100"), QStringLiteral("-e"), QStringLiteral("sh"),
         QStringLiteral("-c"),
         QStringLiteral("for i in $(seq 19); do printf '%060d' 0; done; printf '\\033[H'; sleep 60")});
    ASSERT_TRUE(xterm.start());
    const std::optional<WindowDescription> window = X11TestWindows::frontWindowOf(xterm.processIdentifier());
    ASSERT_TRUE(window && window->number && window->bounds);
    X11ScreenCapture capture(X11Connection::sessionDisplayName());
    const QRect coveredOnScreen(window->bounds->center(), window->bounds->bottomRight() + QPoint(40, 40));
    const QRect covered = coveredOnScreen.intersected(*window->bounds).translated(-window->bounds->topLeft());

    std::optional<QImage> image;
    {
        ContextTarget blue({QStringLiteral("--colour"), QStringLiteral("blue"), QStringLiteral("--rect"),
                            QStringLiteral("%1,%2,%3,%4")
                                .arg(coveredOnScreen.x())
                                .arg(coveredOnScreen.y())
                                .arg(coveredOnScreen.width())
                                .arg(coveredOnScreen.height())});
        ASSERT_TRUE(blue.start());
        const QImage screen = capture.captureRect(coveredOnScreen, 17).value_or(QImage());
        ASSERT_EQ(pixelsOtherThan(screen, Qt::blue), 0) << "the blue window must cover the terminal";
        image = capture.captureWindow(*window->number, *window->bounds, 17);
    }
    ASSERT_TRUE(image);
    EXPECT_EQ(capture.repaintsOutOfTime(), 0);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage screen = capture.captureRect(coveredOnScreen, 17).value_or(QImage());
            return !screen.isNull() && pixelsOtherThan(screen, Qt::blue) > 0;
        },
        5000));
    QTest::qWait(300);
    const std::optional<QImage> uncovered = capture.captureRect(*window->bounds, 17);
    ASSERT_TRUE(uncovered);
    ASSERT_EQ(uncovered->size(), image->size());
    EXPECT_EQ(pixelsDiffering(image->copy(covered), uncovered->copy(covered)), 0);
    EXPECT_GT(pixelsOtherThan(image->copy(covered), image->pixelColor(covered.bottomRight())), 100)
        << "the covered part holds text";
}

// Memory made ready while the shortcut is held, of the window's size or of another: the captures
// that follow hold the window's pixels, each in memory of its own.
TEST(X11ScreenCapture, CapturesAfterAPreparationHoldTheWindowsPixels)
{
    RedWindow red;
    ASSERT_TRUE(red.isListed());
    const std::optional<WindowDescription>& window = red.window;
    for (const QSize& prepared : {QSize(300, 250), QSize(100, 100), QSize(1920, 1080), QSize()}) {
        SCOPED_TRACE(QStringLiteral("prepared for %1x%2").arg(prepared.width()).arg(prepared.height()).toStdString());
        X11ScreenCapture capture(X11Connection::sessionDisplayName());
        capture.prepareCapture(*window->number, prepared);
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

// The paste's cursor symbol comes up over the window once the shortcut is let go. The window was
// kept off screen from the moment the shortcut went down, so its capture is what it showed then
// and need not wait for it to repaint what the symbol covers: a stopped application cannot.
TEST(X11ScreenCapture, AWindowCoveredAfterThePreparationIsCapturedAsItWasWithoutARepaint)
{
    ContextTarget document({QStringLiteral("--colour"), QStringLiteral("white"), QStringLiteral("--frameless"),
                            QStringLiteral("--rect"), QStringLiteral("100,100,400,300")});
    ASSERT_TRUE(document.start());
    const std::optional<WindowDescription> window = X11TestWindows::frontWindowOf(document.processIdentifier());
    ASSERT_TRUE(window && window->number && window->bounds);
    X11ScreenCapture capture(X11Connection::sessionDisplayName());
    const std::optional<QImage> uncovered = capture.captureWindow(*window->number, *window->bounds, 17);
    ASSERT_TRUE(uncovered);

    capture.prepareCapture(*window->number, window->bounds->size());
    ASSERT_EQ(::kill(pid_t(document.processIdentifier()), SIGSTOP), 0);
    const auto resume = qScopeGuard([&] { ::kill(pid_t(document.processIdentifier()), SIGCONT); });
    ContextTarget symbol({QStringLiteral("--colour"), QStringLiteral("blue"), QStringLiteral("--frameless"),
                          QStringLiteral("--rect"), QStringLiteral("150,150,64,64")});
    ASSERT_TRUE(symbol.start());
    const QImage screen = capture.captureRect(*window->bounds, 17).value_or(QImage());
    ASSERT_EQ(pixelsOtherThan(screen.copy(50, 50, 64, 64), Qt::blue), 0) << "the blue window must cover the document";

    const std::optional<QImage> covered = capture.captureWindow(*window->number, *window->bounds, 17);
    ASSERT_TRUE(covered);
    ASSERT_EQ(covered->size(), uncovered->size());
    EXPECT_EQ(pixelsDiffering(*covered, *uncovered), 0);
}

// What covered the window when the shortcut went down is not in its capture either: the capture
// waits until the window has repainted it off screen, even when the application was too busy to
// do so before the capture.
TEST(X11ScreenCapture, AWindowCoveredAtThePreparationIsCapturedAsItsOwnPixels)
{
    RedWindow red;
    ASSERT_TRUE(red.isListed());
    const std::optional<WindowDescription>& window = red.window;
    ContextTarget blue({QStringLiteral("--colour"), QStringLiteral("blue"), QStringLiteral("--rect"),
                        QStringLiteral("250,150,300,300")});
    ASSERT_TRUE(blue.start());
    X11ScreenCapture capture(X11Connection::sessionDisplayName());

    ASSERT_EQ(::kill(pid_t(red.target.processIdentifier()), SIGSTOP), 0);
    capture.prepareCapture(*window->number, window->bounds->size());
    ::kill(pid_t(red.target.processIdentifier()), SIGCONT);
    const std::optional<QImage> image = capture.captureWindow(*window->number, *window->bounds, 17);
    ASSERT_TRUE(image);
    EXPECT_EQ(pixelsOtherThan(*image, Qt::red), 0);
}

// A press held long does something else than a capture: the window goes back on screen all the same.
TEST(X11ScreenCapture, AWindowPreparedForButNotCapturedGoesBackOnScreen)
{
    RedWindow red;
    ASSERT_TRUE(red.isListed());
    const std::optional<WindowDescription>& window = red.window;
    X11ScreenCapture capture(X11Connection::sessionDisplayName());

    capture.prepareCapture(*window->number, window->bounds->size());
    EXPECT_TRUE(isKeptOffScreen(*window->number));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isKeptOffScreen(*window->number); }, 5000));
}

// A window drawn as 24-bit toolkits draw (a crimson bar over lines of text) leaves the byte above
// each pixel's colour zero, or some other value under the text. Its captures are what the screen
// shows, opaque: drawn over a transparent image, as a stitch or a thumbnail does, every pixel keeps
// the colour the screen shows.
TEST(X11ScreenCapture, CapturesHoldTheColoursTheScreenShowsOpaque)
{
    ContextTarget document({QStringLiteral("--colour"), QStringLiteral("white"), QStringLiteral("--bar"),
                            QStringLiteral("crimson"), QStringLiteral("--rect"), QStringLiteral("100,100,500,300")});
    ASSERT_TRUE(document.start());
    const std::optional<WindowDescription> window = X11TestWindows::frontWindowOf(document.processIdentifier());
    ASSERT_TRUE(window && window->number && window->bounds);
    const QRect area = *window->bounds;
    X11ScreenCapture capture(X11Connection::sessionDisplayName());
    const QImage screen =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    ASSERT_EQ(screen.size(), area.size());
    ASSERT_EQ(screen.pixelColor(area.width() / 2, 2).rgb(), QColor(QStringLiteral("crimson")).rgb());

    const struct {
        const char* what;
        std::function<std::optional<QImage>()> take;
    } captures[] = {
        {"a rectangle of the screen", [&] { return capture.captureRect(area, 17); }},
        {"the window", [&] { return capture.captureWindow(*window->number, area, 17); }},
        {"a rectangle of the window", [&] { return capture.captureWindowRect(*window->number, area, 17); }},
    };
    for (const auto& taken : captures) {
        SCOPED_TRACE(taken.what);
        const std::optional<QImage> image = taken.take();
        ASSERT_TRUE(image);
        ASSERT_EQ(image->size(), area.size());
        QImage drawn(area.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, *image);
        painter.end();
        int differing = 0;
        for (int y = 0; y < area.height(); ++y) {
            for (int x = 0; x < area.width(); ++x) {
                differing += drawn.pixel(x, y) != (screen.pixel(x, y) | 0xFF000000) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0);
    }

    // Of a rectangle reaching past the window, what lies off it is transparent.
    const std::optional<QImage> beyond = capture.captureWindowRect(*window->number, area.adjusted(-30, -30, 0, 0), 17);
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->size(), area.size() + QSize(30, 30));
    EXPECT_EQ(beyond->pixelColor(10, 100).alpha(), 0);
    EXPECT_EQ(beyond->pixelColor(100, 10).alpha(), 0);
    EXPECT_EQ(beyond->pixel(30 + area.width() / 2, 32), QColor(QStringLiteral("crimson")).rgba());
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

// A capture larger than half the shared segment comes in bands of rows, two asked for at a time,
// each into its own half. Windows lying across the cut between the first two bands and across the
// next one, where the first half is filled again, are whole and in their place in a capture of
// the whole screen.
TEST(X11ScreenCapture, AScreenLargerThanTheSharedSegmentComesWithEveryRowInItsPlace)
{
    const xcb_screen_t* screen = X11Connection::shared().screen();
    const QRect whole(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    const int cut = X11SharedImage::rowsPerFetch(whole.width());
    ASSERT_LT(2 * cut, whole.height()) << "the screen fits in two bands";
    const auto acrossCut = [](const char* colour, int row) {
        return QStringList{QStringLiteral("--colour"), QString::fromLatin1(colour), QStringLiteral("--frameless"),
                           QStringLiteral("--rect"), QStringLiteral("100,%1,400,60").arg(row - 30)};
    };
    ContextTarget blue(acrossCut("blue", cut));
    ContextTarget green(acrossCut("lime", 2 * cut));
    ASSERT_TRUE(blue.start());
    ASSERT_TRUE(green.start());
    X11ScreenCapture capture(X11Connection::sessionDisplayName());

    const std::optional<QImage> image = capture.captureRect(whole, 16);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), whole.size());
    for (const auto& [target, colour, row] :
         {std::tuple{&blue, QColor(Qt::blue), cut}, std::tuple{&green, QColor(Qt::green), 2 * cut}}) {
        const QRect area = target->contentArea();
        ASSERT_TRUE(area.top() < row && area.bottom() >= row) << "the window lies across the cut at " << row;
        EXPECT_EQ(pixelsOtherThan(image->copy(area), colour), 0) << "cut at " << row;
        for (const int outside : {area.top() - 1, area.bottom() + 1}) {
            EXPECT_NE(image->pixelColor(area.center().x(), outside).rgb(), colour.rgb()) << "row " << outside;
        }
    }
}
