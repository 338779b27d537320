#include "ContextTarget.h"
#include "TestEnvironment.h"
#include "TypingTarget.h"

#include "platform/x11/X11WindowSystem.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

std::optional<WindowDescription> firstWindowOf(X11WindowSystem& windows, qint64 pid)
{
    for (const WindowDescription& window : windows.onScreenWindows().value_or(QList<WindowDescription>())) {
        if (window.ownerProcessIdentifier == pid) {
            return window;
        }
    }
    return std::nullopt;
}

} // namespace

TEST(X11WindowSystem, DescribesTheFrontApplicationAndItsWindow)
{
    ContextTarget target({QStringLiteral("--colour"), QStringLiteral("green"), QStringLiteral("--caption"),
                          QStringLiteral("Front target ✓"), QStringLiteral("--rect"),
                          QStringLiteral("150,160,420,310")});
    ASSERT_TRUE(target.start());
    X11WindowSystem windows(X11Connection::shared());

    const std::optional<RunningApplication> front = windows.frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->processIdentifier, target.processIdentifier());
    // Without a desktop entry the window class stands for the application.
    EXPECT_EQ(front->bundleIdentifier, QStringLiteral("context-target"));
    EXPECT_EQ(front->localizedName, QStringLiteral("context-target"));
    EXPECT_TRUE(front->isActive);
    EXPECT_FALSE(front->isTerminated);

    const std::optional<WindowDescription> window = firstWindowOf(windows, target.processIdentifier());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->name, QStringLiteral("Front target ✓"));
    EXPECT_EQ(window->bounds, target.contentArea());
    EXPECT_EQ(window->layer, 0);
    EXPECT_EQ(window->alpha, 1.0);
    EXPECT_EQ(window->isOnscreen, true);
    EXPECT_EQ(window->ownerName, QStringLiteral("context-target"));

    // The front-most ordinary window is the one that has the focus (a tray or panel stacks above).
    const auto all = windows.onScreenWindows();
    ASSERT_TRUE(all);
    const auto ordinary =
        std::find_if(all->begin(), all->end(), [](const WindowDescription& each) { return each.layer == 0; });
    ASSERT_NE(ordinary, all->end());
    EXPECT_EQ(ordinary->ownerProcessIdentifier, target.processIdentifier());
}

TEST(X11WindowSystem, NamesTheApplicationAfterItsDesktopEntry)
{
    const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(applications));
    QFile entry(applications + QStringLiteral("/org.example.ContextTarget.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Context Target\nExec=context-target\n"
                "StartupWMClass=context-target\n\n[Desktop Action New]\nName=Another name\n");
    entry.close();

    ContextTarget target({QStringLiteral("--colour"), QStringLiteral("green")});
    ASSERT_TRUE(target.start());
    X11WindowSystem windows(X11Connection::shared());

    const std::optional<RunningApplication> front = windows.frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->bundleIdentifier, QStringLiteral("org.example.ContextTarget"));
    EXPECT_EQ(front->localizedName, QStringLiteral("Context Target"));
}

TEST(X11WindowSystem, ListsWindowsFrontToBack)
{
    ContextTarget target({QStringLiteral("--colour"), QStringLiteral("green"), QStringLiteral("--windows"),
                          QStringLiteral("2"), QStringLiteral("--caption"), QStringLiteral("Stacked")});
    ASSERT_TRUE(target.start());
    X11WindowSystem windows(X11Connection::shared());

    QStringList titles;
    for (const WindowDescription& window : windows.onScreenWindows().value_or(QList<WindowDescription>())) {
        if (window.ownerProcessIdentifier == target.processIdentifier()) {
            titles.append(window.name.value_or(QString()));
        }
    }
    EXPECT_EQ(titles, QStringList({QStringLiteral("Stacked 2"), QStringLiteral("Stacked 1")}));
}

TEST(X11WindowSystem, AFramelessWindowIsAnOrdinaryWindow)
{
    // Qt lists a type of its own before the standard one for frameless windows.
    ContextTarget target({QStringLiteral("--colour"), QStringLiteral("green"), QStringLiteral("--frameless")});
    ASSERT_TRUE(target.start());
    X11WindowSystem windows(X11Connection::shared());

    const std::optional<WindowDescription> window = firstWindowOf(windows, target.processIdentifier());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->layer, 0);
    EXPECT_EQ(window->bounds, target.contentArea());
}

TEST(X11WindowSystem, ActivatesAWindowAndTellsWhetherItsProcessStillRuns)
{
    TypingTarget first;
    TypingTarget second;
    ASSERT_TRUE(first.start(TypingTarget::Field::richText, QStringLiteral("First window")));
    ASSERT_TRUE(second.start(TypingTarget::Field::richText, QStringLiteral("Second window")));
    X11WindowSystem windows(X11Connection::shared());
    ASSERT_TRUE(waitUntil([&] { return windows.focusedWindow() && windows.focusedWindow()->id == second.windowId(); }));
    EXPECT_EQ(windows.focusedWindow()->title, QStringLiteral("Second window"));

    const QList<RunningApplication> running = windows.runningApplications();
    const auto found = std::find_if(running.cbegin(), running.cend(), [&](const RunningApplication& application) {
        return application.processIdentifier == first.processIdentifier();
    });
    ASSERT_NE(found, running.cend());
    const RunningApplication application = *found;
    ASSERT_TRUE(application.startTime);
    EXPECT_TRUE(windows.isRunning(application));

    ASSERT_TRUE(windows.activate(application, first.windowId()));
    ASSERT_TRUE(waitUntil([&] { return windows.focusedWindow()->id == first.windowId(); }));
    EXPECT_TRUE(windows.focusedWindow()->application.isSameProcess(application));
    // Without a window, the application's front-most one is asked for.
    EXPECT_TRUE(windows.activate(application, std::nullopt));

    // Another process under the same number is not this one.
    RunningApplication reused = application;
    reused.startTime = *application.startTime + 1;
    EXPECT_FALSE(windows.isRunning(reused));
    // A window of another process is not asked for on its behalf.
    EXPECT_FALSE(windows.activate(application, second.windowId()));

    first.kill();
    EXPECT_FALSE(windows.isRunning(application));
    EXPECT_FALSE(windows.activate(application, first.windowId()));
}
