/*
 * Looks up processes and windows on the X server and acts on them through one shared connection.
 * Each lookup filters a freshly fetched list, so its answer is a snapshot that goes stale.
 * maximize only sends a request and returns, so a caller has to wait for the effect.
 */
#include "X11TestWindows.h"

#include "TypingTarget.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowSystem.h"

namespace X11TestWindows {

void maximize(quint64 window)
{
    X11Connection& x11 = X11Connection::shared();
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window);
    event.type = x11.atom("_NET_WM_STATE");
    // 1 adds both states, so a window that is already maximised stays so.
    event.data.data32[0] = 1;
    event.data.data32[1] = x11.atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    event.data.data32[2] = x11.atom("_NET_WM_STATE_MAXIMIZED_VERT");
    event.data.data32[3] = 2;
    // Sent to the root with these two masks, where a window manager listens; event.window says
    // which window is meant.
    xcb_send_event(x11.connection(), false, x11.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // XCB buffers requests; unflushed, this one might not have left when the test starts waiting.
    xcb_flush(x11.connection());
}

RunningApplication application(qint64 processIdentifier)
{
    X11WindowSystem windows(X11Connection::shared());
    for (const RunningApplication& running : windows.runningApplications()) {
        if (running.processIdentifier == processIdentifier) {
            return running;
        }
    }
    return RunningApplication();
}

bool focusIsOn(quint64 window)
{
    return waitUntil([&] {
        const std::optional<FocusedWindow> focused = WindowSystem::shared().focusedWindow();
        return focused && focused->id == window;
    });
}

QList<WindowDescription> windowsOf(qint64 processIdentifier)
{
    X11WindowSystem windows(X11Connection::shared());
    QList<WindowDescription> own;
    // A list that can't be had counts as an empty one, so failure looks like a process without
    // windows.
    for (const WindowDescription& window : windows.onScreenWindows().value_or(QList<WindowDescription>())) {
        if (window.ownerProcessIdentifier == processIdentifier) {
            own.append(window);
        }
    }
    return own;
}

std::optional<WindowDescription> frontWindowOf(qint64 processIdentifier)
{
    const QList<WindowDescription> own = windowsOf(processIdentifier);
    if (own.isEmpty()) {
        return std::nullopt;
    }
    return own.first();
}

} // namespace X11TestWindows
