#pragma once

#include <chrono>
#include <functional>

// Keeps typed text on the schedule its pauses make. Every timer wakes a little late (a fraction of a
// millisecond per wake on a busy desktop, two wakes per character), and a borrowed key costs a
// mapping change before it can go down; counted pause by pause, that made a long answer 7-10 %
// slower than its pauses. Here each pause ends at a deadline measured from the start of the run,
// so lateness is made up by the next pause instead of adding up. A pause is never cut below half
// its length: after a stall the keys catch up gradually, never back to back.
class TypingPace {
public:
    using Clock = std::function<std::chrono::nanoseconds()>;

    // The run starts now.
    explicit TypingPace(Clock now = steadyNow);

    // How long to wait for a pause of `pause` that starts now.
    std::chrono::milliseconds wait(std::chrono::milliseconds pause);

    static std::chrono::nanoseconds steadyNow();

private:
    Clock m_now;
    std::chrono::nanoseconds m_deadline;
};
