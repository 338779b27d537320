#pragma once

#include "X11Connection.h"
#include "platform/PrimarySelection.h"

#include <chrono>

// The X primary selection, converted on a connection of our own: the wait for the owner's answer
// must not take the toolkit's events, and a hung owner costs at most half a second.
class X11PrimarySelection : public PrimarySelection {
public:
    explicit X11PrimarySelection(const QByteArray& displayName);
    ~X11PrimarySelection() override;

    std::optional<qint64> ownerProcessIdentifier() override;
    std::optional<QString> text() override;

private:
    std::optional<QString> convert(xcb_atom_t target);
    bool waitForNotify(xcb_atom_t target, std::chrono::milliseconds limit, xcb_atom_t* property);

    X11Connection m_x11;
    xcb_window_t m_requestor = XCB_WINDOW_NONE;
};
