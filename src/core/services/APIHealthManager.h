#pragma once

#include "APIConnectionStatus.h"
#include "ReachabilityMarks.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <vector>

class Logger;
class NotificationCenter;

// The process-wide record of whether the backend is reachable. Backend calls mark it; every
// change is posted as "APIConnectionStatusDidChange" (user info "status"); while the backend is
// unreachable a probe runs every retry interval; each recovery runs the registered callbacks.
// Lives on the main thread: marks, posts and callbacks all happen there.
class APIHealthManager : public QObject, public ReachabilityMarks {
    Q_OBJECT
    Q_PROPERTY(APIConnectionStatus status READ status NOTIFY statusChanged)
public:
    // One probe of the backend; a normal return means it answered.
    using Probe = std::function<QCoro::Task<>()>;

    APIHealthManager(Logger& logger, NotificationCenter& notifications, Probe probe,
                     std::chrono::milliseconds retryInterval = std::chrono::seconds(5));

    APIConnectionStatus status() const { return m_status; }
    std::chrono::milliseconds retryInterval() const { return m_retryInterval; }
    // The probe timer; present only while probing.
    const QTimer* healthCheckTimer() const { return m_healthCheckTimer.get(); }

    void startHealthCheck();
    void stopHealthCheck();
    // One probe: marks the backend reachable when it answers; a failure is only logged (the probe's
    // own call makes its marks).
    QCoro::Task<> performHealthCheck();

    void markUnhealthy() override;
    void markHealthy() override;

    // Runs, in the order added, at every change from unreachable to reachable. There is no removal.
    void addOnHealthyCallback(std::function<void()> callback);

Q_SIGNALS:
    void statusChanged(APIConnectionStatus status);

private:
    void setStatus(APIConnectionStatus status);
    void followStatus();

    Logger& m_logger;
    NotificationCenter& m_notifications;
    Probe m_probe;
    std::unique_ptr<QTimer> m_healthCheckTimer;
    std::chrono::milliseconds m_retryInterval;
    std::vector<std::function<void()>> m_onHealthyCallbacks;
    APIConnectionStatus m_status = APIConnectionStatus::healthy;
};
