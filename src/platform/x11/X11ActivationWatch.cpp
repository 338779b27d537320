#include "X11ActivationWatch.h"

#include "XcbReply.h"

#include <QSocketNotifier>

X11ActivationWatch::X11ActivationWatch(const QByteArray& displayName, std::function<void()> changed)
    : m_x11(std::make_unique<X11Connection>(displayName))
    , m_changed(std::move(changed))
{
    if (!m_x11->isConnected()) {
        return;
    }
    xcb_connection_t* c = m_x11->connection();
    m_activeWindow = m_x11->atom("_NET_ACTIVE_WINDOW");
    // Other clients' masks on the root window are their own: this one only adds ours.
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, m_x11->root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

X11ActivationWatch::~X11ActivationWatch() = default;

bool X11ActivationWatch::isWatching() const
{
    return m_notifier && m_notifier->isEnabled();
}

// Several changes read at once are announced once: the handler reads the active window as it is.
void X11ActivationWatch::readEvents()
{
    xcb_connection_t* c = m_x11->connection();
    bool changed = false;
    while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            changed = changed || (notify->window == m_x11->root() && notify->atom == m_activeWindow);
        }
    }
    if (xcb_connection_has_error(c)) {
        // A lost server announces nothing more; its descriptor would wake the loop for ever.
        m_notifier->setEnabled(false);
    }
    if (changed && m_changed) {
        m_changed();
    }
}
