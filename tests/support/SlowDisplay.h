#pragma once

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <thread>

// Another way to the test display, through a relay that can hold back what the server sends, as a
// busy X server sends its events and answers late: they keep the times it gave them, and arrive
// when the hold ends, in order. The relay listens on a display number of its own.
class SlowDisplay {
public:
    SlowDisplay();
    ~SlowDisplay();
    SlowDisplay(const SlowDisplay&) = delete;
    SlowDisplay& operator=(const SlowDisplay&) = delete;

    // The display name to connect to (":N"); empty when the relay could not start.
    QByteArray name() const { return m_name; }
    // What the server sends from now on reaches its clients `delay` from now.
    void holdBack(std::chrono::milliseconds delay);
    // The same, from when a client next sends a request: its answer comes `delay` after the
    // server carried the request out, as a client stalled in that round trip would see it.
    void holdBackFromNextRequest(std::chrono::milliseconds delay);

private:
    using Clock = std::chrono::steady_clock;
    // One client's connection and the relay's own to the server.
    struct Link {
        int client = -1;
        int server = -1;
        // What the server sent that the client has not been given yet.
        QByteArray held;
    };

    void relay();
    bool pass(Link& link, short fromClient, short fromServer);
    Clock::time_point heldUntil() const;

    QByteArray m_name;
    QByteArray m_socketPath;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<Clock::rep> m_heldUntil{0};
    // The hold the next request starts; zero for none.
    std::atomic<std::chrono::milliseconds::rep> m_holdFromNextRequest{0};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};
