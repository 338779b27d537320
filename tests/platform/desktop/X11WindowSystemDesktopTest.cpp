#include "ContextTarget.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "TypingTarget.h"
#include "UnwrittenPipe.h"
#include "X11TestWindows.h"

#include "platform/x11/X11WindowSystem.h"
#include "platform/x11/XcbReply.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The numbers of a process's windows on screen, front to back.
QList<quint64> windowNumbersOf(qint64 pid)
{
    QList<quint64> numbers;
    for (const WindowDescription& window : X11TestWindows::windowsOf(pid)) {
        numbers.append(quint64(window.number.value_or(0)));
    }
    return numbers;
}

// Starts two rich-text targets, "First window" and "Second window"; true once the second is the
// focused window.
bool startTwoTargets(TypingTarget& first, TypingTarget& second, X11WindowSystem& windows)
{
    return first.start(TypingTarget::Field::richText, QStringLiteral("First window")) &&
           second.start(TypingTarget::Field::richText, QStringLiteral("Second window")) &&
           waitUntil([&] { return windows.focusedWindow() && windows.focusedWindow()->id == second.windowId(); });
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

    const std::optional<WindowDescription> window = X11TestWindows::frontWindowOf(target.processIdentifier());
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

// A window's class is its program's to set: named as a path, it leads the icon lookup nowhere,
// not to a file there (a pipe, which would hold the app for ever).
TEST(X11WindowSystem, AnApplicationNamedAsAPathGetsNoIconFromThere)
{
    UnwrittenPipe pipe;
    ASSERT_TRUE(QFile::link(pipe.path(), pipe.path() + QStringLiteral(".png")));
    RunningApplication application;
    application.bundleIdentifier = QStringLiteral("../").repeated(16) + pipe.path().mid(1);
    X11WindowSystem windows(X11Connection::shared());
    QIcon icon;
    EXPECT_TRUE(pipe.endsInTime([&] {
        icon = windows.applicationIcon(application);
        icon.pixmap(16);
    }));
    EXPECT_TRUE(icon.isNull());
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

    const std::optional<WindowDescription> window = X11TestWindows::frontWindowOf(target.processIdentifier());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->layer, 0);
    EXPECT_EQ(window->bounds, target.contentArea());
}

TEST(X11WindowSystem, ActivatesAWindowAndTellsWhetherItsProcessStillRuns)
{
    TypingTarget first;
    TypingTarget second;
    X11WindowSystem windows(X11Connection::shared());
    ASSERT_TRUE(startTwoTargets(first, second, windows));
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

TEST(X11WindowSystem, AnApplicationsFocusedWindowIsItsActiveOneElseItsFrontMost)
{
    ContextTarget target({QStringLiteral("--colour"), QStringLiteral("green"), QStringLiteral("--windows"),
                          QStringLiteral("2"), QStringLiteral("--caption"), QStringLiteral("Docking")});
    ASSERT_TRUE(target.start());
    X11WindowSystem windows(X11Connection::shared());
    const QList<quint64> own = windowNumbersOf(target.processIdentifier());
    ASSERT_EQ(own.size(), 2);
    const RunningApplication application = X11TestWindows::application(target.processIdentifier());

    // The back window active: it is the focused one, though another of its windows is in front.
    ASSERT_TRUE(windows.activate(application, own.at(1)));
    ASSERT_TRUE(waitUntil([&] { return windows.focusedWindow() && windows.focusedWindow()->id == own.at(1); }));
    EXPECT_EQ(windows.focusedWindowOf(application), own.at(1));

    // Another application active: the application's front-most window.
    TypingTarget other;
    ASSERT_TRUE(other.start());
    ASSERT_TRUE(waitUntil([&] { return windows.focusedWindow() && windows.focusedWindow()->id == other.windowId(); }));
    EXPECT_EQ(windows.focusedWindowOf(application), own.at(1));

    RunningApplication gone;
    gone.processIdentifier = 999999;
    EXPECT_FALSE(windows.focusedWindowOf(gone));
}

// A click moves the keyboard focus at once; the window manager announces the new active window
// only later. Keys sent in between go where the focus is, so that is the focused window.
TEST(X11WindowSystem, TheKeyboardFocusDecidesBeforeTheWindowManagerAnnouncesIt)
{
    TypingTarget first;
    TypingTarget second;
    X11WindowSystem windows(X11Connection::shared());
    ASSERT_TRUE(startTwoTargets(first, second, windows));
    X11Connection& x11 = X11Connection::shared();
    xcb_connection_t* c = x11.connection();
    // A window inside the active client, as toolkits that focus a child window of their own have.
    const xcb_window_t inner = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, inner, xcb_window_t(second.windowId()), 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(c, inner);

    struct Case {
        const char* focus;
        xcb_window_t window;
        quint64 focused;
        qint64 process;
    };
    const Case cases[] = {
        {"another client", xcb_window_t(first.windowId()), first.windowId(), first.processIdentifier()},
        {"a window inside the announced client", inner, second.windowId(), second.processIdentifier()},
        {"the pointer's window", XCB_INPUT_FOCUS_POINTER_ROOT, second.windowId(), second.processIdentifier()},
    };
    const xcb_window_t announced = xcb_window_t(second.windowId());
    for (const Case& each : cases) {
        // The window manager is held still while the focus moves away from the window it announces.
        xcb_grab_server(c);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, x11.root(), x11.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32,
                            1, &announced);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, each.window, XCB_CURRENT_TIME);
        XcbReply<xcb_get_input_focus_reply_t> moved(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        const std::optional<FocusedWindow> focused = windows.focusedWindow();
        const std::optional<RunningApplication> front = windows.frontmostApplication();
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, announced, XCB_CURRENT_TIME);
        xcb_ungrab_server(c);
        xcb_flush(c);
        ASSERT_TRUE(moved);
        EXPECT_EQ(moved->focus, each.window) << each.focus;
        ASSERT_TRUE(focused) << each.focus;
        EXPECT_EQ(focused->id, each.focused) << each.focus;
        ASSERT_TRUE(front) << each.focus;
        EXPECT_EQ(front->processIdentifier, each.process) << each.focus;
    }
    xcb_destroy_window(c, inner);
    xcb_flush(c);
}

TEST(X11WindowSystem, AWindowsFrameHoldsItsDecorationsAndLeavesOutItsShadowMargins)
{
    ContextTarget target({QStringLiteral("--colour"), QStringLiteral("green"), QStringLiteral("--rect"),
                          QStringLiteral("200,150,500,300")});
    ASSERT_TRUE(target.start());
    X11WindowSystem windows(X11Connection::shared());
    const quint64 window = windowNumbersOf(target.processIdentifier()).value(0);
    ASSERT_NE(window, 0u);

    const std::optional<WindowFrame> frame = windows.windowFrame(window);
    ASSERT_TRUE(frame);
    const QRect client = target.contentArea();
    X11Connection& x11 = X11Connection::shared();
    const QList<quint32> extents = x11.cardinals(xcb_window_t(window), "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    ASSERT_EQ(extents.size(), 4);
    EXPECT_GT(extents[2], 0u) << "the window manager gives it a title bar";
    EXPECT_EQ(frame->rect, client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3])));
    EXPECT_FALSE(frame->maximizedHorizontally);

    // A window that draws its own decorations says how much of it is shadow.
    const std::array<quint32, 4> shadow = {10, 12, 6, 14};
    xcb_change_property(x11.connection(), XCB_PROP_MODE_REPLACE, xcb_window_t(window), x11.atom("_GTK_FRAME_EXTENTS"),
                        XCB_ATOM_CARDINAL, 32, 4, shadow.data());
    xcb_flush(x11.connection());
    const QRect visible =
        client.adjusted(-int(extents[0]) + 10, -int(extents[2]) + 6, int(extents[1]) - 12, int(extents[3]) - 14);
    EXPECT_TRUE(waitUntil([&] { return windows.windowFrame(window) && windows.windowFrame(window)->rect == visible; }));
    // Its frame is asked for in the same terms.
    const QRect narrower(visible.topLeft(), QSize(visible.width() - 100, visible.height()));
    ASSERT_TRUE(windows.setWindowFrame(window, WindowFrame{narrower, false}));
    EXPECT_TRUE(
        waitUntil([&] { return windows.windowFrame(window) && windows.windowFrame(window)->rect == narrower; }));

    EXPECT_FALSE(windows.windowFrame(x11.root()));
    EXPECT_FALSE(windows.setWindowFrame(x11.root(), WindowFrame{QRect(0, 0, 10, 10), false}));
}

TEST(X11WindowSystem, MovesAndResizesAWindowAlsoOutOfAndBackIntoMaximisation)
{
    ContextTarget target({QStringLiteral("--colour"), QStringLiteral("green"), QStringLiteral("--rect"),
                          QStringLiteral("120,140,900,500")});
    ASSERT_TRUE(target.start());
    X11WindowSystem windows(X11Connection::shared());
    const quint64 window = windowNumbersOf(target.processIdentifier()).value(0);
    ASSERT_NE(window, 0u);
    // The window manager carries out a request in steps, and a frame read between two of them can
    // already look right (our own move before a maximisation) or mix two steps (the new place with
    // the old borders). So the answer is complete once the frame is there with the borders that
    // go with it.
    X11Connection& x11 = X11Connection::shared();
    const auto borders = [&] { return x11.cardinals(xcb_window_t(window), "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL); };
    // A busy window manager takes a new window on a while after it shows.
    ASSERT_TRUE(waitUntil([&] { return !borders().isEmpty(); })) << "the window manager never took the window on";
    const QList<quint32> restoredBorders = borders();
    const auto frameOnceAt = [&](const QRect& rect, const QList<quint32>& withBorders) {
        waitUntil([&] {
            return windows.windowFrame(window) && windows.windowFrame(window)->rect == rect && borders() == withBorders;
        });
        return windows.windowFrame(window).value_or(WindowFrame()).rect;
    };

    const WindowFrame original = windows.windowFrame(window).value();
    const QRect narrowed(original.rect.topLeft(), QSize(600, original.rect.height()));
    ASSERT_TRUE(windows.setWindowFrame(window, WindowFrame{narrowed, false}));
    EXPECT_EQ(frameOnceAt(narrowed, restoredBorders), narrowed);
    const QRect moved(QPoint(300, 200), QSize(700, 400));
    ASSERT_TRUE(windows.setWindowFrame(window, WindowFrame{moved, false}));
    EXPECT_EQ(frameOnceAt(moved, restoredBorders), moved);

    X11TestWindows::maximize(window);
    // The whole free area of the screen, once the window manager has also taken away the borders.
    const WindowFrame maximized{QGuiApplication::primaryScreen()->availableGeometry(), true};
    ASSERT_TRUE(waitUntil([&] { return windows.windowFrame(window) == maximized; }))
        << QDebug::toString(windows.windowFrame(window).value_or(WindowFrame()).rect).toStdString() << " across "
        << windows.windowFrame(window).value_or(WindowFrame()).maximizedHorizontally << " with borders "
        << QDebug::toString(borders()).toStdString();
    const QList<quint32> maximizedBorders = borders();

    // Narrowed, it stays as high as the screen lets it.
    const QRect half(maximized.rect.topLeft(), QSize(maximized.rect.width() / 2, maximized.rect.height()));
    ASSERT_TRUE(windows.setWindowFrame(window, WindowFrame{half, false}));
    EXPECT_EQ(frameOnceAt(half, restoredBorders), half);
    EXPECT_FALSE(windows.windowFrame(window)->maximizedHorizontally);
    const QList<quint32> states = x11.cardinals(xcb_window_t(window), "_NET_WM_STATE", XCB_ATOM_ATOM);
    EXPECT_TRUE(states.contains(x11.atom("_NET_WM_STATE_MAXIMIZED_VERT")));

    ASSERT_TRUE(windows.setWindowFrame(window, maximized));
    EXPECT_EQ(frameOnceAt(maximized.rect, maximizedBorders), maximized.rect);
    EXPECT_TRUE(windows.windowFrame(window)->maximizedHorizontally);
}
