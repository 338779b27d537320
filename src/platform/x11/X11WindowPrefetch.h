#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRect>
#include <optional>
#include <utility>
#include <xcb/xcb.h>

class X11Connection;

// Asks the X server about a set of windows all at once, so that reading the answers costs one
// round trip, not one per question and window. Describing the windows on screen otherwise waits
// on the server a dozen times for each of them, and each wait is long when the machine is busy.
// While it lives, the connection's reads of these windows take its answers instead of asking
// again; prefetches made inside it are asked first.
class X11WindowPrefetch {
public:
    // A property as read: no type when the window lacks it (or is gone).
    struct Property {
        xcb_atom_t type = XCB_ATOM_NONE;
        QByteArray value;
        // False when the property is longer than what was read of it.
        bool complete = true;
    };
    // A window's map state and its place in root coordinates; absent when the window is gone.
    struct Window {
        std::optional<quint8> mapState;
        std::optional<QRect> rootGeometry;
    };

    X11WindowPrefetch(X11Connection& x11, const QList<xcb_window_t>& windows, const QList<xcb_atom_t>& properties);
    ~X11WindowPrefetch();
    X11WindowPrefetch(const X11WindowPrefetch&) = delete;
    X11WindowPrefetch& operator=(const X11WindowPrefetch&) = delete;

    // What was read of the property; null when this prefetch or one it sits in did not ask for it.
    const Property* property(xcb_window_t window, xcb_atom_t property) const;
    // Null when no live prefetch asked about the window.
    const Window* window(xcb_window_t window) const;

    // Each property is read up to this many bytes: more than any property a description needs.
    static constexpr uint32_t kMostBytes = 1 << 16;

private:
    X11Connection& m_x11;
    const X11WindowPrefetch* m_outer;
    QHash<std::pair<xcb_window_t, xcb_atom_t>, Property> m_properties;
    QHash<xcb_window_t, Window> m_windows;
};
