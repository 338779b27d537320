#include "CaptureServiceBed.h"
#include "ContextTarget.h"
#include "TestEnvironment.h"
#include "TypingTarget.h"

#include <gtest/gtest.h>

namespace {

// The capture service over this desktop's own ports.
class WindowInfoDesktopTest : public ::testing::Test {
protected:
    Logger logger{TestEnvironment::home() + QStringLiteral("/logs"), QDate(2026, 1, 2), QLocale::c()};
    RecordingIndicator recordingIndicator;
    CaptureServiceBed capture{CaptureServiceBed::desktopPorts(), logger, recordingIndicator};
    ScreenshotManager& manager = capture.manager;

    // The record once the target's tree is published (a moment after its window appears).
    WindowInfo infoWithAccessibility()
    {
        WindowInfo info;
        waitUntil([&] {
            info = manager.getActiveWindowInfo();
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
    logger.setVerbose(true);
    ContextTarget target({QStringLiteral("--focus"), QStringLiteral("password")});
    ASSERT_TRUE(target.start());

    const WindowInfo info = infoWithAccessibility();

    ASSERT_TRUE(info.contains(QStringLiteral("accessibilityData")));
    EXPECT_FALSE(info.value(QStringLiteral("accessibilityData")).toMap().contains(QStringLiteral("current_text_area")));
    logger.flush();
    QFile log(logger.logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray lines = log.readAll();
    EXPECT_TRUE(lines.contains("Accessibility tree traversal completed for app: context-target"));
    EXPECT_FALSE(lines.contains("secret-123"));
}
