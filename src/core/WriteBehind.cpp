#include "WriteBehind.h"

WriteBehind::WriteBehind(std::chrono::milliseconds delay, std::function<void()> save)
    : m_delay(delay)
    , m_save(std::move(save))
{
}

WriteBehind::~WriteBehind()
{
    bool due = false;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        due = m_due;
    }
    m_wake.notify_all();
    if (m_saver.joinable()) {
        m_saver.join();
    }
    if (due) {
        runSave();
    }
}

void WriteBehind::request()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_due) {
            m_due = true;
            m_dueAt = std::chrono::steady_clock::now() + m_delay;
        }
        // Started with the first change: most users of a file only ever read it.
        if (!m_saver.joinable()) {
            m_saver = std::thread([this] { saverLoop(); });
        }
    }
    m_wake.notify_all();
}

void WriteBehind::flush()
{
    {
        std::lock_guard lock(m_mutex);
        m_due = false;
    }
    m_wake.notify_all();
    runSave();
}

void WriteBehind::saverLoop()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stopping || m_due; });
        if (m_stopping) {
            return;
        }
        // A flush meanwhile has saved what was due; a stop leaves it to the destructor.
        if (m_wake.wait_until(lock, m_dueAt, [this] { return m_stopping || !m_due; })) {
            continue;
        }
        m_due = false;
        lock.unlock();
        runSave();
        lock.lock();
    }
}

void WriteBehind::runSave()
{
    std::lock_guard saving(m_saving);
    m_save();
}
