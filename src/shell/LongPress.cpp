#include "LongPress.h"

#include <QTimer>

namespace {

class EventLoopTimer : public LongPressTimer {
public:
    EventLoopTimer()
    {
        m_timer.setSingleShot(true);
        // A coarse timer may fire a few milliseconds early, before the threshold was reached.
        m_timer.setTimerType(Qt::PreciseTimer);
    }

    void start(std::chrono::milliseconds interval, std::function<void()> fire) override
    {
        m_timer.disconnect();
        QObject::connect(&m_timer, &QTimer::timeout, std::move(fire));
        m_timer.start(interval);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

std::unique_ptr<LongPressTimer> LongPressTimer::make()
{
    return std::make_unique<EventLoopTimer>();
}

LongPress::LongPress(std::chrono::milliseconds threshold, std::function<void()> onShortPress,
                     std::function<void()> onLongPress, std::unique_ptr<LongPressTimer> timer,
                     std::function<void()> readPendingKeys)
    : m_threshold(threshold)
    , m_onShortPress(std::move(onShortPress))
    , m_onLongPress(std::move(onLongPress))
    , m_timer(std::move(timer))
    , m_readPendingKeys(std::move(readPendingKeys))
{
}

void LongPress::keyDown(std::optional<KeyEventTime> at)
{
    ++m_presses;
    m_held = true;
    m_pressedAt = at;
    m_longActionShown = false;
    m_timer->start(m_threshold, [this] { thresholdReached(); });
}

void LongPress::thresholdReached()
{
    // The timer fires on the loop's time: a release the system saw in time may still wait unread.
    // Read now, it ends this press itself, as a short one.
    const quint64 press = m_presses;
    if (m_readPendingKeys) {
        m_readPendingKeys();
    }
    if (press != m_presses || !m_held) {
        return;
    }
    showLongAction();
}

void LongPress::showLongAction()
{
    if (m_longActionShown) {
        return;
    }
    m_longActionShown = true;
    m_onLongPress();
}

void LongPress::keyUp(std::optional<KeyEventTime> at)
{
    m_timer->stop();
    m_held = false;
    if (!m_longActionShown) {
        // Held long enough by the system's clock, though the loop was too busy to run the timer.
        if (heldPastThreshold(at)) {
            showLongAction();
        } else {
            m_onShortPress();
        }
    }
    m_longActionShown = false;
}

bool LongPress::heldPastThreshold(std::optional<KeyEventTime> releasedAt) const
{
    return releasedAt && m_pressedAt && releasedAt->since(*m_pressedAt) >= m_threshold;
}
