#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <optional>
#include <xcb/xcb.h>

class X11WindowPrefetch;

// The application's own connection to the X server, apart from the toolkit's, so that the ports'
// round trips and events never mix with the toolkit's. Used from the main thread only.
class X11Connection {
public:
    // Connected to $DISPLAY, except in Wayland sessions, where other applications' windows are
    // out of reach even through the compatibility server.
    static X11Connection& shared();

    explicit X11Connection(const QByteArray& displayName);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    static bool isWaylandSession();
    // The display of this X11 session; empty in Wayland sessions and without a display.
    static QByteArray sessionDisplayName();

    bool isConnected() const { return m_connection != nullptr; }
    xcb_connection_t* connection() const { return m_connection; }
    xcb_screen_t* screen() const { return m_screen; }
    xcb_window_t root() const { return m_screen ? m_screen->root : xcb_window_t(XCB_WINDOW_NONE); }
    int screenNumber() const { return m_screenNumber; }
    // The client that made `resource` (a window, a pixmap): the bits of its identifier that every
    // resource of that client shares.
    quint32 clientOf(quint32 resource) const
    {
        return m_connection ? resource & ~xcb_get_setup(m_connection)->resource_id_mask : resource;
    }

    bool hasExtension(const char* name);
    // The major opcode of XInput, where the server speaks 2.1 or later to this connection: raw
    // events then reach it even while another client holds a grab. None otherwise.
    std::optional<quint8> rawEventsOpcode();
    // Asks for the XInput 2 raw events in `mask` (none for 0) of every master device, on the root
    // window, as a checked request whose error the caller takes or discards.
    xcb_void_cookie_t selectRawEvents(uint32_t mask);
    xcb_atom_t atom(const char* name);

    // A property's raw bytes (at most `maxBytes`), when it exists with the given type
    // (XCB_ATOM_ANY for any type).
    std::optional<QByteArray> property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                       uint32_t maxBytes = 1 << 16);
    std::optional<quint32> cardinal(xcb_window_t window, const char* property);
    QList<quint32> cardinals(xcb_window_t window, const char* property, xcb_atom_t type);
    // A window's title: its UTF-8 name, else its legacy name.
    std::optional<QString> windowName(xcb_window_t window);
    // WM_CLASS as (instance, class).
    std::optional<std::pair<QString, QString>> windowClass(xcb_window_t window);
    // The process that owns a window: its _NET_WM_PID, else the X server's record of the client.
    std::optional<qint64> windowProcess(xcb_window_t window);
    // Whether the window is unmapped, unviewable or viewable; absent when it is gone.
    std::optional<quint8> mapState(xcb_window_t window);
    // Where the window is, in root coordinates; absent when it is gone.
    std::optional<QRect> rootGeometry(xcb_window_t window);

private:
    friend class X11WindowPrefetch;

    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
    int m_screenNumber = 0;
    QHash<QByteArray, xcb_atom_t> m_atoms;
    QHash<QByteArray, bool> m_extensions;
    // The innermost live prefetch, whose answers reads take first.
    const X11WindowPrefetch* m_prefetch = nullptr;
};
