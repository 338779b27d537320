/*
 * Runs the capture service on the real desktop against a separate target application whose window
 * and fields are known, and checks the record it makes of that application. A test starts the
 * target, waits until the record carries accessibility data, and then compares the record, the log
 * file or the time taken. That wait matters because the window appears before its tree can be
 * read, so an earlier record would lack the focused field.
 */
#include "CaptureServiceBed.h"
#include "ContextTarget.h"
#include "TestEnvironment.h"
#include "TypingTarget.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// The capture service over this desktop's own ports.
class WindowInfoDesktopTest : public ::testing::Test {
protected:
    Logger logger{TestEnvironment::home() + QStringLiteral("/logs"), QDate(2026, 1, 2), QLocale::c()};
    RecordingIndicator recordingIndicator;
    // Takes the logger and the indicator declared above, and members are built in declaration
    // order, so it has to stay below both.
    CaptureServiceBed capture{CaptureServiceBed::desktopPorts(), logger, recordingIndicator};
    ScreenshotManager& manager = capture.manager;

    // The record once the target's tree is published (a moment after its window appears).
    WindowInfo infoWithAccessibility()
    {
        WindowInfo info;
        // The result of the wait is dropped: if time runs out, the last record is returned without
        // accessibilityData, so a test that depends on that key has to check for it.
        waitUntil([&] {
            info = QCoro::waitFor(manager.getActiveWindowInfo());
            return info.contains(QStringLiteral("accessibilityData"));
        });
        return info;
    }
};

} // namespace

TEST_F(WindowInfoDesktopTest, RecordsTheFrontWindowAndItsFocusedField)
{
    ContextTarget target({QStringLiteral("--caption"), QStringLiteral("Report draft"), QStringLiteral("--rect"),
                          QStringLiteral("120,130,500,400")});
    ASSERT_TRUE(target.start());

    const WindowInfo info = infoWithAccessibility();

    EXPECT_EQ(info.value(QStringLiteral("bundleIdentifier")), QStringLiteral("context-target"));
    EXPECT_EQ(info.value(QStringLiteral("appName")), QStringLiteral("context-target"));
    EXPECT_EQ(info.value(QStringLiteral("windowTitle")), QStringLiteral("Report draft"));
    EXPECT_EQ(info.value(QStringLiteral("windowOwner")), QStringLiteral("context-target"));
    // The expected bounds come from the target itself and not from the --rect argument, so the
    // check holds even where the window manager placed the window differently.
    const QRect area = target.contentArea();
    const QVariantMap bounds{{QStringLiteral("X"), area.x()},
                             {QStringLiteral("Y"), area.y()},
                             {QStringLiteral("Width"), area.width()},
                             {QStringLiteral("Height"), area.height()}};
    EXPECT_EQ(info.value(QStringLiteral("windowBounds")).toMap(), bounds);
    const QVariantMap textArea =
        info.value(QStringLiteral("accessibilityData")).toMap().value(QStringLiteral("current_text_area")).toMap();
    EXPECT_EQ(textArea.value(QStringLiteral("role")), QStringLiteral("AXTextField"));
    EXPECT_EQ(textArea.value(QStringLiteral("value")), QStringLiteral("hello field"));
    EXPECT_EQ(textArea.value(QStringLiteral("title")), QStringLiteral("Query"));
}

TEST_F(WindowInfoDesktopTest, APasswordFieldIsNeitherRecordedNorLogged)
{
    // The password has to stay out of the log even with verbose logging on.
    logger.setVerbose(true);
    ContextTarget target({QStringLiteral("--focus"), QStringLiteral("password")});
    ASSERT_TRUE(target.start());

    const WindowInfo info = infoWithAccessibility();

    // Without this the next check would prove nothing: a missing accessibilityData reads as an
    // empty map, which has no current_text_area either.
    ASSERT_TRUE(info.contains(QStringLiteral("accessibilityData")));
    EXPECT_FALSE(info.value(QStringLiteral("accessibilityData")).toMap().contains(QStringLiteral("current_text_area")));
    // Lines still held back by the logger would be missing from the file read below.
    logger.flush();
    QFile log(logger.logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray lines = log.readAll();
    // Shows that the tree was walked and that its lines reached this file; only then does the
    // absence of the password mean anything.
    EXPECT_TRUE(lines.contains("Accessibility tree traversal completed for app: context-target"));
    EXPECT_FALSE(lines.contains("secret-123"));
}

// However long the application takes (thousands of elements whose toolkit offers no index of them,
// or no answer at all while it is busy), the read takes no longer than its bound and the main
// thread goes on meanwhile.
TEST_F(WindowInfoDesktopTest, TheFrontApplicationIsReadWithinTheBoundAwayFromTheMainThread)
{
    struct Case {
        const char* name;
        QStringList arguments;
        bool stalled;
    };
    const Case cases[] = {
        {"thousands of elements", {QStringLiteral("--crowd"), QStringLiteral("6000")}, false},
        {"busy", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContextTarget target(c.arguments);
        ASSERT_TRUE(target.start());
        // Lets the target publish its tree before it is made busy, so the timed read below
        // measures a slow application and not one that is still starting.
        infoWithAccessibility();
        if (c.stalled) {
            ::kill(pid_t(target.processIdentifier()), SIGUSR1);
            // kill returns without waiting for the target to act on the signal, so it gets a
            // moment to become busy.
            QTest::qWait(100);
        }

        QElapsedTimer sinceTick;
        qint64 longestGapMs = 0;
        QTimer tick;
        // waitFor runs the event loop, so this timer ticks about every 10 ms as long as the main
        // thread is free. A read that blocked the thread for 400 ms would show up as a gap of
        // about 400 and break the limit of 250.
        QObject::connect(&tick, &QTimer::timeout, [&] { longestGapMs = std::max(longestGapMs, sinceTick.restart()); });
        tick.start(10);
        sinceTick.start();
        QElapsedTimer read;
        read.start();
        const WindowInfo info = QCoro::waitFor(manager.getActiveWindowInfo());
        const qint64 readMs = read.elapsed();
        // Counts the gap still open at the end: a block lasting until the read returned would have
        // let no tick record it.
        longestGapMs = std::max(longestGapMs, sinceTick.elapsed());
        tick.stop();

        EXPECT_EQ(info.value(QStringLiteral("appName")), QStringLiteral("context-target")) << "what was read by then";
        // Half a second, and what a loaded machine adds to it.
        EXPECT_LT(readMs, 1500);
        EXPECT_LT(longestGapMs, 250) << "the main thread waited for the read";
    }
}
