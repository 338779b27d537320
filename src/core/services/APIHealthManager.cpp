/*
 * Keeps one reachable-or-unreachable status and turns a change of it into a signal, a notification
 * and the start or stop of a repeating probe. markUnhealthy() and markHealthy() go through
 * setStatus(), which queues followStatus() to bring the timer in line. While the timer runs,
 * performHealthCheck() awaits the probe, and a normal return leads back to markHealthy(), which
 * also runs the registered callbacks.
 */
#include "APIHealthManager.h"

#include "APIConnectionStatusPayload.h"
#include "APIError.h"
#include "core/Logger.h"
#include "core/NotificationCenter.h"
#include "core/NotificationNames.h"

#include <QPointer>

namespace {

QString address(const void* instance)
{
    return QString::asprintf("%p", instance);
}

// Seconds as a decimal number that always shows a fraction ("5.0", "0.05").
QString seconds(std::chrono::milliseconds interval)
{
    const double value = double(interval.count()) / 1000.0;
    QString text = QString::number(value, 'g', 12);
    // 5000 ms gives "5" and becomes "5.0"; 50 ms gives "0.05" and stays as it is.
    if (!text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

} // namespace

APIHealthManager::APIHealthManager(Logger& logger, NotificationCenter& notifications, Probe probe,
                                   std::chrono::milliseconds retryInterval)
    : m_logger(logger)
    , m_notifications(notifications)
    , m_probe(std::move(probe))
    , m_retryInterval(retryInterval)
{
}

void APIHealthManager::setStatus(APIConnectionStatus status)
{
    // Stored before anything is announced, so that a slot or observer that asks for status() sees
    // the new value.
    m_status = status;
    Q_EMIT statusChanged(status);
    m_notifications.post(NotificationNames::apiConnectionStatusDidChange,
                         APIConnectionStatusPayload{status}.toUserInfo());
    // Deferred, and reading the status afresh: a quick unreachable-then-reachable pair ends with no probe.
    QMetaObject::invokeMethod(this, &APIHealthManager::followStatus, Qt::QueuedConnection);
}

void APIHealthManager::followStatus()
{
    if (m_status == APIConnectionStatus::unhealthy) {
        QLOG(m_logger, LogLevel::warning, "status", QStringLiteral("🔄 Starting health check due to unhealthy status"));
        startHealthCheck();
    } else {
        QLOG(m_logger, LogLevel::info, "status", QStringLiteral("✅ Stopping health check - API is healthy"));
        stopHealthCheck();
    }
}

void APIHealthManager::startHealthCheck()
{
    QLOG(m_logger, LogLevel::info, "startHealthCheck()",
         QStringLiteral("startHealthCheck() in instance: ") + address(this));
    // Dropping an earlier timer keeps a single one running; the first probe comes a full interval
    // after this call, not at once.
    stopHealthCheck();
    QLOG(m_logger, LogLevel::info, "startHealthCheck()",
         QStringLiteral("⏰ Starting health check timer with ") + seconds(m_retryInterval) +
             QStringLiteral(" second interval"));
    m_healthCheckTimer = std::make_unique<QTimer>();
    m_healthCheckTimer->setInterval(m_retryInterval);
    // A tick does not wait for an earlier probe: probes may overlap.
    connect(m_healthCheckTimer.get(), &QTimer::timeout, this, [this] { performHealthCheck(); });
    m_healthCheckTimer->start();
}

void APIHealthManager::stopHealthCheck()
{
    QLOG(m_logger, LogLevel::info, "stopHealthCheck()",
         QStringLiteral("stopHealthCheck() in instance: ") + address(this));
    // Ends the ticks only. A probe already under way goes on and may still mark the backend
    // reachable.
    m_healthCheckTimer.reset();
}

QCoro::Task<> APIHealthManager::performHealthCheck()
{
    QLOG(m_logger, LogLevel::info, "performHealthCheck()", QStringLiteral("🏥 Performing health check..."));
    // The probe outlives neither its copy here nor this monitor's check below.
    const Probe probe = m_probe;
    // The manager may be destroyed while the probe is awaited, so members are touched afterwards
    // only if this pointer still holds.
    const QPointer<APIHealthManager> self(this);
    try {
        co_await probe();
    } catch (...) {
        if (self) {
            QLOG(m_logger, LogLevel::error, "performHealthCheck()",
                 QStringLiteral("❌ Health check failed: ") + printedForm(std::current_exception()));
        }
        co_return;
    }
    if (self) {
        markHealthy();
    }
}

void APIHealthManager::markUnhealthy()
{
    // Repeated failures during one outage stop here; otherwise each would post again and restart
    // the timer, pushing the next probe back.
    if (m_status == APIConnectionStatus::unhealthy) {
        return;
    }
    QLOG(m_logger, LogLevel::warning, "markUnhealthy()", QStringLiteral("⚠️ API connection marked as unhealthy"));
    setStatus(APIConnectionStatus::unhealthy);
}

void APIHealthManager::markHealthy()
{
    if (m_status == APIConnectionStatus::healthy) {
        return;
    }
    QLOG(m_logger, LogLevel::info, "markHealthy()", QStringLiteral("✅ API connection restored"));
    // Comes before the callbacks, so they already see the healthy status; the timer itself goes
    // later, when the queued followStatus() runs.
    setStatus(APIConnectionStatus::healthy);
    // Callbacks may add callbacks; iterate over the list as it was.
    const auto callbacks = m_onHealthyCallbacks;
    for (const auto& callback : callbacks) {
        callback();
    }
}

void APIHealthManager::addOnHealthyCallback(std::function<void()> callback)
{
    // A callback added while the backend is reachable is not run now but at the next recovery.
    // What it captures must stay valid as long as the manager can call it.
    m_onHealthyCallbacks.push_back(std::move(callback));
}
