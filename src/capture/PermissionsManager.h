#pragma once

#include "Permission.h"

#include "core/Logger.h"
#include "core/NotificationCenter.h"
#include "platform/PermissionProbe.h"

#include <QObject>
#include <QTimer>
#include <memory>

// Watches whether every permission is granted, while someone asks it to, and posts
// "PermissionsStatusDidChange" (with the missing permissions) each time that flips.
class PermissionsManager : public QObject {
    Q_OBJECT
public:
    PermissionsManager(PermissionProbe& probe, NotificationCenter& notifications, Logger& logger);

    // Restarts the two-second poll and checks at once.
    void startMonitoring();
    void stopMonitoring();
    // One poll step.
    void checkPermissions();

    bool isMonitoring() const { return m_monitoringTimer != nullptr; }

    // Accessibility, then screen recording; the second is not asked when the first is missing.
    static bool allPermissionsGranted(PermissionProbe& probe);
    // The missing ones, in case order.
    QList<Permission> missingPermissions();

    static constexpr int kPollIntervalMs = 2000;

private:
    PermissionProbe& m_probe;
    NotificationCenter& m_notifications;
    Logger& m_logger;
    bool m_previousAllPermissionsGranted;
    std::unique_ptr<QTimer> m_monitoringTimer;
};
