#pragma once

#include "X11Connection.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>

// Asks a client window's application the window manager's "are you there" question
// (_NET_WM_PING) and waits for its answer, on a connection of its own. An application answers it
// from its event queue, so the answer comes only once the application has read every event that
// reached it before the question.
class X11PingRoundTrip {
public:
    explicit X11PingRoundTrip(const QByteArray& displayName);

    struct Answer {
        // False when it does not take the question (its window does not list it) or did not
        // answer by the deadline.
        bool answered = false;
        // The application made a new top-level window (not a menu or a tooltip) before it answered.
        bool openedWindow = false;
    };
    // The event loop keeps running meanwhile.
    QCoro::Task<Answer> ask(xcb_window_t window, QDeadlineTimer deadline);

private:
    bool takesPing(xcb_window_t window);
    void listenToRoot(bool listen);
    // Reads what came: whether the answer to `stamp` is among it, and notes windows the
    // application of `window` made.
    bool answered(quint32 stamp, xcb_window_t window, Answer& answer);

    X11Connection m_x11;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_ping = XCB_ATOM_NONE;
    quint32 m_lastStamp = 0;
};
