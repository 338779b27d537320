#include "X11WindowPrefetch.h"

#include "X11Connection.h"
#include "XcbReply.h"

#include <vector>

namespace {

struct WindowCookies {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t position;
};

} // namespace

X11WindowPrefetch::X11WindowPrefetch(X11Connection& x11, const QList<xcb_window_t>& windows,
                                     const QList<xcb_atom_t>& properties)
    : m_x11(x11)
    , m_outer(x11.m_prefetch)
{
    xcb_connection_t* c = x11.connection();
    if (c) {
        // Every request goes out before the first answer is waited for.
        std::vector<WindowCookies> windowCookies;
        std::vector<xcb_get_property_cookie_t> propertyCookies;
        windowCookies.reserve(size_t(windows.size()));
        propertyCookies.reserve(size_t(windows.size() * properties.size()));
        for (const xcb_window_t window : windows) {
            windowCookies.push_back({xcb_get_window_attributes(c, window), xcb_get_geometry(c, window),
                                     xcb_translate_coordinates(c, window, x11.root(), 0, 0)});
            for (const xcb_atom_t property : properties) {
                propertyCookies.push_back(
                    xcb_get_property(c, 0, window, property, XCB_ATOM_ANY, 0, kMostBytes / sizeof(quint32)));
            }
        }
        auto propertyCookie = propertyCookies.cbegin();
        for (qsizetype index = 0; index < windows.size(); ++index) {
            const WindowCookies& cookies = windowCookies[size_t(index)];
            XcbReply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(c, cookies.attributes, nullptr));
            XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, cookies.geometry, nullptr));
            XcbReply<xcb_translate_coordinates_reply_t> position(
                xcb_translate_coordinates_reply(c, cookies.position, nullptr));
            Window& answer = m_windows[windows.at(index)];
            if (attributes) {
                answer.mapState = attributes->map_state;
            }
            if (geometry && position) {
                answer.rootGeometry = QRect(position->dst_x, position->dst_y, geometry->width, geometry->height);
            }
            for (const xcb_atom_t property : properties) {
                XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, *propertyCookie++, nullptr));
                Property& read = m_properties[{windows.at(index), property}];
                if (reply && reply->type != XCB_ATOM_NONE) {
                    read.type = reply->type;
                    read.value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                            xcb_get_property_value_length(reply.get()));
                    read.complete = reply->bytes_after == 0;
                }
            }
        }
    }
    x11.m_prefetch = this;
}

X11WindowPrefetch::~X11WindowPrefetch()
{
    m_x11.m_prefetch = m_outer;
}

const X11WindowPrefetch::Property* X11WindowPrefetch::property(xcb_window_t window, xcb_atom_t property) const
{
    const auto found = m_properties.constFind({window, property});
    if (found != m_properties.constEnd()) {
        return &*found;
    }
    return m_outer ? m_outer->property(window, property) : nullptr;
}

const X11WindowPrefetch::Window* X11WindowPrefetch::window(xcb_window_t window) const
{
    const auto found = m_windows.constFind(window);
    if (found != m_windows.constEnd()) {
        return &*found;
    }
    return m_outer ? m_outer->window(window) : nullptr;
}
