#include "X11SelectionReader.h"

#include "XcbReply.h"

#include <algorithm>
#include <cstring>
#include <poll.h>

namespace {

// A property is read in pieces no larger than this, so one reply never holds a huge buffer twice.
constexpr uint32_t kPieceBytes = 1 << 20;

} // namespace

template <typename Take> bool X11SelectionReader::waitForEvent(const QDeadlineTimer& deadline, Take take)
{
    xcb_connection_t* c = m_x11.connection();
    while (true) {
        while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
            if (take(event.get())) {
                return true;
            }
        }
        if (deadline.hasExpired() || xcb_connection_has_error(c)) {
            return false;
        }
        const qint64 remaining = deadline.remainingTime();
        pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&descriptor, 1, int(remaining < 0 ? 1000 : std::min<qint64>(remaining, 1000)));
    }
}

X11SelectionReader::X11SelectionReader(const QByteArray& displayName, const char* selection)
    : m_x11(displayName)
{
    if (!m_x11.isConnected()) {
        return;
    }
    xcb_connection_t* c = m_x11.connection();
    m_selection = m_x11.atom(selection);
    m_destination = m_x11.atom("QUORBELLE_SELECTION");
    m_requestor = xcb_generate_id(c);
    // Property changes announce each piece of an incremental transfer.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_requestor, m_x11.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_flush(c);
}

X11SelectionReader::~X11SelectionReader()
{
    if (m_requestor != XCB_WINDOW_NONE) {
        xcb_destroy_window(m_x11.connection(), m_requestor);
        xcb_flush(m_x11.connection());
    }
}

xcb_window_t X11SelectionReader::owner()
{
    if (!isConnected()) {
        return XCB_WINDOW_NONE;
    }
    xcb_connection_t* c = m_x11.connection();
    XcbReply<xcb_get_selection_owner_reply_t> answer(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr));
    return answer ? answer->owner : xcb_window_t(XCB_WINDOW_NONE);
}

QByteArray X11SelectionReader::atomName(xcb_atom_t atom)
{
    xcb_connection_t* c = m_x11.connection();
    XcbReply<xcb_get_atom_name_reply_t> answer(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (!answer) {
        return QByteArray();
    }
    return QByteArray(xcb_get_atom_name_name(answer.get()), xcb_get_atom_name_name_length(answer.get()));
}

std::optional<QList<xcb_atom_t>> X11SelectionReader::targets(const QDeadlineTimer& deadline)
{
    const auto bytes = read(m_x11.atom("TARGETS"), deadline, 1 << 16);
    if (!bytes) {
        return std::nullopt;
    }
    QList<xcb_atom_t> atoms;
    for (qsizetype at = 0; at + qsizetype(sizeof(xcb_atom_t)) <= bytes->size(); at += sizeof(xcb_atom_t)) {
        xcb_atom_t atom;
        std::memcpy(&atom, bytes->constData() + at, sizeof atom);
        atoms.append(atom);
    }
    return atoms;
}

std::optional<QByteArray> X11SelectionReader::read(xcb_atom_t target, const QDeadlineTimer& deadline,
                                                   qsizetype maxBytes)
{
    if (!isConnected() || target == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    xcb_connection_t* c = m_x11.connection();
    // Left over from a read that gave up: it must not pass for this one's answer.
    xcb_delete_property(c, m_requestor, m_destination);
    xcb_convert_selection(c, m_requestor, m_selection, target, m_destination, XCB_CURRENT_TIME);
    xcb_flush(c);
    xcb_atom_t property = XCB_ATOM_NONE;
    if (!waitForNotify(target, deadline, &property) || property == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    const xcb_atom_t incremental = m_x11.atom("INCR");
    QByteArray bytes;
    for (uint32_t offset = 0;;) {
        XcbReply<xcb_get_property_reply_t> piece(xcb_get_property_reply(
            c, xcb_get_property(c, 0, m_requestor, property, XCB_ATOM_ANY, offset / 4, kPieceBytes / 4), nullptr));
        if (!piece || piece->type == XCB_ATOM_NONE) {
            return std::nullopt;
        }
        if (piece->type == incremental) {
            // Its value is a lower bound of the size.
            quint32 announced = 0;
            if (xcb_get_property_value_length(piece.get()) >= int(sizeof announced)) {
                std::memcpy(&announced, xcb_get_property_value(piece.get()), sizeof announced);
            }
            if (qsizetype(announced) > maxBytes) {
                xcb_delete_property(c, m_requestor, property);
                xcb_flush(c);
                return std::nullopt;
            }
            return readIncrementally(property, deadline, maxBytes);
        }
        const int length = xcb_get_property_value_length(piece.get());
        if (bytes.size() + length > maxBytes) {
            xcb_delete_property(c, m_requestor, property);
            xcb_flush(c);
            return std::nullopt;
        }
        bytes.append(static_cast<const char*>(xcb_get_property_value(piece.get())), length);
        offset += uint32_t(length);
        if (piece->bytes_after == 0 || length == 0) {
            break;
        }
    }
    xcb_delete_property(c, m_requestor, property);
    xcb_flush(c);
    return bytes;
}

// The owner sends one piece each time we delete the property, and an empty piece at the end.
std::optional<QByteArray> X11SelectionReader::readIncrementally(xcb_atom_t property, const QDeadlineTimer& deadline,
                                                                qsizetype maxBytes)
{
    xcb_connection_t* c = m_x11.connection();
    QByteArray bytes;
    xcb_delete_property(c, m_requestor, property);
    xcb_flush(c);
    while (true) {
        if (!waitForNewValue(property, deadline)) {
            return std::nullopt;
        }
        XcbReply<xcb_get_property_reply_t> piece(xcb_get_property_reply(
            c, xcb_get_property(c, 1, m_requestor, property, XCB_ATOM_ANY, 0, kPieceBytes / 4), nullptr));
        xcb_flush(c);
        if (!piece) {
            return std::nullopt;
        }
        const int length = xcb_get_property_value_length(piece.get());
        if (length == 0) {
            return bytes;
        }
        if (piece->bytes_after != 0 || bytes.size() + length > maxBytes) {
            return std::nullopt;
        }
        bytes.append(static_cast<const char*>(xcb_get_property_value(piece.get())), length);
    }
}

bool X11SelectionReader::waitForNotify(xcb_atom_t target, const QDeadlineTimer& deadline, xcb_atom_t* property)
{
    return waitForEvent(deadline, [&](const xcb_generic_event_t* event) {
        if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY) {
            return false;
        }
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        // A late answer to an earlier request that gave up is not this one's.
        if (notify->requestor != m_requestor || notify->target != target) {
            return false;
        }
        *property = notify->property;
        return true;
    });
}

bool X11SelectionReader::waitForNewValue(xcb_atom_t property, const QDeadlineTimer& deadline)
{
    return waitForEvent(deadline, [&](const xcb_generic_event_t* event) {
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) {
            return false;
        }
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        return notify->window == m_requestor && notify->atom == property && notify->state == XCB_PROPERTY_NEW_VALUE;
    });
}
