#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Runs a save on a thread of its own a short delay after the first request since the last save,
// so that a burst of changes costs one write and whoever changes something never waits for the
// disk. Saves never overlap, and each one runs after the one before it has returned.
class WriteBehind {
public:
    WriteBehind(std::chrono::milliseconds delay, std::function<void()> save);
    // Runs a save still due before it returns.
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    void request();
    // Saves now on the caller's thread, after a save under way on the saver's thread has ended.
    void flush();

private:
    void saverLoop();
    void runSave();

    const std::chrono::milliseconds m_delay;
    const std::function<void()> m_save;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_due = false;
    std::chrono::steady_clock::time_point m_dueAt;
    bool m_stopping = false;
    std::thread m_saver;
    // Held for the whole of a save.
    std::mutex m_saving;
};
