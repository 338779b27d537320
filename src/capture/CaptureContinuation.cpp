/*
 * Passes one result to one waiting coroutine through state shared by the continuation's copies and
 * its awaiters. A result that comes first lets the coroutine go on without suspending; a later one
 * queues its wake-up.
 */
#include "CaptureContinuation.h"

#include <QCoreApplication>
#include <QMetaObject>

CaptureContinuation::CaptureContinuation()
    : m_state(std::make_shared<State>())
{
}

void CaptureContinuation::resume(std::optional<QImage> image) const
{
    if (m_state->result) {
        return;
    }
    m_state->result = std::move(image);
    if (m_state->waiter) {
        resumeWaiterLater(m_state);
    }
}

void CaptureContinuation::resumeWaiterLater(const std::shared_ptr<State>& state)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [state] {
            // Read when the queued call runs, since the awaiter may have been destroyed and have
            // cleared the handle since then.
            if (const std::coroutine_handle<> waiter = std::exchange(state->waiter, {})) {
                waiter.resume();
            }
        },
        Qt::QueuedConnection);
}

CaptureContinuation::Awaiter::Awaiter(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

CaptureContinuation::Awaiter::Awaiter(const Awaiter& other)
    : m_state(other.m_state)
{
}

CaptureContinuation::Awaiter::~Awaiter()
{
    // Clears only the handle this awaiter stored; a copy that never suspended leaves the waiter
    // alone.
    if (m_suspended && m_state->waiter == m_suspended) {
        m_state->waiter = {};
    }
}

void CaptureContinuation::Awaiter::await_suspend(std::coroutine_handle<> waiter) noexcept
{
    m_suspended = waiter;
    m_state->waiter = waiter;
}
