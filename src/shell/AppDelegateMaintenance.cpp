/*
 * Carries out the menu's usage-tracking and test commands by passing each one to the usage tracker
 * or the feature notifications. Results and questions appear in modal alerts, so those methods do
 * not go on until the alert returns. The data itself stays with the tracker, and nothing is kept
 * here between calls.
 */
#include "AppDelegate.h"

#include "core/AlertPresenter.h"
#include "core/Logger.h"
#include "tips/FeatureNotificationManager.h"
#include "tips/UsageTracker.h"

void AppDelegate::sendTestFeatureNotification()
{
    QLOG(m_services.logger, LogLevel::debug, "sendTestFeatureNotification()",
         QStringLiteral("Test feature notification menu item clicked"));
    m_services.featureNotifications().sendTestNotification();
}

void AppDelegate::viewUsageStats()
{
    // The text is fetched once, so the alert and the log entry show the same figures even if usage
    // is recorded while the alert is open.
    const QString statistics = m_services.usageTracker().usageStatistics();
    m_services.alerts().runModal({QStringLiteral("Usage Statistics"), statistics});
    QLOG(m_services.logger, LogLevel::debug, "viewUsageStats()",
         QStringLiteral("Displayed usage stats: ") + statistics);
}

void AppDelegate::resetUsageData()
{
    // This is the index of "Reset" in the button list below, so the two must change together.
    // "Cancel" has index 1, and any answer other than 0 leaves the data untouched.
    const int reset = 0;
    const int answer = m_services.alerts().runModal(
        {QStringLiteral("Reset Usage Data"),
         QStringLiteral("Are you sure you want to reset all usage tracking data? This cannot be undone."),
         {QStringLiteral("Reset"), QStringLiteral("Cancel")},
         true});
    if (answer != reset)
        return;
    m_services.usageTracker().resetAllUsageData();
    QLOG(m_services.logger, LogLevel::debug, "resetUsageData()", QStringLiteral("Usage data reset by user"));
    // Shown after resetAllUsageData() has returned, so the confirmation never precedes the reset.
    m_services.alerts().runModal(
        {QStringLiteral("Usage Data Reset"), QStringLiteral("All usage tracking data has been reset.")});
}

void AppDelegate::triggerReminderCheck()
{
    QLOG(m_services.logger, LogLevel::debug, "triggerReminderCheck()",
         QStringLiteral("Trigger Reminder Check menu item clicked"));
    m_services.usageTracker().manualPeriodicCheck();
}

void AppDelegate::forceRecordInstallationTime()
{
    QLOG(m_services.logger, LogLevel::debug, "forceRecordInstallationTime()",
         QStringLiteral("Force Record Installation Time menu item clicked"));
    m_services.usageTracker().forceRecordInstallationTime();
}

void AppDelegate::simulateOldInstallation()
{
    QLOG(m_services.logger, LogLevel::debug, "simulateOldInstallation()",
         QStringLiteral("Simulate Old Installation menu item clicked"));
    m_services.usageTracker().simulateOldInstallation();
}
