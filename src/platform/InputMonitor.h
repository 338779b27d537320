#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>

// Watches the mouse system-wide: a press of the left or the right button anywhere but in one of
// our own windows (wheel turns and the middle button never count). Handlers run on the main
// thread, after the press has reached its window.
class InputMonitor {
public:
    using Token = quint64;
    using Handler = std::function<void()>;

    virtual ~InputMonitor() = default;

    // Whether presses in other applications can be seen at all (not in Wayland sessions, nor
    // without the X server's input extension).
    virtual bool isAvailable() const = 0;

    // Calls `handler` on every such press until the token is removed. Absent when nothing can be
    // watched here.
    virtual std::optional<Token> addMouseDownMonitor(Handler handler) = 0;
    // Stops one monitor; an unknown token is ignored.
    virtual void removeMonitor(Token token) = 0;
    // Runs the handlers now for presses already reported but not yet read by the event loop: a
    // click that moved the focus is seen before the focus change it caused.
    virtual void deliverPendingPresses() = 0;
};
