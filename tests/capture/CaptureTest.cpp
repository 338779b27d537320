/*
 * Exercises taking a picture of the front window or the main screen, the recording symbol shown
 * around it, and saving the picture as a PNG. Fakes for the window system and the screen capture
 * supply the images and keep the requests, so tests can check which window and options were asked
 * for. Restoring the symbol happens later than the capture's result, which is why tests wait for
 * that event separately.
 */
#include "CaptureFixture.h"

#include "FileSizeLimit.h"
#include "UnixMode.h"

#include "core/QuorbellePaths.h"

#include <QCoro/QCoroTask>
#include <QImageReader>

namespace {

class CaptureTest : public CaptureFixture {
protected:
    CaptureTest() { putEditorInFront(); }

    // The quality is a setting shared beyond this object, so it is put back here; otherwise a test
    // that changes it would affect the tests after it.
    ~CaptureTest() override { setCurrentScreenshotQuality(ScreenshotQuality::small); }

    void wireIndicator()
    {
        // The first callback stands for showing the symbol, the second for restoring the icon. The
        // second writes down how many captures had been requested when it ran, which lets a test
        // prove that it came after them.
        recordingIndicator.wire(
            [this] {
                events.append(QStringLiteral("symbol"));
                return true;
            },
            [this] { events.append(QStringLiteral("restore after %1 captures").arg(screenCapture.requests.size())); });
    }

    QStringList events;
};

QImage solidImage(const QColor& colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST_F(CaptureTest, WindowCaptureUsesTheQualitysOptions)
{
    // The options depend on the kind of capture as well as the quality: large gives 9 for a window
    // here, but 8 for the screen in the next test.
    for (const auto& [quality, options] :
         {std::pair{ScreenshotQuality::small, 17}, std::pair{ScreenshotQuality::medium, 1},
          std::pair{ScreenshotQuality::large, 9}}) {
        setCurrentScreenshotQuality(quality);
        const auto image = manager.captureActiveWindow();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), QSize(300, 250));
        EXPECT_EQ(screenCapture.requests.last().windowNumber, 5);
        EXPECT_EQ(screenCapture.requests.last().imageOptions, options);
    }
}

TEST_F(CaptureTest, ScreenCaptureTakesTheMainScreenWithTheRecordingSymbolShownMeanwhile)
{
    wireIndicator();
    setCurrentScreenshotQuality(ScreenshotQuality::large);

    // The argument chooses the source: false takes the main screen, true the active window, as the
    // image sizes in these tests show.
    const auto image = QCoro::waitFor(manager.captureScreenshot(false));

    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(1920, 1080));
    EXPECT_EQ(screenCapture.requests.last().imageOptions, 8);
    EXPECT_EQ(events, QStringList({QStringLiteral("symbol")})) << "the caller gets the image at once";
    // The restore has not run when the image arrives. It needs the event loop, which waitUntil
    // keeps running.
    ASSERT_TRUE(BackendTestBed::waitUntil([this] { return events.size() == 2; }));
    EXPECT_EQ(events.last(), QStringLiteral("restore after 1 captures"));
}

TEST_F(CaptureTest, TheSymbolStaysUntilAMomentAfterTheLastOfCapturesInARow)
{
    wireIndicator();
    ASSERT_TRUE(QCoro::waitFor(manager.captureScreenshot(true)));
    ASSERT_TRUE(QCoro::waitFor(manager.captureScreenshot(true)));

    ASSERT_TRUE(BackendTestBed::waitUntil([this] { return events.size() == 3; }));
    // Each capture shows the symbol, but there is one restore for both. A restore between them
    // would have read "after 1 captures" and taken the symbol away too early.
    EXPECT_EQ(events, QStringList({QStringLiteral("symbol"), QStringLiteral("symbol"),
                                   QStringLiteral("restore after 2 captures")}));
}

// The tray is in the screen's image, never in a window's: only the screen capture waits until the
// symbol has been drawn.
TEST_F(CaptureTest, OnlyTheScreenCaptureWaitsForTheRecordingSymbol)
{
    wireIndicator();
    auto window = manager.captureScreenshot(true);
    // The task runs as soon as it is called, so being ready without any event handled means that
    // it never had to wait.
    EXPECT_TRUE(window.isReady()) << "the window's image comes without a wait";
    auto screen = manager.captureScreenshot(false);
    EXPECT_FALSE(screen.isReady());
    EXPECT_TRUE(QCoro::waitFor(std::move(screen)));
    ASSERT_TRUE(BackendTestBed::waitUntil([this] { return events.size() == 3; }));
    EXPECT_EQ(events.last(), QStringLiteral("restore after 2 captures"));
}

TEST_F(CaptureTest, CaptureWithoutAStatusButtonStillCaptures)
{
    // wireIndicator() is not called here, so there is no symbol to show, and that must not prevent
    // the capture.
    const auto image = QCoro::waitFor(manager.captureScreenshot(true));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(300, 250));

    windowSystem.screen.reset();
    EXPECT_FALSE(QCoro::waitFor(manager.captureScreenshot(false))) << "no main screen, no image";
}

TEST_F(CaptureTest, CaptureFailuresAreLogged)
{
    screenCapture.fail = true;
    EXPECT_FALSE(manager.captureActiveWindow());
    EXPECT_TRUE(logged(QStringLiteral("  ❌ CGWindowListCreateImage returned nil")));

    // The three failures are staged from the last step back to the first. The image request is
    // still set to fail, but the log now names the window lookup, which shows that the lookup
    // comes before it.
    windowSystem.windows->first().layer = 3;
    EXPECT_FALSE(manager.captureActiveWindow());
    EXPECT_TRUE(logged(QStringLiteral("  ❌ Failed to get front window info")));
    EXPECT_TRUE(logged(QStringLiteral("  Bundle ID: org.example.Editor")));
    EXPECT_TRUE(logged(QStringLiteral("Failed to capture window for Editor")));

    windowSystem.frontmost.reset();
    EXPECT_FALSE(manager.captureActiveWindow());
    EXPECT_TRUE(logged(QStringLiteral("❌ No active application found")));
}

TEST_F(CaptureTest, SavesAPrivatePngAtEveryQuality)
{
    const QString path = QuorbellePaths::screenshots() + QStringLiteral("/session_screenshot_2026.png");
    for (ScreenshotQuality quality : {ScreenshotQuality::small, ScreenshotQuality::medium, ScreenshotQuality::large}) {
        setCurrentScreenshotQuality(quality);
        // All rounds save to the same path, so saving also has to succeed over an existing file,
        // unlike CaptureFileWriter, which picks a new name.
        ASSERT_TRUE(manager.saveScreenshot(solidImage(Qt::darkCyan), path));
        const QImage saved(path);
        EXPECT_EQ(saved.size(), QSize(64, 48));
        // PNG is lossless, so the exact colour must come back at every quality.
        EXPECT_EQ(saved.pixelColor(10, 10), QColor(Qt::darkCyan));
        EXPECT_EQ(unixMode(path), 0600);
        EXPECT_TRUE(logged(QStringLiteral("Quality Setting: ") + ScreenshotQualities::rawValue(quality)));
    }
    EXPECT_TRUE(logged(QStringLiteral("Image dimensions: 64 x 48")));
}

TEST_F(CaptureTest, SaveReportsFailureAndLeavesNoFile)
{
    const QString path = QuorbellePaths::root() + QStringLiteral("/missing/shot.png");
    EXPECT_FALSE(manager.saveScreenshot(solidImage(Qt::red), path));
    EXPECT_FALSE(QFile::exists(path));
    const QStringList messages = logMessages();
    // Only the start of the message is compared, because the reason after the colon comes from the
    // failed operation.
    EXPECT_TRUE(std::any_of(messages.cbegin(), messages.cend(), [&](const QString& message) {
        return message.startsWith(QStringLiteral("Failed to save screenshot to ") + path + QStringLiteral(": "));
    }));

    EXPECT_FALSE(manager.saveScreenshot(QImage(), QuorbellePaths::screenshots() + QStringLiteral("/null.png")));
    EXPECT_TRUE(logged(QStringLiteral("Failed to create PNG representation for screenshot")));

    const QString fullDisk = QuorbellePaths::screenshots() + QStringLiteral("/full.png");
    // Starts as true so that the expectation below can hold only if the save itself reported
    // failure.
    bool saved = true;
    // No PNG fits into so small a file, so the write breaks off after the file could already
    // exist, and the partial file must not remain.
    whileFilesAreLimitedTo(16, [&] { saved = manager.saveScreenshot(solidImage(Qt::red), fullDisk); });
    EXPECT_FALSE(saved);
    EXPECT_FALSE(QFile::exists(fullDisk));
}

TEST_F(CaptureTest, TextThumbnailDrawsOnlyWholeLinesInsideItsFrame)
{
    const QImage empty = manager.createTextThumbnail(QString());
    ASSERT_EQ(empty.size(), QSize(400, 200));
    // The corner of the empty thumbnail serves as the reference colour, both for the empty image
    // and for the filled one below.
    const QColor background = empty.pixelColor(0, 0);
    int differing = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 400; ++x) {
            differing += empty.pixelColor(x, y) != background;
        }
    }
    EXPECT_EQ(differing, 0);

    // The 27 characters repeated 40 times make 1080, which gives the drawing enough text to press
    // against the frame.
    const QImage full = manager.createTextThumbnail(QStringLiteral("lorem ipsum dolor sit amet ").repeated(40));
    int inside = 0;
    int outside = 0;
    // Covers x from 20 to 379 and y from 40 to 179, which leaves a margin of 20 pixels at the
    // left, right and bottom and 40 at the top.
    const QRect frame(20, 40, 360, 140);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 400; ++x) {
            if (full.pixelColor(x, y) != background) {
                (frame.contains(x, y) ? inside : outside)++;
            }
        }
    }
    // Guards the check below: a thumbnail with nothing drawn on it would have no pixels outside
    // the frame either.
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(outside, 0);
    // The log shows the first 50 characters of the text followed by dots, not the whole selection.
    EXPECT_TRUE(logged(
        QStringLiteral("Creating text thumbnail for text: lorem ipsum dolor sit amet lorem ipsum dolor sit a...")));
}
