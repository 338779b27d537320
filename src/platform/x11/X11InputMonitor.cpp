#include "X11InputMonitor.h"

#include "core/Logger.h"

#include <QCursor>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWindow>
#include <xcb/xinput.h>

namespace {

// The buttons that count as a click: left and right. 2 is the middle button, 4 to 7 the wheel.
constexpr quint32 kLeftButton = 1;
constexpr quint32 kRightButton = 3;

} // namespace

X11InputMonitor::X11InputMonitor(const QByteArray& displayName)
    : m_x11(std::make_unique<X11Connection>(displayName))
{
    if (!m_x11->isConnected()) {
        QLOG(Logger::shared(), LogLevel::warning, "X11InputMonitor()",
             QStringLiteral("⚠️ No X11 display: clicks elsewhere cannot cancel a paste"));
        return;
    }
    const std::optional<quint8> opcode = m_x11->rawEventsOpcode();
    if (!opcode) {
        QLOG(Logger::shared(), LogLevel::warning, "X11InputMonitor()",
             QStringLiteral("⚠️ The X server has no XInput 2.1: clicks elsewhere cannot cancel a paste"));
        return;
    }
    m_opcode = *opcode;
    m_available = true;
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_x11->connection()), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11InputMonitor::readEvents);
}

X11InputMonitor::~X11InputMonitor() = default;

std::optional<InputMonitor::Token> X11InputMonitor::addMouseDownMonitor(Handler handler)
{
    if (!m_available) {
        return std::nullopt;
    }
    if (m_handlers.isEmpty()) {
        selectRawPresses(true);
    }
    m_handlers.insert(++m_lastToken, std::move(handler));
    return m_lastToken;
}

void X11InputMonitor::removeMonitor(Token token)
{
    if (m_handlers.remove(token) > 0 && m_handlers.isEmpty()) {
        selectRawPresses(false);
    }
}

// Arming waits until the server has heard it, so every press after the caller's return counts. A
// press reported before (under a monitor already removed) may still be on its way: it carries an
// older sequence number and is dropped.
void X11InputMonitor::selectRawPresses(bool selected)
{
    xcb_connection_t* c = m_x11->connection();
    const xcb_void_cookie_t cookie = m_x11->selectRawEvents(selected ? XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS : 0);
    if (!selected) {
        xcb_discard_reply(c, cookie.sequence);
        xcb_flush(c);
        return;
    }
    m_armedSequence = cookie.sequence;
    free(xcb_request_check(c, cookie));
    // Events read while waiting sit in xcb's queue, where the socket notifier does not see them.
    QMetaObject::invokeMethod(this, &X11InputMonitor::readEvents, Qt::QueuedConnection);
}

void X11InputMonitor::readEvents()
{
    xcb_connection_t* c = m_x11->connection();
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        const bool rawPress = (event->response_type & 0x7f) == XCB_GE_GENERIC && generic->extension == m_opcode &&
                              generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS;
        const auto* press = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
        const bool sinceArmed = rawPress && qint32(press->full_sequence - m_armedSequence) >= 0;
        const quint32 button = sinceArmed ? press->detail : 0;
        free(event);
        if (sinceArmed) {
            handleButton(button);
        }
    }
}

void X11InputMonitor::handleButton(quint32 button)
{
    if ((button != kLeftButton && button != kRightButton) || m_handlers.isEmpty() || isOverOwnWindow()) {
        return;
    }
    // A handler may remove itself or others.
    const QList<Handler> handlers = m_handlers.values();
    for (const Handler& handler : handlers) {
        handler();
    }
}

// Windows that let clicks through (the pointer's sparkles) do not count as ours.
bool X11InputMonitor::isOverOwnWindow()
{
    const QPoint pointer = QCursor::pos();
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (const QWindow* window : windows) {
        if (window->isVisible() && !window->flags().testFlag(Qt::WindowTransparentForInput) &&
            window->frameGeometry().contains(pointer)) {
            return true;
        }
    }
    return false;
}
