#pragma once

#include "X11Connection.h"

#include <QByteArray>
#include <functional>
#include <memory>

class QSocketNotifier;

// Follows the window manager's active window: `changed` runs on the main thread each time the
// root window's _NET_ACTIVE_WINDOW is set, as the server reports it on a connection of its own.
class X11ActivationWatch {
public:
    X11ActivationWatch(const QByteArray& displayName, std::function<void()> changed);
    ~X11ActivationWatch();

    // Whether the server reports the changes (false without a display).
    bool isWatching() const;

private:
    void readEvents();

    std::unique_ptr<X11Connection> m_x11;
    std::function<void()> m_changed;
    xcb_atom_t m_activeWindow = XCB_ATOM_NONE;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
