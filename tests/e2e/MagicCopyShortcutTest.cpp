/*
 * Starts captures by shortcut over a window of another application and checks the upload that the
 * backend receives, along with the file, the tray icon and the focus left behind. Alt+C sends the
 * selected text, or an image of the front window when nothing is selected; Alt+Shift+C opens a
 * frame whose buttons collect screenshots into one image. SetUp registers the backend's answers,
 * after which a test signs up, starts its target, presses the shortcut and reads firstUpload.
 * Known colours and scroll patterns in the target make it possible to check images pixel by pixel.
 */
#include "AppTestBed.h"
#include "ContextTarget.h"
#include "QtPrinters.h"
#include "ScrollPattern.h"
#include "TestEnvironment.h"
#include "UnixMode.h"
#include "X11TestPointer.h"
#include "XtermCat.h"

#include "capture/CaptureOverlayGeometry.h"
#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Magic copy as the user starts it: a shortcut over another application's window, with the built
// application uploading into its session "s-1".
class MagicCopyShortcutTest : public AppTestBed {
protected:
    void SetUp() override
    {
        // The base class goes first, so that its preparation is finished when the answers are
        // added. They are in place before a test calls startSignedUp.
        AppTestBed::SetUp();
        answerCopies(backend);
    }

    static QImage pngOf(const ReceivedUpload& upload)
    {
        // An upload without a screenshot, or with data that is not a PNG, gives a null image of
        // size 0 by 0, which then fails the size comparisons in the tests.
        return QImage::fromData(upload.parts.value("screenshot").value, "PNG");
    }

    static QImage onScreen(const QRect& area)
    {
        // Grabs from the whole screen, so windows lying over the area are in the picture too. The
        // tests use this to notice a frame that still covers the target.
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage();
    }

    // Whether the docked icon shows a capture count: the count sits in a red badge.
    static bool iconShowsACount()
    {
        const QList<QRect> icons = TestTray::dockedIcons(QStringLiteral("quorbelle"));
        // No docked icon gives the same answer as an icon without a count.
        if (icons.isEmpty()) {
            return false;
        }
        const QImage pixels = onScreen(icons.first());
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                const QColor colour = pixels.pixelColor(x, y);
                // One clearly red pixel is enough: (220,50,50) passes, while an orange of
                // (255,160,0) fails on its green. This works as long as the icon has no such red
                // of its own, which the first test checks before it copies anything.
                if (colour.red() > 170 && colour.green() < 90 && colour.blue() < 90) {
                    return true;
                }
            }
        }
        return false;
    }

    // Whether a window of the application lies at `bounds` on the screen.
    bool appWindowIsAt(const QRect& bounds)
    {
        const auto windows = WindowSystem::shared().onScreenWindows();
        // The bounds must match to the pixel, and a window without known bounds does not match. A
        // window list that cannot be read counts as no match.
        return windows && std::any_of(windows->begin(), windows->end(), [&](const WindowDescription& window) {
                   return window.ownerProcessIdentifier == app.process().processId() && window.bounds == bounds;
               });
    }

    bool frontApplicationIs(qint64 processIdentifier)
    {
        const std::optional<RunningApplication> front = WindowSystem::shared().frontmostApplication();
        return front && front->processIdentifier == processIdentifier;
    }
};

} // namespace

TEST_F(MagicCopyShortcutTest, AltCFilesTheSelectedTextInTheSession)
{
    startSignedUp();
    EXPECT_FALSE(iconShowsACount());
    ContextTarget target({QStringLiteral("--caption"), QStringLiteral("Trip notes"), QStringLiteral("--focus"),
                          QStringLiteral("area"), QStringLiteral("--select-all")});
    ASSERT_TRUE(target.start());

    press({QStringLiteral("Alt_L"), QStringLiteral("c")});

    const std::optional<ReceivedUpload> upload = firstUpload();
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->text("device_id"), AppLauncher::deviceId);
    EXPECT_EQ(upload->text("session_id"), QStringLiteral("s-1"));
    EXPECT_FALSE(upload->parts.contains("screenshot")) << "a text copy sends no file";
    // The same words are expected twice, in the upload's metadata and in the local file, so the
    // line break between them must survive both ways.
    const QString selection = QStringLiteral("first line\nsecond line");
    EXPECT_EQ(upload->metadata().value(QStringLiteral("selectedText")).toString(), selection);
    const QJsonObject windowInfo = upload->windowInfo();
    EXPECT_EQ(windowInfo.value(QStringLiteral("appName")).toString(), QStringLiteral("context-target"));
    EXPECT_EQ(windowInfo.value(QStringLiteral("bundleIdentifier")).toString(), QStringLiteral("context-target"));
    EXPECT_EQ(windowInfo.value(QStringLiteral("windowTitle")).toString(), QStringLiteral("Trip notes"));

    const QString path = upload->text("path");
    // The file name begins with the session's id and the kind of capture, here s-1_text_, so a
    // copy filed under another session would be caught.
    EXPECT_TRUE(path.startsWith(TestEnvironment::home() + QStringLiteral("/.quorbelle/screenshots/s-1_text_")))
        << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".txt"))) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), selection);
    // Octal 0600 lets the owner read and write and gives group and others nothing, as copied text
    // may be private.
    EXPECT_EQ(unixMode(path), 0600);

    // The backend's answer counts the capture, and the icon shows the count.
    EXPECT_TRUE(QTest::qWaitFor([] { return iconShowsACount(); }, 5000));
}

TEST_F(MagicCopyShortcutTest, AltCWithNothingSelectedUploadsTheFrontWindowAsAnImage)
{
    startSignedUp();
    // An opaque colour filling the whole target turns the image check into a plain count. Its name
    // is passed to the target as #2a7fd4.
    const QColor colour(0x2a, 0x7f, 0xd4);
    ContextTarget target(
        {QStringLiteral("--colour"), colour.name(), QStringLiteral("--rect"), QStringLiteral("250,200,360,240")});
    ASSERT_TRUE(target.start());

    press({QStringLiteral("Alt_L"), QStringLiteral("c")});

    const std::optional<ReceivedUpload> upload = firstUpload();
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->text("session_id"), QStringLiteral("s-1"));
    EXPECT_FALSE(upload->metadata().contains(QStringLiteral("selectedText")));
    EXPECT_TRUE(upload->text("path").endsWith(QStringLiteral(".png"))) << upload->text("path").toStdString();
    const QImage image = pngOf(*upload);
    // The image must have the size of the content area, without the window's title bar or borders.
    // A difference stops the test here, since counting pixels of a wrong area would say little.
    ASSERT_EQ(image.size(), target.contentArea().size());
    int otherPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The comparison is exact, so a pointer, a shadow or a stray border row in the capture
            // counts against it.
            otherPixels += image.pixelColor(x, y).rgb() != colour.rgb() ? 1 : 0;
        }
    }
    EXPECT_EQ(otherPixels, 0);
}

TEST_F(MagicCopyShortcutTest, AltShiftCStitchesWhatTheUserScrollsThroughIntoOneImage)
{
    startSignedUp();
    ContextTarget target(
        {QStringLiteral("--scroll-pattern"), QStringLiteral("--rect"), QStringLiteral("300,100,500,400")});
    ASSERT_TRUE(target.start());
    const QRect area = target.contentArea();

    press({QStringLiteral("Alt_L"), QStringLiteral("Shift_L"), QStringLiteral("c")});

    // The frame lies around the target's content area, its buttons 10 px below.
    const std::optional<QRect> screen = WindowSystem::shared().mainScreenFrame();
    ASSERT_TRUE(screen);
    // Both rectangles come from the application's own geometry code, so the test follows a change
    // of margins there and checks that the windows really lie where that code puts them.
    const QRect frame = CaptureOverlayGeometry::overlayFrame(area, *screen);
    const QRect buttons = CaptureOverlayGeometry::buttonWindowFrame(area, *screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appWindowIsAt(frame) && appWindowIsAt(buttons); }, 10000));
    // The target repaints what the frame's first drawing covered before the cut-out took effect.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ScrollPattern::firstMismatch(onScreen(area), area.size(), {0}).isEmpty(); }, 5000))
        << ScrollPattern::firstMismatch(onScreen(area), area.size(), {0}).toStdString();
    EXPECT_TRUE(frontApplicationIs(target.processIdentifier())) << "the target keeps the focus";
    // "Capture", "Finish" and "Close" side by side, 100 wide, from 10 px in.
    const QPoint captureButton = buttons.topLeft() + QPoint(60, 25);
    // The button centres are 110 px apart: 60 is 10 + 50, and 170 is one button of 100 and a gap
    // of 10 further right. The third would be at 280.
    const QPoint finishButton = buttons.topLeft() + QPoint(170, 25);

    X11TestPointer pointer;
    // The first screenshot is taken before any scrolling, so it stands at offset 0. The list grows
    // by one entry per scroll and describes at the end how the image must be composed.
    QList<int> offsets{0};
    pointer.click(captureButton);
    // The log line confirms that the screenshot has been taken. Scrolling earlier could move the
    // content while it is still being captured.
    ASSERT_TRUE(logs(QStringLiteral("Total screenshots: 1")));
    // Inside the loop frame is the number of the screenshot and hides the rectangle of that name,
    // which is used again after the loop.
    for (int frame = 2; frame <= 3; ++frame) {
        const std::optional<int> offset = target.scroll(pointer, 3);
        ASSERT_TRUE(offset) << "the wheel did not reach the target";
        // Keeps the offset the target reports instead of one computed from the wheel steps,
        // because how far a step scrolls is up to the target.
        offsets.append(*offset);
        pointer.click(captureButton);
        ASSERT_TRUE(logs(QStringLiteral("Total screenshots: %1").arg(frame)));
    }
    pointer.click(finishButton);

    const std::optional<ReceivedUpload> upload = firstUpload();
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->text("session_id"), QStringLiteral("s-1"));
    EXPECT_EQ(upload->metadata().value(QStringLiteral("window_info")).toString(), QStringLiteral("{}"));
    EXPECT_TRUE(upload->text("path").endsWith(QStringLiteral(".png"))) << upload->text("path").toStdString();
    // firstMismatch returns an empty text when the image agrees with the pattern at the listed
    // offsets, and otherwise a description that appears in the failure message.
    EXPECT_EQ(ScrollPattern::firstMismatch(pngOf(*upload), area.size(), offsets), QString());
    EXPECT_FALSE(appWindowIsAt(frame)) << "the frame is gone";
}

// xterm hands Control+Shift+C to the program running in it as Control+C: a copy chord would end
// that program and, with it, the xterm.
TEST_F(MagicCopyShortcutTest, AltCInAnXtermWithNothingSelectedCapturesItAndLeavesItsProgramRunning)
{
    startSignedUp();
    XtermCat terminal;
    ASSERT_TRUE(terminal.start());
    const std::optional<QRect> window = terminal.xterm().windowBounds();
    ASSERT_TRUE(window);

    press({QStringLiteral("Alt_L"), QStringLiteral("c")});

    const std::optional<ReceivedUpload> upload = firstUpload();
    ASSERT_TRUE(upload);
    EXPECT_FALSE(upload->metadata().contains(QStringLiteral("selectedText")));
    EXPECT_TRUE(upload->text("path").endsWith(QStringLiteral(".png"))) << upload->text("path").toStdString();
    // Here the capture is compared with the bounds of the xterm's window as the window system
    // reports them.
    EXPECT_EQ(pngOf(*upload).size(), window->size());
    ASSERT_TRUE(terminal.isRunning());
    // Has to be read before anything is typed, as from then on the program has input of its own.
    EXPECT_EQ(terminal.written(), QByteArray()) << "nothing reached the program";
    // A program can be listed as running and yet be cut off from its terminal. A line that comes
    // back through it shows that the xterm still takes keys and passes them on.
    typeLine(QStringLiteral("alive"));
    EXPECT_TRUE(terminal.waitForWritten("alive\n")) << terminal.written().toStdString();
}

// The scrolling capture reads the selection first, as Alt+C does.
TEST_F(MagicCopyShortcutTest, AltShiftCOverAnXtermOpensTheFrameAndLeavesItsProgramRunning)
{
    startSignedUp();
    XtermCat terminal;
    ASSERT_TRUE(terminal.start());
    const std::optional<QRect> area = terminal.xterm().windowBounds();
    ASSERT_TRUE(area);

    press({QStringLiteral("Alt_L"), QStringLiteral("Shift_L"), QStringLiteral("c")});

    const std::optional<QRect> screen = WindowSystem::shared().mainScreenFrame();
    ASSERT_TRUE(screen);
    const QRect frame = CaptureOverlayGeometry::overlayFrame(*area, *screen);
    const QRect buttons = CaptureOverlayGeometry::buttonWindowFrame(*area, *screen);
    // Waits for both windows, because the button is clicked at a position derived from the second
    // one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return appWindowIsAt(frame) && appWindowIsAt(buttons); }, 10000));
    EXPECT_TRUE(terminal.isRunning());
    EXPECT_TRUE(frontApplicationIs(terminal.xterm().processIdentifier())) << "the xterm keeps the focus";
    // "Close", the third button.
    X11TestPointer pointer;
    // The centre of the third button is 10 + 2 * 110 + 50 = 280 px from the left edge.
    pointer.click(buttons.topLeft() + QPoint(280, 25));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !appWindowIsAt(frame); }, 5000)) << "the frame is gone";

    ASSERT_TRUE(terminal.isRunning());
    // Closing the frame must not have sent anything to the xterm either, so this is checked after
    // the click and before the test types its own line.
    EXPECT_EQ(terminal.written(), QByteArray()) << "nothing reached the program";
    typeLine(QStringLiteral("alive"));
    EXPECT_TRUE(terminal.waitForWritten("alive\n")) << terminal.written().toStdString();
}
