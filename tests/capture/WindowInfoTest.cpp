/*
 * Checks how a window is chosen for a capture and what is recorded about it. The filter is tested
 * directly, by spoiling one property at a time of a window that passes. The recording is tested
 * through getActiveWindowInfo, with a fake window system supplying the front application and the
 * window list. A last test reads the permissions of the capture folders.
 */
#include "CaptureFixture.h"

#include "UnixMode.h"

#include "core/QuorbellePaths.h"

namespace {

using WindowInfoTest = CaptureFixture;

// The baseline for the filter table. Its 101 by 201 bounds are one pixel over the largest rejected
// width and height, so a single change is enough to make it fail.
WindowDescription passingWindow(qint64 pid)
{
    WindowDescription window;
    window.number = 7;
    window.ownerProcessIdentifier = pid;
    window.isOnscreen = true;
    window.alpha = 1.0;
    window.layer = 0;
    window.bounds = QRect(0, 0, 101, 201);
    return window;
}

} // namespace

// Both size limits are exclusive: 100 by 201 and 101 by 200 are refused, while 101 by 201 passes.
// A property that is absent counts as a failure, not as a default, and an alpha of 0.01 is enough
// to be visible.
TEST(WindowFilter, PassesOnlyTheApplicationsOrdinaryVisibleLargeEnoughWindows)
{
    RunningApplication app;
    app.processIdentifier = 42;
    struct Case {
        const char* name;
        // Alters the passing window in place; the first row changes nothing and so proves the
        // baseline.
        std::function<void(WindowDescription&)> change;
        bool passes;
    };
    const Case cases[] = {
        {"101 by 201", [](WindowDescription&) {}, true},
        {"exactly 100 wide", [](WindowDescription& w) { w.bounds = QRect(0, 0, 100, 201); }, false},
        {"exactly 200 high", [](WindowDescription& w) { w.bounds = QRect(0, 0, 101, 200); }, false},
        {"no bounds", [](WindowDescription& w) { w.bounds.reset(); }, false},
        {"another process", [](WindowDescription& w) { w.ownerProcessIdentifier = 43; }, false},
        {"no owner", [](WindowDescription& w) { w.ownerProcessIdentifier.reset(); }, false},
        {"off screen", [](WindowDescription& w) { w.isOnscreen = false; }, false},
        {"on-screen flag unknown", [](WindowDescription& w) { w.isOnscreen.reset(); }, false},
        {"transparent", [](WindowDescription& w) { w.alpha = 0.0; }, false},
        {"alpha unknown", [](WindowDescription& w) { w.alpha.reset(); }, false},
        {"floating layer", [](WindowDescription& w) { w.layer = 3; }, false},
        {"layer unknown", [](WindowDescription& w) { w.layer.reset(); }, false},
        {"faint but visible", [](WindowDescription& w) { w.alpha = 0.01; }, true},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so one row's change cannot cause the next row's refusal.
        WindowDescription window = passingWindow(42);
        c.change(window);
        EXPECT_EQ(ScreenshotManager::isCapturableWindow(window, app), c.passes) << c.name;
    }
}

TEST_F(WindowInfoTest, RecordsTheFrontMostPassingWindowOfTheApplication)
{
    const RunningApplication other = application(7, QStringLiteral("Other"), QStringLiteral("org.example.Other"));
    windowSystem.frontmost = editor;
    // The order of the list is front to back. Window 1 belongs to another application and window 2
    // is too small at 90 by 90, so window 3 is the first that passes. Window 4 passes too and is
    // larger, which shows that order decides and not size.
    windowSystem.windows = QList<WindowDescription>{
        FakeWindowSystem::normalWindow(other, 1, QRect(0, 0, 800, 600), QStringLiteral("Other window")),
        FakeWindowSystem::normalWindow(editor, 2, QRect(5, 5, 90, 90), QStringLiteral("Palette")),
        FakeWindowSystem::normalWindow(editor, 3, QRect(10, 20, 640, 480), QStringLiteral("Front")),
        FakeWindowSystem::normalWindow(editor, 4, QRect(0, 0, 800, 600), QStringLiteral("Behind")),
    };

    const WindowInfo info = QCoro::waitFor(manager.getActiveWindowInfo());

    EXPECT_EQ(info.value(QStringLiteral("appName")).toString(), QStringLiteral("Editor"));
    EXPECT_EQ(info.value(QStringLiteral("bundleIdentifier")).toString(), QStringLiteral("org.example.Editor"));
    EXPECT_EQ(info.value(QStringLiteral("windowTitle")).toString(), QStringLiteral("Front"));
    EXPECT_EQ(info.value(QStringLiteral("windowOwner")).toString(), QStringLiteral("Editor"));
    // The bounds are stored as a map with these capitalised keys, not as a QRect.
    const QVariantMap expectedBounds{{QStringLiteral("X"), 10},
                                     {QStringLiteral("Y"), 20},
                                     {QStringLiteral("Width"), 640},
                                     {QStringLiteral("Height"), 480}};
    EXPECT_EQ(info.value(QStringLiteral("windowBounds")).toMap(), expectedBounds);
    EXPECT_FALSE(info.contains(QStringLiteral("accessibilityData"))) << "the fake application has no tree";
    EXPECT_TRUE(logMessages().last().startsWith(QStringLiteral("Selected window: {")));
}

// Unknown values leave no key behind, not even an empty one: an application with only a process
// identifier and no window list gives an empty map, and so does having no front application.
TEST_F(WindowInfoTest, KeepsOnlyWhatIsKnown)
{
    RunningApplication nameless;
    nameless.processIdentifier = 42;
    windowSystem.frontmost = nameless;
    windowSystem.windows.reset();

    EXPECT_TRUE(QCoro::waitFor(manager.getActiveWindowInfo()).isEmpty());

    windowSystem.frontmost.reset();
    EXPECT_TRUE(QCoro::waitFor(manager.getActiveWindowInfo()).isEmpty());
}

// The body creates no folder, so they have to exist by the time the fixture is ready. Mode 0700
// gives the owner full access and nobody else any.
TEST_F(WindowInfoTest, MakesPrivateCaptureFolders)
{
    EXPECT_EQ(unixMode(QuorbellePaths::root()), 0700);
    EXPECT_EQ(unixMode(QuorbellePaths::screenshots()), 0700);
    EXPECT_EQ(unixMode(QuorbellePaths::metadata()), 0700);
}
