/*
 * Checks the report the tracker builds from its stored usage data and what its maintenance calls
 * do to that data. Tests seed timestamps in the fixture's defaults, call the tracker, and then
 * look at the report text, the stored keys, the alerts, the log or the requests in the fake
 * notification center. The fixed clock at noon UTC on 15 January 2026 makes ages and printed times
 * exact. A test moves time on by changing `now`, which tracker and manager both read through their
 * callbacks.
 */
#include "UsageFixture.h"

#include <QSettings>

using UsageStatisticsTest = UsageFixture;

// With no installation time stored the report stops at "Not recorded": the age and reminder lines
// need a time to count from.
TEST_F(UsageStatisticsTest, AFreshInstallationListsEveryActionAsNeverUsed)
{
    EXPECT_EQ(tracker->usageStatistics(), QStringLiteral("Usage Statistics:\n"
                                                         "- Magic Copy: 0 times, last used: Never\n"
                                                         "- Magic Paste: 0 times, last used: Never\n"
                                                         "- Cast Spell: 0 times, last used: Never\n"
                                                         "- Write Mode: 0 times, last used: Never\n"
                                                         "- Ask Mode: 0 times, last used: Never\n"
                                                         "- Agent Mode: 0 times, last used: Never\n"
                                                         "\nInstallation Time: Not recorded\n"));
}

TEST_F(UsageStatisticsTest, ARecordedInstallationAddsItsAgeAndTheMinimumAgeTests)
{
    // Five and a half hours before noon is 06:30, and the age is cut to whole hours, so the report
    // says 5. That passes the 3 hours of the magic copy tip but not the 24 of the spell tip, hence
    // Yes and No.
    defaults.setDouble(QStringLiteral("usage_installation_time"), ago(5 * hour + 30 * minute));
    tracker->recordAction(UsageAction::magicPaste);
    tracker->recordAction(UsageAction::magicPaste);
    EXPECT_EQ(tracker->usageStatistics(),
              QStringLiteral("Usage Statistics:\n"
                             "- Magic Copy: 0 times, last used: Never\n"
                             "- Magic Paste: 2 times, last used: 2026-01-15 12:00:00 +0000\n"
                             "- Cast Spell: 0 times, last used: Never\n"
                             "- Write Mode: 0 times, last used: Never\n"
                             "- Ask Mode: 0 times, last used: Never\n"
                             "- Agent Mode: 0 times, last used: Never\n"
                             "\nInstallation Time: 2026-01-15 06:30:00 +0000\n"
                             "Hours Since Installation: 5\n"
                             "Magic Copy Reminder - Min Hours Required: 3\n"
                             "Magic Copy Reminder - Can Send: Yes\n"
                             "Spell Reminder - Min Hours Required: 24\n"
                             "Spell Reminder - Can Send: No\n"));
}

TEST_F(UsageStatisticsTest, ResetKeepsOnlyTheInstallationTime)
{
    defaults.setDouble(QStringLiteral("usage_installation_time"), ago(10 * day));
    for (const UsageAction action : allUsageActions)
        tracker->recordAction(action);
    for (const char* type : {"magic_copy_basic", "write_mode_introduction", "spell_introduction",
                             "ask_mode_introduction", "agent_mode_introduction"})
        tracker->recordReminderSent(QLatin1String(type));
    tracker->recordNotificationSent();
    defaults.setDouble(QStringLiteral("usage_periodic_check_last_run"), ago(minute));
    // The key list comes from the file through a separate QSettings, so pending values must be
    // written out first.
    defaults.flush();
    const QStringList keys = QSettings(defaults.filePath(), QSettings::IniFormat).allKeys();
    // Six actions with a count and a last use make 12 keys, five tips add 5, and the notification,
    // periodic check and installation times add 3. Without this count the loop below could pass on
    // an empty list.
    ASSERT_EQ(keys.size(), 20) << keys.join(QLatin1Char(' ')).toStdString();

    tracker->resetAllUsageData();

    for (const QString& key : keys) {
        if (key != QStringLiteral("usage_installation_time")) {
            EXPECT_FALSE(defaults.contains(key)) << key.toStdString();
        }
    }
    // Exact equality of doubles works because the clock has not moved: ago() repeats the
    // calculation that gave the stored value.
    EXPECT_EQ(stored(QStringLiteral("usage_installation_time")), ago(10 * day));
    EXPECT_EQ(log.linesContaining(QStringLiteral("[INFO]")).filter(QStringLiteral("🗑️ RESET ALL DATA:")).size(),
              1);
    EXPECT_EQ(log.linesContaining(QStringLiteral("  - Cleared global notification timestamp")).size(), 1);

    // The next activation catches up at once, and that check may send a tip.
    tracker->appDidBecomeActive();
    // The reset also dropped the global tip time, so no cooldown holds the tip back, and the kept
    // installation time is old enough for the first one.
    EXPECT_EQ(center.addedRequests.size(), 1);
}

TEST_F(UsageStatisticsTest, ASimulatedOldInstallationPassesOnlyTheFirstTipsMinimumAges)
{
    tracker->simulateOldInstallation();

    // 90000 seconds are 25 hours, one more than the spell tip needs. Noon minus 25 hours is the
    // 11:00 of the day before that the alert and the log show.
    EXPECT_EQ(stored(QStringLiteral("usage_installation_time")), ago(90000));
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().messageText, QStringLiteral("Old Installation Simulated"));
    EXPECT_EQ(alerts.alerts.first().informativeText,
              QStringLiteral("Installation time simulated as: 2026-01-14 11:00:00 +0000\n"
                             "This should now allow reminder notifications to be sent."));
    EXPECT_EQ(alerts.alerts.first().buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(
        log.linesContaining(QStringLiteral("🔧 SIMULATED old installation time: 2026-01-14 11:00:00 +0000")).size(), 1);

    EXPECT_TRUE(tracker->checkMagicCopyReminderRule());
    tracker->recordAction(UsageAction::magicCopy);
    tracker->recordAction(UsageAction::magicPaste);
    EXPECT_TRUE(tracker->checkWriteModeReminderRule());
    EXPECT_TRUE(tracker->checkSpellReminderRule());
    // 25 hours are too few for these two tips. Each refusal writes one log line, which gives the 2
    // counted below.
    EXPECT_FALSE(tracker->checkAskModeReminderRule());
    EXPECT_FALSE(tracker->checkAgentModeReminderRule());
    EXPECT_EQ(log.linesContaining(QStringLiteral("reminder - not enough time since installation")).size(), 2);
}

TEST_F(UsageStatisticsTest, AForcedInstallationTimeReplacesTheStoredOne)
{
    defaults.setDouble(QStringLiteral("usage_installation_time"), ago(30 * day));
    // Unlike recordInstallationTime(), which keeps a stored time, this call overwrites it, so the
    // 30-day age drops to zero.
    tracker->forceRecordInstallationTime();

    EXPECT_EQ(stored(QStringLiteral("usage_installation_time")), nowSeconds());
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().messageText, QStringLiteral("Installation Time Recorded"));
    EXPECT_EQ(alerts.alerts.first().informativeText,
              QStringLiteral("Installation time has been force recorded as: 2026-01-15 12:00:00 +0000"));
}

TEST_F(UsageStatisticsTest, AManualCheckKeepsThePeriodicStampAndHonoursTheCooldown)
{
    defaults.setDouble(QStringLiteral("usage_installation_time"), ago(10 * day));
    defaults.setDouble(QStringLiteral("usage_periodic_check_last_run"), ago(5 * hour));
    // The last tip is 23 hours old, an hour short of the cooldown, so the first check sends
    // nothing although the installation is old enough.
    defaults.setDouble(QStringLiteral("usage_last_notification_sent_global"), ago(23 * hour));

    runTask(tracker->manualPeriodicCheck());
    EXPECT_TRUE(center.addedRequests.isEmpty());
    EXPECT_EQ(
        log.linesContaining(QStringLiteral("[DEBUG]")).filter(QStringLiteral("Manual periodic check triggered")).size(),
        1);

    // At exactly 24 hours the cooldown is over, so the same call now sends one tip.
    now = now.addSecs(3600);
    runTask(tracker->manualPeriodicCheck());
    EXPECT_EQ(center.addedRequests.size(), 1);
    // The stored instant is unchanged: 5 hours before the old clock is 6 hours before the moved
    // one. A manual check that stamped itself would leave ago(0) here.
    EXPECT_EQ(stored(QStringLiteral("usage_periodic_check_last_run")), ago(6 * hour));
}
