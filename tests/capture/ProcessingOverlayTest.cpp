/*
 * Checks the parts of the processing overlay and of the copy report that can be computed without
 * showing a window. The first two tests pass screens, pointer and sizes as plain values and
 * compare the resulting thumbnail width and panel position. The last one turns a filled and a
 * nearly empty event into JSON and checks which keys appear.
 */
#include "QtPrinters.h"

#include "capture/EnrichedCopyEvent.h"
#include "capture/ScreenshotProcessingOverlay.h"

#include <gtest/gtest.h>

TEST(ProcessingOverlayTest, ThumbnailWidthFollowsTheCapturesShareOfTheScreen)
{
    // The width is 160 times the capture's share of the screen, kept between 80 and 160. A capture
    // 1080 wide gives 160 * 1080 / 1440 = 120, one of 400 would give 44 and is raised to 80, and
    // one of 2880 is held at 160. Text takes 160 whatever its width.
    const QRect screen1440(0, 0, 1440, 900);
    const struct {
        bool isText;
        int imageWidth;
        std::optional<QRect> screen;
        int expected;
    } cases[] = {
        {true, 4000, screen1440, 160},  {false, 400, screen1440, 80},    {false, 2880, screen1440, 160},
        {false, 1080, screen1440, 120}, {false, 1280, std::nullopt, 80}, {false, 1920, std::nullopt, 120},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(ScreenshotProcessingOverlay::thumbnailWidth(testCase.isText, testCase.imageWidth, testCase.screen),
                  testCase.expected)
            << testCase.imageWidth;
    }
}

TEST(ProcessingOverlayTest, PanelSitsAtTheBottomRightOfTheScreenUnderThePointer)
{
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 200, 1280, 1024);
    const QSize panel(120, 100);
    // The pointer is on the right screen although the left one is passed as the main screen, so
    // the pointer must win. The panel keeps 20 pixels from both edges, which puts it at 3060,
    // 1104.
    EXPECT_EQ(ScreenshotProcessingOverlay::panelOrigin(QPoint(2000, 500), {left, right}, left, panel),
              QPoint(1920 + 1280 - 20 - 120, 200 + 1024 - 20 - 100));
    EXPECT_EQ(ScreenshotProcessingOverlay::panelOrigin(QPoint(5, 5), {left, right}, right, panel),
              QPoint(1920 - 20 - 120, 1080 - 20 - 100));
    EXPECT_EQ(ScreenshotProcessingOverlay::panelOrigin(QPoint(-50, -50), {left, right}, right, panel),
              QPoint(1920 + 1280 - 20 - 120, 200 + 1024 - 20 - 100))
        << "no screen under the pointer: the main screen";
    // With neither a screen under the pointer nor a main screen there is nothing to measure from,
    // and the origin is the fallback.
    EXPECT_EQ(ScreenshotProcessingOverlay::panelOrigin(QPoint(5, 5), {}, std::nullopt, panel), QPoint(0, 0));
}

TEST(EnrichedCopyEventTest, PropertiesSayWhatTheCopyDid)
{
    const WindowInfo window{{QStringLiteral("appName"), QStringLiteral("Editor")}};
    EnrichedCopyEvent text{1.25,
                           QStringLiteral("2026-12-14T11:32:28Z"),
                           QStringLiteral("magic_copy_text_only"),
                           QStringLiteral("words"),
                           window,
                           QStringLiteral("/home/u/s-1_text.txt"),
                           QStringLiteral("req-1")};
    // QJsonObject compares by key, so the order here does not matter, but an extra or missing key
    // fails the test.
    EXPECT_EQ(text.properties(), QJsonObject({{"performance", QJsonObject{{"total_duration_seconds", 1.25}}},
                                              {"timestamp", "2026-12-14T11:32:28Z"},
                                              {"type", "magic_copy_text_only"},
                                              {"selected_text", "words"},
                                              {"window_info", QJsonObject{{"appName", "Editor"}}},
                                              {"local_path", "/home/u/s-1_text.txt"},
                                              {"request_id", "req-1"}}));

    const EnrichedCopyEvent failedImage{
        0.5, QStringLiteral("t"), QStringLiteral("magic_copy"), std::nullopt, {}, std::nullopt, std::nullopt};
    const QJsonObject properties = failedImage.properties();
    // A missing path is reported with a fixed word, while a missing identifier or selection leaves
    // its key out altogether. contains() is used for those because it would also catch a key
    // holding null.
    EXPECT_EQ(properties.value(QStringLiteral("local_path")).toString(), QStringLiteral("save_failed"));
    EXPECT_FALSE(properties.contains(QStringLiteral("request_id")));
    EXPECT_FALSE(properties.contains(QStringLiteral("selected_text")));
}
