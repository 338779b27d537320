#pragma once

#include <QImage>
#include <coroutine>
#include <memory>
#include <optional>

// The one-shot hand-over of a scrolling capture's result to the coroutine waiting for it. Copies
// share one hand-over: the first `resume` delivers, later ones are ignored. The waiter is resumed
// from the event loop, never inside `resume`, so it may remove the window whose button delivered.
class CaptureContinuation {
    struct State {
        std::optional<std::optional<QImage>> result;
        std::coroutine_handle<> waiter;
    };

public:
    CaptureContinuation();

    void resume(std::optional<QImage> image) const;
    bool isResumed() const { return m_state->result.has_value(); }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> state);
        // A coroutine destroyed while it waits (its task was dropped) is never resumed.
        ~Awaiter();
        Awaiter(const Awaiter& other);
        Awaiter& operator=(const Awaiter&) = delete;

        bool await_ready() const noexcept { return m_state->result.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept;
        std::optional<QImage> await_resume() { return std::move(*m_state->result); }

    private:
        std::shared_ptr<State> m_state;
        // The coroutine that suspended on this awaiter.
        std::coroutine_handle<> m_suspended;
    };

    // What the waiting coroutine awaits. Keep it in a variable: GCC 12 may destroy a temporary
    // that lives across a co_await twice.
    Awaiter waiter() const { return Awaiter(m_state); }

private:
    static void resumeWaiterLater(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
};
