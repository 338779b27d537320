/*
 * Polls the probe on a timer and compares "everything granted" with the last known answer. A flip
 * in either direction is logged, posted with the list of missing permissions and remembered for
 * the next comparison.
 */
#include "PermissionsManager.h"

#include "PermissionsStatusPayload.h"
#include "core/BoolText.h"
#include "core/NotificationNames.h"

// The starting state is read from the probe here, so the first check posts only if something
// changed since construction.
PermissionsManager::PermissionsManager(PermissionProbe& probe, NotificationCenter& notifications, Logger& logger)
    : m_probe(probe)
    , m_notifications(notifications)
    , m_logger(logger)
    , m_previousAllPermissionsGranted(allPermissionsGranted(probe))
{
}

bool PermissionsManager::allPermissionsGranted(PermissionProbe& probe)
{
    return probe.isAccessibilityGranted() && probe.isScreenRecordingGranted();
}

QList<Permission> PermissionsManager::missingPermissions()
{
    QList<Permission> missing;
    for (Permission permission : Permissions::all) {
        if (!Permissions::isGranted(permission, m_probe)) {
            missing.append(permission);
        }
    }
    return missing;
}

void PermissionsManager::startMonitoring()
{
    QLOG(m_logger, LogLevel::debug, "startMonitoring()", QStringLiteral("Starting permissions monitoring"));
    // Drops a running timer first, so repeated starts never leave two polls going.
    stopMonitoring();
    m_monitoringTimer = std::make_unique<QTimer>();
    connect(m_monitoringTimer.get(), &QTimer::timeout, this, &PermissionsManager::checkPermissions);
    m_monitoringTimer->start(kPollIntervalMs);
    // The timer first fires after a full interval, so this check covers the first 2000 ms.
    checkPermissions();
}

void PermissionsManager::stopMonitoring()
{
    QLOG(m_logger, LogLevel::debug, "stopMonitoring()", QStringLiteral("Stopping permissions monitoring"));
    // Destroying the timer ends the poll, and the null pointer is what isMonitoring() reads.
    // Calling this with no timer is harmless.
    m_monitoringTimer.reset();
}

void PermissionsManager::checkPermissions()
{
    const QList<Permission> missing = missingPermissions();
    const bool allGranted = missing.isEmpty();
    // Only the overall answer is compared: going from one missing permission to two is false both
    // times, so nothing is posted.
    if (allGranted == m_previousAllPermissionsGranted) {
        QLOG(m_logger, LogLevel::debug, "checkPermissions()", QStringLiteral("Permissions status did not change"));
        return;
    }
    QLOG(m_logger, LogLevel::debug, "checkPermissions()",
         QStringLiteral("Permissions status changed: all granted = ") + boolText(allGranted));
    // On this desktop a permission is missing for a reason the user can act on: say which.
    for (Permission permission : missing) {
        QLOG(m_logger, LogLevel::warning, "checkPermissions()",
             Permissions::symbolDescription(permission) + QStringLiteral(" missing: ") +
                 Permissions::missingReason(permission, m_probe));
    }
    m_notifications.post(NotificationNames::permissionsStatusDidChange, PermissionsStatusPayload{missing}.toUserInfo());
    m_previousAllPermissionsGranted = allGranted;
}
