/*
 * Drives the delegate's maintenance actions directly, without a launch, and checks what each
 * leaves behind. An action reads the test bed's fakes, acts on the usage data or the notification
 * service, and reports through alerts and log lines. The fakes keep everything they receive in
 * order, so alert indexes and counts build up within a test. Answers and stored times therefore
 * have to be set before the action that reads them.
 */
#include "ShellTestBed.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Gives seconds since the epoch with the fraction kept, the unit of the stored installation time.
// For example, hoursAgo(25) is the present minus 90000.
double hoursAgo(double hours)
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0 - hours * 3600;
}

} // namespace

class AppDelegateMaintenanceTest : public ::testing::Test {
protected:
    // Declared before the delegate, which is made from it and must be destroyed first.
    ShellTestBed shell;
    std::unique_ptr<AppDelegate> delegate = shell.makeDelegate();
};

TEST_F(AppDelegateMaintenanceTest, UsageStatisticsAreShownAndResetOnlyWhenConfirmed)
{
    shell.usageTracker.recordAction(UsageAction::castSpell);
    delegate->viewUsageStats();
    ASSERT_EQ(shell.alerts.alerts.size(), 1);
    EXPECT_EQ(shell.alerts.alerts[0].messageText, QStringLiteral("Usage Statistics"));
    EXPECT_EQ(shell.alerts.alerts[0].informativeText, shell.usageTracker.usageStatistics());
    EXPECT_EQ(shell.bed.log.linesContaining(QStringLiteral("Displayed usage stats: Usage Statistics:")).size(), 1);

    // The answer is an index into the alert's buttons and has to be in place before the call that
    // shows the alert.
    shell.alerts.answer = 1; // Cancel
    delegate->resetUsageData();
    ASSERT_EQ(shell.alerts.alerts.size(), 2);
    EXPECT_EQ(shell.alerts.alerts[1].messageText, QStringLiteral("Reset Usage Data"));
    EXPECT_EQ(shell.alerts.alerts[1].buttons, (QStringList{QStringLiteral("Reset"), QStringLiteral("Cancel")}));
    EXPECT_TRUE(shell.alerts.alerts[1].isWarning);
    // Cancelling must leave the single recorded cast in the store.
    EXPECT_EQ(shell.bed.defaults.integerValue(QStringLiteral("usage_count_cast_spell")), 1);

    shell.alerts.answer = 0; // Reset
    delegate->resetUsageData();
    EXPECT_EQ(shell.bed.defaults.integerValue(QStringLiteral("usage_count_cast_spell")), std::nullopt);
    // One statistics alert, one cancelled question, one confirmed question and its closing message
    // make four.
    ASSERT_EQ(shell.alerts.alerts.size(), 4);
    EXPECT_EQ(shell.alerts.alerts[3].messageText, QStringLiteral("Usage Data Reset"));
    EXPECT_EQ(shell.alerts.alerts[3].informativeText, QStringLiteral("All usage tracking data has been reset."));
    EXPECT_EQ(shell.bed.log.linesContaining(QStringLiteral("Usage data reset by user")).size(), 1);
}

TEST_F(AppDelegateMaintenanceTest, TheReminderCheckAndTheTestTipGoThroughTheNotificationService)
{
    // The check depends on the stored installation time, so it is put back four hours first.
    shell.bed.defaults.setDouble(UsageTracker::installationTimeKey, hoursAgo(4));
    delegate->triggerReminderCheck();
    delegate->sendTestFeatureNotification();

    ASSERT_EQ(shell.userNotifications.addedRequests.size(), 2);
    EXPECT_TRUE(shell.userNotifications.addedRequests[0].identifier.startsWith(QStringLiteral("magic_copy_reminder_")));
    EXPECT_EQ(shell.userNotifications.addedRequests[1].identifier, QStringLiteral("test_feature_notification"));
    // A manual check is no scheduled one.
    EXPECT_FALSE(shell.bed.defaults.contains(UsageTracker::periodicCheckKey));
    EXPECT_EQ(shell.bed.log.linesContaining(QStringLiteral("Trigger Reminder Check menu item clicked")).size(), 1);
    EXPECT_EQ(shell.bed.log.linesContaining(QStringLiteral("Test feature notification menu item clicked")).size(), 1);
}

TEST_F(AppDelegateMaintenanceTest, TheInstallationTimeCanBeMovedToNowOrADayBack)
{
    delegate->simulateOldInstallation();
    // hoursAgo reads the clock again after the action has stored its time, so the comparison
    // allows five seconds.
    EXPECT_NEAR(shell.bed.defaults.doubleValue(UsageTracker::installationTimeKey, 0), hoursAgo(25), 5);
    delegate->forceRecordInstallationTime();
    EXPECT_NEAR(shell.bed.defaults.doubleValue(UsageTracker::installationTimeKey, 0), hoursAgo(0), 5);

    ASSERT_EQ(shell.alerts.alerts.size(), 2);
    EXPECT_EQ(shell.alerts.alerts[0].messageText, QStringLiteral("Old Installation Simulated"));
    EXPECT_EQ(shell.alerts.alerts[1].messageText, QStringLiteral("Installation Time Recorded"));
    EXPECT_EQ(shell.bed.log.linesContaining(QStringLiteral("Simulate Old Installation menu item clicked")).size(), 1);
    EXPECT_EQ(shell.bed.log.linesContaining(QStringLiteral("Force Record Installation Time menu item clicked")).size(),
              1);
}
