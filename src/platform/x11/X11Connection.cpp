/*
 * Holds one connection to an X server with its screen, and turns window properties, attributes and
 * geometry into Qt values. When connecting fails the object stays unconnected, and its lookups
 * give empty results. The readers of names, classes and numbers are built on property(), which,
 * like mapState() and rootGeometry(), looks in m_prefetch before it asks the server. Atoms and
 * extensions are remembered by name, so asking again costs no round trip.
 */
#include "X11Connection.h"

#include "X11WindowPrefetch.h"
#include "XcbReply.h"
#include "core/RootOwned.h"

#include <QtGlobal>
#include <cstring>
#include <xcb/res.h>
#include <xcb/xinput.h>

X11Connection& X11Connection::shared()
{
    return RootOwned<X11Connection>::shared();
}

X11Connection::X11Connection(const QByteArray& displayName)
{
    // An empty name must not reach xcb_connect, which would take DISPLAY instead.
    // sessionDisplayName() returns one in a Wayland session, and that has to mean no connection.
    if (displayName.isEmpty()) {
        return;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(displayName.constData(), &screenNumber);
    // xcb_connect returns an object even when it fails, and that too has to be given back with
    // xcb_disconnect.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The screen number comes from the display name: ":0.1" gives 1, so the iterator moves one
    // step on.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return;
    }
    // Set only once a screen is found, so the early returns leave the object unconnected. The
    // screen points into the connection's own setup data and is valid only as long as the
    // connection.
    m_connection = connection;
    m_screen = screens.data;
    m_screenNumber = screenNumber;
}

X11Connection::~X11Connection()
{
    if (m_connection) {
        xcb_disconnect(m_connection);
    }
}

bool X11Connection::isWaylandSession()
{
    return qgetenv("XDG_SESSION_TYPE") == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QByteArray X11Connection::sessionDisplayName()
{
    // DISPLAY is usually set under Wayland as well, for the X server that runs inside the session,
    // so it is not looked at there.
    return isWaylandSession() ? QByteArray() : qgetenv("DISPLAY");
}

bool X11Connection::hasExtension(const char* name)
{
    if (!m_connection) {
        return false;
    }
    const QByteArray key(name);
    // Looked up with constFind because a stored false is an answer too.
    const auto known = m_extensions.constFind(key);
    if (known != m_extensions.constEnd()) {
        return *known;
    }
    XcbReply<xcb_query_extension_reply_t> answer(xcb_query_extension_reply(
        m_connection, xcb_query_extension(m_connection, uint16_t(key.size()), key.constData()), nullptr));
    // A request that failed counts as absent and is remembered as such.
    const bool present = answer && answer->present;
    m_extensions.insert(key, present);
    return present;
}

std::optional<quint8> X11Connection::rawEventsOpcode()
{
    // This reply is cached and owned by xcb, so unlike the others it is not freed here.
    const xcb_query_extension_reply_t* extension =
        m_connection ? xcb_get_extension_data(m_connection, &xcb_input_id) : nullptr;
    if (!extension || !extension->present) {
        return std::nullopt;
    }
    // The XInput extension expects a client to announce its version before using the version 2
    // requests. An answer of 2.0 is turned away; 2.1 and 2.2 pass.
    XcbReply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(m_connection, xcb_input_xi_query_version(m_connection, 2, 2), nullptr));
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 1)) {
        return std::nullopt;
    }
    // Generic events carry this number to tell which extension they belong to.
    return extension->major_opcode;
}

// Needs a live connection, which it does not check. The request is a checked one, so an error is
// reported through the cookie returned and not in the event queue.
xcb_void_cookie_t X11Connection::selectRawEvents(uint32_t mask)
{
    // The request reads the mask words straight after the header, so the two must lie next to each
    // other. mask_len counts 32-bit words, here one.
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } masks{};
    masks.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    masks.head.mask_len = 1;
    masks.bits = mask;
    return xcb_input_xi_select_events_checked(m_connection, root(), 1, &masks.head);
}

xcb_atom_t X11Connection::atom(const char* name)
{
    if (!m_connection) {
        return XCB_ATOM_NONE;
    }
    const QByteArray key(name);
    const auto known = m_atoms.constFind(key);
    if (known != m_atoms.constEnd()) {
        return *known;
    }
    // The 0 asks the server to create the atom if no client has used the name yet.
    XcbReply<xcb_intern_atom_reply_t> answer(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(key.size()), key.constData()), nullptr));
    const xcb_atom_t atom = answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
    // A failed request is remembered as XCB_ATOM_NONE, for which property() returns nothing.
    m_atoms.insert(key, atom);
    return atom;
}

std::optional<QByteArray> X11Connection::property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                                  uint32_t maxBytes)
{
    if (!m_connection || window == XCB_WINDOW_NONE || property == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    // The request reads whole 32-bit units.
    const qsizetype wanted = qsizetype((maxBytes + 3) / 4) * 4;
    // The prefetched copy serves only if it is complete or long enough. With maxBytes 10, 12 bytes
    // are wanted, so an incomplete copy of 8 goes on to the server.
    if (const X11WindowPrefetch::Property* read = m_prefetch ? m_prefetch->property(window, property) : nullptr;
        read && (read->complete || read->value.size() >= wanted)) {
        if (read->type == XCB_ATOM_NONE || (type != XCB_ATOM_ANY && read->type != type)) {
            return std::nullopt;
        }
        return read->value.left(wanted);
    }
    XcbReply<xcb_get_property_reply_t> answer(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, (maxBytes + 3) / 4), nullptr));
    // On a type mismatch the server names the actual type but sends no value, so the type has to
    // be compared here.
    if (!answer || answer->type == XCB_ATOM_NONE || (type != XCB_ATOM_ANY && answer->type != type)) {
        return std::nullopt;
    }
    const int length = xcb_get_property_value_length(answer.get());
    // The value is not null-terminated and may hold null bytes, as WM_CLASS does, so its length is
    // passed along.
    return QByteArray(static_cast<const char*>(xcb_get_property_value(answer.get())), length);
}

QList<quint32> X11Connection::cardinals(xcb_window_t window, const char* name, xcb_atom_t type)
{
    const auto bytes = property(window, atom(name), type);
    QList<quint32> values;
    // Bytes short of a whole number are dropped: 10 bytes give two values.
    const qsizetype count = bytes ? bytes->size() / qsizetype(sizeof(quint32)) : 0;
    if (count == 0) {
        return values; // an empty list has no storage to copy into
    }
    values.resize(count);
    // Copied, not cast, because the byte array promises no alignment for 32-bit reads.
    std::memcpy(values.data(), bytes->constData(), size_t(count) * sizeof(quint32));
    return values;
}

std::optional<quint32> X11Connection::cardinal(xcb_window_t window, const char* name)
{
    const QList<quint32> values = cardinals(window, name, XCB_ATOM_CARDINAL);
    // Keeps a missing property apart from one whose value is 0.
    if (values.isEmpty()) {
        return std::nullopt;
    }
    return values.first();
}

std::optional<QString> X11Connection::windowName(xcb_window_t window)
{
    if (const auto name = property(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"))) {
        return QString::fromUtf8(*name);
    }
    // The older property may come in several encodings; whatever its type, its bytes are read as
    // Latin-1.
    if (const auto name = property(window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY)) {
        return QString::fromLatin1(*name);
    }
    return std::nullopt;
}

std::optional<std::pair<QString, QString>> X11Connection::windowClass(xcb_window_t window)
{
    const auto bytes = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (!bytes) {
        return std::nullopt;
    }
    // The property holds the instance and the class, each ended by a null byte: "xterm\0XTerm\0"
    // splits into "xterm", "XTerm" and an empty rest. The pair is returned in that order.
    const QList<QByteArray> parts = bytes->split('\0');
    if (parts.size() < 2 || parts.at(1).isEmpty()) {
        return std::nullopt;
    }
    return std::make_pair(QString::fromLatin1(parts.at(0)), QString::fromLatin1(parts.at(1)));
}

std::optional<qint64> X11Connection::windowProcess(xcb_window_t window)
{
    // The client sets this property itself and may leave it out; the server is asked only then.
    if (const auto pid = cardinal(window, "_NET_WM_PID"); pid && *pid > 0) {
        return qint64(*pid);
    }
    if (!m_connection || !hasExtension("X-Resource")) {
        return std::nullopt;
    }
    // Any window id stands for the client that created it, so the window itself can be given here.
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    XcbReply<xcb_res_query_client_ids_reply_t> answer(
        xcb_res_query_client_ids_reply(m_connection, xcb_res_query_client_ids(m_connection, 1, &spec), nullptr));
    if (!answer) {
        return std::nullopt;
    }
    for (auto ids = xcb_res_query_client_ids_ids_iterator(answer.get()); ids.rem > 0;
         xcb_res_client_id_value_next(&ids)) {
        // The length is in bytes, and four are needed before the process id can be read.
        if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && ids.data->length >= 4) {
            return qint64(*xcb_res_client_id_value_value(ids.data));
        }
    }
    return std::nullopt;
}

std::optional<quint8> X11Connection::mapState(xcb_window_t window)
{
    // A prefetched window is answered as it was when it was read, without asking the server.
    if (const X11WindowPrefetch::Window* read = m_prefetch ? m_prefetch->window(window) : nullptr) {
        return read->mapState;
    }
    if (!m_connection) {
        return std::nullopt;
    }
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return attributes ? std::optional<quint8>(attributes->map_state) : std::nullopt;
}

std::optional<QRect> X11Connection::rootGeometry(xcb_window_t window)
{
    if (const X11WindowPrefetch::Window* read = m_prefetch ? m_prefetch->window(window) : nullptr) {
        return read->rootGeometry;
    }
    if (!m_connection) {
        return std::nullopt;
    }
    // Both requests are sent before either reply is waited for, which costs one round trip instead
    // of two.
    const auto geometryCookie = xcb_get_geometry(m_connection, window);
    // The geometry's own position is relative to the parent, often the window manager's frame.
    // Translating the window's corner gives the place on the root: a window at 4,24 in a frame at
    // 100,50, without borders, gives 104,74.
    const auto positionCookie = xcb_translate_coordinates(m_connection, window, root(), 0, 0);
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(m_connection, geometryCookie, nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> position(
        xcb_translate_coordinates_reply(m_connection, positionCookie, nullptr));
    // Tested only after both replies are taken, so that neither is left waiting on the connection.
    if (!geometry || !position) {
        return std::nullopt;
    }
    return QRect(position->dst_x, position->dst_y, geometry->width, geometry->height);
}
