#include "LongPress.h"

#include <QTimer>

namespace {

class EventLoopTimer : public LongPressTimer {
public:
    EventLoopTimer() { m_timer.setSingleShot(true); }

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
                     std::function<void()> onLongPress, std::unique_ptr<LongPressTimer> timer)
    : m_threshold(threshold)
    , m_onShortPress(std::move(onShortPress))
    , m_onLongPress(std::move(onLongPress))
    , m_timer(std::move(timer))
{
}

void LongPress::keyDown()
{
    m_longActionShown = false;
    m_timer->start(m_threshold, [this] { thresholdReached(); });
}

void LongPress::thresholdReached()
{
    if (m_longActionShown) {
        return;
    }
    m_longActionShown = true;
    m_onLongPress();
}

void LongPress::keyUp()
{
    m_timer->stop();
    if (!m_longActionShown) {
        m_onShortPress();
    }
    m_longActionShown = false;
}
