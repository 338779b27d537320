#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

// A tray application runs all day, so whatever a busy stretch leaves behind (the pages the
// allocator keeps after a capture's buffers or a popup's answer were freed, the pixmaps Qt cached
// for drawing) is what it holds from then on. Once the user has left the application alone for a
// while, that memory goes back to the system. Only what is rebuilt in a moment goes: the next
// shortcut finds its services, windows and grabs as they were.
class IdleMemoryRelease : public QObject {
    Q_OBJECT
public:
    // Longer than the web engine's own let-go after the last HTML view was hidden, so that what
    // it frees goes back too.
    static constexpr std::chrono::milliseconds kQuietWhile = std::chrono::seconds(90);

    // Watches the user's keys and clicks in every window of the application; the countdown starts
    // at once, so that what the launch freed goes back as well.
    explicit IdleMemoryRelease(std::chrono::milliseconds quietWhile = kQuietWhile,
                               std::function<void()> release = releaseWhatIsRebuilt, QObject* parent = nullptr);
    ~IdleMemoryRelease() override;

    // The user did something with the application (a global shortcut, say): the countdown starts
    // again.
    void noteActivity();
    bool isCountingDown() const { return m_countdown.isActive(); }

    // Qt's pixmap cache, then every free page of the heaps.
    static void releaseWhatIsRebuilt();

Q_SIGNALS:
    void released();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void release();

    std::function<void()> m_release;
    QTimer m_countdown;
};
