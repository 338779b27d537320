#include "X11PrimarySelection.h"

#include "XcbReply.h"

#include <poll.h>

namespace {

constexpr std::chrono::milliseconds kOwnerAnswerLimit{500};
// Larger highlighted text is left to the copy command.
constexpr uint32_t kMaxTextBytes = 1 << 22;

} // namespace

PrimarySelection& PrimarySelection::shared()
{
    static X11PrimarySelection instance(X11Connection::sessionDisplayName());
    return instance;
}

X11PrimarySelection::X11PrimarySelection(const QByteArray& displayName)
    : m_x11(displayName)
{
    if (!m_x11.isConnected()) {
        return;
    }
    xcb_connection_t* c = m_x11.connection();
    m_requestor = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_requestor, m_x11.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(c);
}

X11PrimarySelection::~X11PrimarySelection()
{
    if (m_requestor != XCB_WINDOW_NONE) {
        xcb_destroy_window(m_x11.connection(), m_requestor);
        xcb_flush(m_x11.connection());
    }
}

std::optional<qint64> X11PrimarySelection::ownerProcessIdentifier()
{
    if (!m_x11.isConnected()) {
        return std::nullopt;
    }
    xcb_connection_t* c = m_x11.connection();
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, XCB_ATOM_PRIMARY), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    return m_x11.windowProcess(owner->owner);
}

std::optional<QString> X11PrimarySelection::text()
{
    if (!m_x11.isConnected()) {
        return std::nullopt;
    }
    if (auto text = convert(m_x11.atom("UTF8_STRING"))) {
        return text;
    }
    return convert(XCB_ATOM_STRING);
}

std::optional<QString> X11PrimarySelection::convert(xcb_atom_t target)
{
    xcb_connection_t* c = m_x11.connection();
    const xcb_atom_t destination = m_x11.atom("QUORBELLE_PRIMARY");
    xcb_convert_selection(c, m_requestor, XCB_ATOM_PRIMARY, target, destination, XCB_CURRENT_TIME);
    xcb_flush(c);
    xcb_atom_t property = XCB_ATOM_NONE;
    if (!waitForNotify(target, kOwnerAnswerLimit, &property) || property == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    // Selections large enough to need the incremental protocol are left to the copy command, and
    // so are those larger than we read: their beginning is not the selection. One word more than
    // the limit tells them apart.
    const auto bytes = m_x11.property(m_requestor, property, target, kMaxTextBytes + 4);
    xcb_delete_property(c, m_requestor, property);
    xcb_flush(c);
    if (!bytes || bytes->size() > qsizetype(kMaxTextBytes)) {
        return std::nullopt;
    }
    return target == XCB_ATOM_STRING ? QString::fromLatin1(*bytes) : QString::fromUtf8(*bytes);
}

bool X11PrimarySelection::waitForNotify(xcb_atom_t target, std::chrono::milliseconds limit, xcb_atom_t* property)
{
    using Clock = std::chrono::steady_clock;
    xcb_connection_t* c = m_x11.connection();
    const auto deadline = Clock::now() + limit;
    while (true) {
        while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
            if ((event->response_type & 0x7F) == XCB_SELECTION_NOTIFY) {
                const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
                // A late answer to an earlier request that gave up is not this one's.
                if (notify->requestor == m_requestor && notify->target == target) {
                    *property = notify->property;
                    return true;
                }
            }
        }
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (remaining.count() <= 0 || xcb_connection_has_error(c)) {
            return false;
        }
        pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&descriptor, 1, int(remaining.count()));
    }
}
