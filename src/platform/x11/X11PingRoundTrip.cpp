/*
 * Sends a window a ping and polls for the reply while noting top-level windows its application
 * creates meanwhile. ask() listens on the root window before sending, lets answered() drain the
 * event queue at each poll, then stops listening. Calls on one object must not overlap, since they
 * share the connection's queue and its root event mask.
 */
#include "X11PingRoundTrip.h"

#include "XcbReply.h"
#include "platform/PreciseDelay.h"

#include <cstring>

namespace {

constexpr std::chrono::milliseconds kAnswerPollInterval{1};

} // namespace

X11PingRoundTrip::X11PingRoundTrip(const QByteArray& displayName)
    : m_x11(displayName)
{
    if (m_x11.isConnected()) {
        m_protocols = m_x11.atom("WM_PROTOCOLS");
        m_ping = m_x11.atom("_NET_WM_PING");
    }
}

QCoro::Task<X11PingRoundTrip::Answer> X11PingRoundTrip::ask(xcb_window_t window, QDeadlineTimer deadline)
{
    Answer answer;
    if (!m_x11.isConnected() || !takesPing(window)) {
        co_return answer;
    }
    // A fresh stamp for each question keeps a late reply to an earlier one from counting: with
    // stamp 5 pending, a reply carrying 4 is ignored.
    const quint32 stamp = ++m_lastStamp;
    // The answer goes to the root window, to those that follow its children; so do the windows
    // the application makes.
    listenToRoot(true);
    xcb_client_message_event_t question{};
    question.response_type = XCB_CLIENT_MESSAGE;
    question.format = 32;
    question.window = window;
    question.type = m_protocols;
    question.data.data32[0] = m_ping;
    question.data.data32[1] = stamp;
    question.data.data32[2] = window;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    xcb_send_event(m_x11.connection(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&question));
    xcb_flush(m_x11.connection());
    // The queue is read before the deadline is tested, so even an expired deadline gets one look.
    // A broken connection ends the wait early, as no reply can come any more.
    while (!answered(stamp, window, answer) && !deadline.hasExpired() &&
           !xcb_connection_has_error(m_x11.connection())) {
        co_await preciseDelay(kAnswerPollInterval);
    }
    listenToRoot(false);
    co_return answer;
}

bool X11PingRoundTrip::takesPing(xcb_window_t window)
{
    const auto protocols = m_x11.property(window, m_protocols, XCB_ATOM_ATOM);
    if (!protocols) {
        return false;
    }
    // The property is a packed array of 4-byte atoms, copied out to avoid misaligned reads. An
    // incomplete tail is skipped: 10 bytes yield the atoms at 0 and 4 only.
    for (qsizetype at = 0; at + qsizetype(sizeof(xcb_atom_t)) <= protocols->size(); at += sizeof(xcb_atom_t)) {
        xcb_atom_t atom;
        std::memcpy(&atom, protocols->constData() + at, sizeof atom);
        if (atom == m_ping) {
            return true;
        }
    }
    return false;
}

void X11PingRoundTrip::listenToRoot(bool listen)
{
    const uint32_t mask = listen ? XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY : XCB_EVENT_MASK_NO_EVENT;
    // Event masks are kept per client, so this replaces only this connection's selection on the
    // root window and leaves the window manager's alone.
    xcb_change_window_attributes(m_x11.connection(), m_x11.root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_x11.connection());
    if (!listen) {
        // What came meanwhile (other windows moving) is of no use.
        while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_x11.connection())}) {
        }
    }
}

bool X11PingRoundTrip::answered(quint32 stamp, xcb_window_t window, Answer& answer)
{
    while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_x11.connection())}) {
        // The top bit marks events sent by another client, as the reply is: 161 masked with 0x7f
        // gives 33, XCB_CLIENT_MESSAGE. Without the mask the reply would go unrecognised.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event.get());
            // Once set, the flag stays set across polls. Menus and tooltips drop out through
            // override_redirect, and other applications' windows through the client comparison.
            answer.openedWindow =
                answer.openedWindow || (!created->override_redirect && created->parent == m_x11.root() &&
                                        m_x11.clientOf(created->window) == m_x11.clientOf(window));
        } else if (type == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            answer.answered = answer.answered || (message->type == m_protocols && message->data.data32[0] == m_ping &&
                                                  message->data.data32[1] == stamp);
        }
    }
    return answer.answered;
}
