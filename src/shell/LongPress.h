#pragma once

#include "platform/KeyEventTime.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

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
//
// How long the key was held is measured on the window system's clock where the key events carry
// its times, not on the event loop's: a busy loop reads a quick release late, or runs its timer
// before it reads the release at all, and the press would pass for a hold.
class LongPress {
public:
    // `readPendingKeys` hands over the key events the system has sent but the loop has not read;
    // the timer runs it before it decides on a hold.
    LongPress(std::chrono::milliseconds threshold, std::function<void()> onShortPress,
              std::function<void()> onLongPress, std::unique_ptr<LongPressTimer> timer = LongPressTimer::make(),
              std::function<void()> readPendingKeys = {});

    void keyDown(std::optional<KeyEventTime> at = std::nullopt);
    void keyUp(std::optional<KeyEventTime> at = std::nullopt);

    // Whether the long action ran during the current press.
    bool longActionShown() const { return m_longActionShown; }
    const LongPressTimer& timer() const { return *m_timer; }

private:
    void thresholdReached();
    void showLongAction();
    bool heldPastThreshold(std::optional<KeyEventTime> releasedAt) const;

    std::chrono::milliseconds m_threshold;
    std::function<void()> m_onShortPress;
    std::function<void()> m_onLongPress;
    std::unique_ptr<LongPressTimer> m_timer;
    std::function<void()> m_readPendingKeys;
    bool m_longActionShown = false;
    bool m_held = false;
    std::optional<KeyEventTime> m_pressedAt;
    // Presses so far: tells a press from the next one that came while pending keys were read.
    quint64 m_presses = 0;
};
