#pragma once

#include "X11Connection.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <optional>

// Reads a selection (PRIMARY, CLIPBOARD) that another client owns, on a connection of our own: the
// wait for the owner's answer must not take the toolkit's events, and every read ends by its
// deadline however the owner behaves (it may list formats and then stop answering). Large data
// sent in pieces (the incremental protocol) is read too. A reader serves one thread: the one that
// made it.
class X11SelectionReader {
public:
    X11SelectionReader(const QByteArray& displayName, const char* selection);
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    bool isConnected() const { return m_requestor != XCB_WINDOW_NONE; }
    X11Connection& x11() { return m_x11; }
    // The window the owner's answers come to.
    xcb_window_t requestor() const { return m_requestor; }

    // The window that owns the selection now; none when nobody does.
    xcb_window_t owner();
    // The formats the owner offers.
    std::optional<QList<xcb_atom_t>> targets(const QDeadlineTimer& deadline);
    // The owner's data in `target`; absent when it refused, did not answer in time, or sent more
    // than `maxBytes`.
    std::optional<QByteArray> read(xcb_atom_t target, const QDeadlineTimer& deadline, qsizetype maxBytes);
    QByteArray atomName(xcb_atom_t atom);

private:
    bool waitForNotify(xcb_atom_t target, const QDeadlineTimer& deadline, xcb_atom_t* property);
    bool waitForNewValue(xcb_atom_t property, const QDeadlineTimer& deadline);
    std::optional<QByteArray> readIncrementally(xcb_atom_t property, const QDeadlineTimer& deadline,
                                                qsizetype maxBytes);
    // Hands every event already received to `take` until it returns true; then waits for more
    // until the deadline.
    template <typename Take> bool waitForEvent(const QDeadlineTimer& deadline, Take take);

    X11Connection m_x11;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_destination = XCB_ATOM_NONE;
    xcb_window_t m_requestor = XCB_WINDOW_NONE;
};
