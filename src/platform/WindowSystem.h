#pragma once

#include "RunningApplication.h"
#include "WindowDescription.h"

#include <QList>
#include <QRect>
#include <QtGlobal>
#include <optional>

// The desktop's applications and windows: which application is in front and which windows are on
// screen, front to back.
class WindowSystem {
public:
    // The production window system of this desktop session.
    static WindowSystem& shared();

    virtual ~WindowSystem() = default;

    // The application whose window has the keyboard focus; absent when none can be told.
    virtual std::optional<RunningApplication> frontmostApplication() = 0;

    // Every window on screen, the front-most first; absent when the list cannot be read.
    virtual std::optional<QList<WindowDescription>> onScreenWindows() = 0;

    // The rectangle of the screen that holds the focused window, in global coordinates; absent
    // when there is no screen.
    virtual std::optional<QRect> mainScreenFrame() = 0;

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
