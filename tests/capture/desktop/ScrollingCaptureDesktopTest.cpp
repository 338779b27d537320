#include "CaptureServiceBed.h"
#include "ContextTarget.h"
#include "QtPrinters.h"
#include "ScrollPattern.h"
#include "TestEnvironment.h"
#include "TypingTarget.h"
#include "X11TestPointer.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The scrolling capture over this desktop's own ports, with the scroll target in front, clear of
// the thumbnails' column and with room below for the buttons.
class ScrollingCaptureDesktopTest : public ::testing::Test {
protected:
    Logger logger{TestEnvironment::home() + QStringLiteral("/logs"), QDate(2026, 1, 2), QLocale::c()};
    RecordingIndicator recordingIndicator;
    CaptureServiceBed capture{CaptureServiceBed::desktopPorts(), logger, recordingIndicator};
    ScreenshotManager& manager = capture.manager;
    ContextTarget target{
        {QStringLiteral("--scroll-pattern"), QStringLiteral("--rect"), QStringLiteral("300,100,500,400")}};
    X11TestPointer pointer;

    // Opens the overlay on the target and waits until it and its buttons are on screen.
    QCoro::Task<std::optional<QImage>> openOverlay()
    {
        QCoro::Task<std::optional<QImage>> capture = manager.captureScrollingScreenshot();
        if (manager.activeOverlayWindow) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(manager.activeOverlayWindow.data()));
            EXPECT_TRUE(QTest::qWaitForWindowExposed(manager.activeOverlayWindow->buttonWindow()));
        }
        return capture;
    }

    void press(QPushButton* button) { pointer.click(button->mapToGlobal(button->rect().center())); }

    // Whether any window of this process is mapped on the screen.
    static bool ourWindowIsOnScreen()
    {
        const auto windows = WindowSystem::shared().onScreenWindows();
        if (!windows) {
            return true;
        }
        return std::any_of(windows->begin(), windows->end(), [](const WindowDescription& window) {
            return window.ownerProcessIdentifier == QCoreApplication::applicationPid();
        });
    }
};

} // namespace

TEST_F(ScrollingCaptureDesktopTest, CapturesWhatTheUserScrollsThroughIntoOneTallImage)
{
    ASSERT_TRUE(target.start());
    const QRect area = target.contentArea();
    QCoro::Task<std::optional<QImage>> capture = openOverlay();
    ASSERT_TRUE(manager.activeOverlayWindow);
    CaptureOverlayWindow& overlay = *manager.activeOverlayWindow;
    EXPECT_EQ(overlay.targetFrame(), area);
    // The target keeps the focus: it is the one the user scrolls.
    const std::optional<RunningApplication> front = WindowSystem::shared().frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->processIdentifier, target.processIdentifier());

    QList<int> offsets{0};
    press(overlay.startButton());
    ASSERT_TRUE(waitUntil([&] { return manager.screenshots.size() == 1; }));
    for (int round = 1; round <= 2; ++round) {
        const std::optional<int> offset = target.scroll(pointer, 3);
        ASSERT_TRUE(offset) << "the wheel did not reach the target";
        offsets.append(*offset);
        press(overlay.startButton());
        ASSERT_TRUE(waitUntil([&] { return manager.screenshots.size() == round + 1; }));
    }
    EXPECT_EQ(offsets, QList<int>({0, 111, 222}));
    press(overlay.stopButton());
    const std::optional<QImage> image = QCoro::waitFor(std::move(capture));

    ASSERT_TRUE(image);
    EXPECT_EQ(ScrollPattern::firstMismatch(*image, area.size(), offsets), QString());
    EXPECT_TRUE(waitUntil([] { return !ourWindowIsOnScreen(); }));
}

TEST_F(ScrollingCaptureDesktopTest, CloseGivesNoImageAndLeavesNothing)
{
    ASSERT_TRUE(target.start());
    QCoro::Task<std::optional<QImage>> capture = openOverlay();
    ASSERT_TRUE(manager.activeOverlayWindow);
    EXPECT_TRUE(ourWindowIsOnScreen());

    press(manager.activeOverlayWindow->closeButton());

    EXPECT_FALSE(QCoro::waitFor(std::move(capture)));
    EXPECT_FALSE(manager.activeOverlayWindow);
    EXPECT_TRUE(waitUntil([] { return !ourWindowIsOnScreen(); }));
}
