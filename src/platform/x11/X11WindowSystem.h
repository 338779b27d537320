#pragma once

#include "DesktopEntryIndex.h"
#include "X11ActivationWatch.h"
#include "X11Connection.h"
#include "X11PingRoundTrip.h"
#include "platform/WindowSystem.h"

#include <QMargins>
#include <array>
#include <memory>

class QScreen;

// The window system of an X11 session, read through the window manager's EWMH properties. Without
// a window manager it falls back to the input focus and the root window's stacking order.
class X11WindowSystem : public WindowSystem {
public:
    explicit X11WindowSystem(X11Connection& connection);

    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<QList<WindowDescription>> onScreenWindows() override;
    std::optional<FocusedWindow> focusedWindow() override;
    QList<RunningApplication> runningApplications() override;
    bool isRunning(const RunningApplication& application) override;
    bool activate(const RunningApplication& application, std::optional<quint64> window) override;
    std::optional<quint64> focusedWindowOf(const RunningApplication& application) override;
    std::optional<WindowFrame> windowFrame(quint64 window) override;
    bool setWindowFrame(quint64 window, const WindowFrame& frame) override;
    QIcon applicationIcon(const RunningApplication& application) override;
    std::optional<QRect> mainScreenFrame() override;
    std::optional<QRect> mainScreenVisibleFrame() override;
    bool hasCompositor() override;
    bool hasSystemTray() override;
    bool setShownOnAllDesktops(quint64 windowId) override;
    bool setShownInTaskbar(quint64 windowId, bool shown) override;
    std::optional<QRect> frameOnScreen(quint64 windowId) override;
    QCoro::Task<EventQueueAnswer> waitForEventsHandled(quint64 window, std::chrono::milliseconds limit) override;

    // The client window that has the keyboard focus: the one it sits in, else the window
    // manager's active window.
    xcb_window_t activeClientWindow();
    // The application a client window belongs to.
    RunningApplication applicationOf(xcb_window_t window);

protected:
    bool watchActivations() override;
    void unwatchActivations() override;

private:
    // The properties applicationOf(), a window's name and describe() read, for a prefetch.
    QList<xcb_atom_t> applicationProperties();
    QList<xcb_atom_t> nameProperties();
    QList<xcb_atom_t> descriptionProperties();
    QList<xcb_window_t> clientWindowsBackToFront();
    std::optional<WindowDescription> describe(xcb_window_t window, std::optional<quint32> currentDesktop);
    int layerOf(xcb_window_t window, const QList<quint32>& states);
    xcb_window_t topLevelOf(xcb_window_t window);
    xcb_window_t clientHolding(xcb_window_t window, xcb_window_t announced);
    // The application's front-most client window; none when it has no window.
    xcb_window_t frontWindowOf(const RunningApplication& application);
    bool isClientWindow(xcb_window_t window);
    QScreen* focusedScreen();
    bool hasWindowManager();
    // How far the visible frame reaches beyond the client window on each side (left, top, right,
    // bottom): the window manager's decorations less a self-decorated window's shadow margins.
    QMargins frameMargins(xcb_window_t window);
    bool isMaximizedHorizontally(xcb_window_t window);
    void setMaximizedHorizontally(xcb_window_t window, bool maximized);
    void leaveHorizontalMaximisation(xcb_window_t window);
    // Asks the window manager to change a property of a window (EWMH client message to the root).
    void sendToWindowManager(xcb_window_t window, const char* message, const std::array<quint32, 5>& data);

    X11Connection& m_x11;
    DesktopEntryIndex m_desktopEntries;
    std::unique_ptr<X11ActivationWatch> m_activationWatch;
    std::unique_ptr<X11PingRoundTrip> m_ping;
};
