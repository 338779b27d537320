#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A one-shot timer a LongPress starts on key down and stops on key up.
class LongPressTimer {
public:
    virtual ~LongPressTimer() = default;
    // Calls `fire` once after `interval` unless stopped first; a new start replaces the old one.
    virtual void start(std::chrono::milliseconds interval, std::function<void()> fire) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    // A timer of the main thread's event loop.
    static std::unique_ptr<LongPressTimer> make();
};

// The two meanings of one shortcut key: let go before the threshold it is a short press; held
// until the threshold the long action runs once, and the release then does nothing more.
class LongPress {
public:
    LongPress(std::chrono::milliseconds threshold, std::function<void()> onShortPress,
              std::function<void()> onLongPress, std::unique_ptr<LongPressTimer> timer = LongPressTimer::make());

    void keyDown();
    void keyUp();

    // Whether the long action ran during the current press.
    bool longActionShown() const { return m_longActionShown; }
    const LongPressTimer& timer() const { return *m_timer; }

private:
    void thresholdReached();

    std::chrono::milliseconds m_threshold;
    std::function<void()> m_onShortPress;
    std::function<void()> m_onLongPress;
    std::unique_ptr<LongPressTimer> m_timer;
    bool m_longActionShown = false;
};
