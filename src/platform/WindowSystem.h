#pragma once

#include "RunningApplication.h"
#include "WindowDescription.h"

#include <QIcon>
#include <QList>
#include <QRect>
#include <QtGlobal>
#include <optional>

// The window that has the keyboard focus, with its application.
struct FocusedWindow {
    quint64 id = 0;
    // The window's title; absent when it has none.
    std::optional<QString> title;
    RunningApplication application;
};

// The desktop's applications and windows: which application is in front and which windows are on
// screen, front to back.
class WindowSystem {
public:
    // The production window system of this desktop session.
    static WindowSystem& shared();

    virtual ~WindowSystem() = default;

    // The application whose window has the keyboard focus; absent when none can be told.
    virtual std::optional<RunningApplication> frontmostApplication() = 0;

    // The window with the keyboard focus; absent when none can be told.
    virtual std::optional<FocusedWindow> focusedWindow() = 0;

    // The applications that have a window, each once, in no particular order.
    virtual QList<RunningApplication> runningApplications() = 0;

    // Whether the process still runs (and is the same process, not a new one with its identifier).
    virtual bool isRunning(const RunningApplication& application) = 0;

    // Asks for the window (or, without one, the application's front-most window) to come to the
    // front and take the keyboard focus. The request is not granted at once: callers wait until
    // focusedWindow() shows it. False when there is no such window to ask for.
    virtual bool activate(const RunningApplication& application, std::optional<quint64> window) = 0;

    // The application's icon; a null icon when it has none.
    virtual QIcon applicationIcon(const RunningApplication& application) = 0;

    // Every window on screen, the front-most first; absent when the list cannot be read.
    virtual std::optional<QList<WindowDescription>> onScreenWindows() = 0;

    // The rectangle of the screen that holds the focused window, in global coordinates; absent
    // when there is no screen.
    virtual std::optional<QRect> mainScreenFrame() = 0;

    // The part of that screen free of panels and docks, in the toolkit's coordinates (those that
    // place our own windows); absent when there is no screen.
    virtual std::optional<QRect> mainScreenVisibleFrame() = 0;

    // Whether a compositor runs, so that our windows can have translucent corners and shadows.
    virtual bool hasCompositor() = 0;

    // Shows one of our own windows (by its native id) on every virtual desktop; false where the
    // desktop does not let a window ask for that.
    virtual bool setShownOnAllDesktops(quint64 windowId) = 0;
    // Gives one of our own windows an entry in the taskbar and the window switcher, or takes it
    // away; false where the desktop does not let a window ask for that.
    virtual bool setShownInTaskbar(quint64 windowId, bool shown) = 0;
    // Where one of our own windows (by its native id) is on screen, in global coordinates, also
    // when another program holds it (a tray that docked it); absent when that cannot be told.
    virtual std::optional<QRect> frameOnScreen(quint64 windowId) = 0;
};
