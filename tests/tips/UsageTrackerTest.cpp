/*
 * Checks how the tracker records uses and how its time rules round and compare ages, then how its
 * timers are set up. Most tests write a timestamp relative to the fixture's clock, ask the tracker
 * one question and compare the answer with the log lines it wrote. Table-driven tests share one
 * tracker, one defaults file and one growing log across their rows, so each row first removes the
 * key it depends on. The schedule test builds its own trackers, because the fixture's timers are
 * an hour away.
 */
#include "UsageFixture.h"

#include <QTest>

using UsageTrackerTest = UsageFixture;

TEST_F(UsageTrackerTest, EachRecordedActionCountsAndStampsItsUse)
{
    for (int use = 0; use < 6; ++use) {
        // The clock moves before each use, so the six stamps differ and the one left at the end
        // must be the latest, equal to `now`.
        now = now.addSecs(60);
        tracker->recordAction(UsageAction::castSpell);
    }
    EXPECT_EQ(defaults.integerValue(QStringLiteral("usage_count_cast_spell")), 6);
    EXPECT_EQ(stored(QStringLiteral("usage_last_used_cast_spell")), nowSeconds());
    EXPECT_EQ(tracker->lastUsedDate(UsageAction::castSpell), now);
    EXPECT_EQ(tracker->lastUsedDate(UsageAction::magicCopy), std::nullopt);
    EXPECT_EQ(
        log.linesContaining(QStringLiteral("[INFO]")).filter(QStringLiteral("📊 ACTION RECORDED: cast_spell")).size(),
        6);
}

TEST_F(UsageTrackerTest, InstallationTimeKeepsTheFirstRun)
{
    tracker->recordInstallationTime();
    const double first = nowSeconds();
    // Three days later the second call finds a stored time and must leave it alone; replacing it
    // would restart the age that the minimum-age rules count from.
    now = now.addDays(3);
    tracker->recordInstallationTime();

    EXPECT_EQ(stored(QStringLiteral("usage_installation_time")), first);
    EXPECT_EQ(log.linesContaining(QStringLiteral("📅 INSTALLATION TIME RECORDED: 2026-01-15 12:00:00 +0000")).size(), 1);
    // The line above pins the text with its date; this count also rules out a second line with
    // another date.
    EXPECT_EQ(log.linesContaining(QStringLiteral("INSTALLATION TIME RECORDED")).size(), 1);
}

TEST_F(UsageTrackerTest, UsedWithinCountsWholeDaysAndAFutureUseAsUsed)
{
    struct Case {
        const char* name;
        std::optional<double> lastUsedAgo;
        bool used;
    };
    // Ages are cut to whole days and compared with the limit of 7: 7 days 23 hours counts as 7 and
    // is within, 8 days is not. A future use gives a difference of zero or less, which is also
    // within the limit.
    const Case cases[] = {
        {"7 days 23 hours ago", 7 * day + 23 * hour, true},
        {"8 days ago", 8 * day, false},
        {"never", std::nullopt, false},
        {"an hour in the future", -hour, true},
    };
    for (const Case& c : cases) {
        // Clears the previous row's value, without which the "never" row would find the stamp from
        // 8 days ago.
        defaults.remove(QStringLiteral("usage_last_used_ask_mode"));
        if (c.lastUsedAgo)
            defaults.setDouble(QStringLiteral("usage_last_used_ask_mode"), ago(*c.lastUsedAgo));
        EXPECT_EQ(tracker->hasUsedAction(UsageAction::askMode, 7), c.used) << c.name;
    }
    EXPECT_EQ(log.linesContaining(QStringLiteral("[DEBUG]"))
                  .filter(QStringLiteral("🔍 hasUsedAction(ask_mode, within: 7): NO - never used"))
                  .size(),
              1);
}

TEST_F(UsageTrackerTest, MinimumAgeCountsWholeHoursSinceInstallation)
{
    struct Case {
        const char* name;
        std::optional<double> installedAgo;
        bool oldEnough;
        const char* line; // the DEBUG line it writes, if any
    };
    // The need is 3 whole hours: 2 hours 59 minutes is cut to 2 and refused, exactly 3 hours
    // passes. A future installation gives -1, which is refused and logged with its sign.
    const Case cases[] = {
        {"2 hours 59 minutes", 2 * hour + 59 * minute, false,
         "🔍 hasMinimumTimeSinceInstallation: NO - only 2 hours since installation (need 3)"},
        {"3 hours", 3 * hour, true, nullptr},
        {"not recorded", std::nullopt, false, "🔍 hasMinimumTimeSinceInstallation: NO - installation time not recorded"},
        {"an hour in the future", -hour, false,
         "🔍 hasMinimumTimeSinceInstallation: NO - only -1 hours since installation (need 3)"},
    };
    for (const Case& c : cases) {
        defaults.remove(QStringLiteral("usage_installation_time"));
        if (c.installedAgo)
            defaults.setDouble(QStringLiteral("usage_installation_time"), ago(*c.installedAgo));
        // The log keeps the lines of earlier rows, so its length is noted here and mid() then
        // yields just what this call wrote.
        const int linesBefore = static_cast<int>(log.lines().size());
        EXPECT_EQ(tracker->hasMinimumTimeSinceInstallation(3), c.oldEnough) << c.name;
        const QStringList written = log.lines().mid(linesBefore);
        // A refusal writes exactly one DEBUG line with its reason; a pass writes nothing at all.
        if (c.line) {
            ASSERT_EQ(written.size(), 1) << c.name;
            EXPECT_TRUE(written.first().contains(QStringLiteral("[DEBUG]"))) << c.name;
            EXPECT_TRUE(written.first().endsWith(QString::fromUtf8(c.line))) << written.first().toStdString();
        } else {
            EXPECT_TRUE(written.isEmpty()) << c.name;
        }
    }
}

TEST_F(UsageTrackerTest, ActivationCatchesUpOnlyAfterAWholeHourWithoutACheck)
{
    struct Case {
        const char* name;
        std::optional<double> lastCheckAgo;
        bool checks;
    };
    // The time since the last check is cut to whole hours and must reach 1: 59 minutes gives 0 and
    // 60 minutes gives 1. A future stamp gives -2 and so starts no check, while a missing stamp
    // starts one at once.
    const Case cases[] = {
        {"59 minutes", 59 * minute, false},
        {"60 minutes", 60 * minute, true},
        {"no check yet", std::nullopt, true},
        {"a check in the future", -2 * hour, false},
    };
    // A recent tip keeps every check short: it ends at the cooldown.
    defaults.setDouble(QStringLiteral("usage_last_notification_sent_global"), ago(hour));
    for (const Case& c : cases) {
        defaults.remove(QStringLiteral("usage_periodic_check_last_run"));
        if (c.lastCheckAgo)
            defaults.setDouble(QStringLiteral("usage_periodic_check_last_run"), ago(*c.lastCheckAgo));
        // Reads as 0 when the key is absent, but it is compared only in the rows that run no
        // check, and both of those have a stamp.
        const double stampBefore = stored(QStringLiteral("usage_periodic_check_last_run"));
        const qsizetype checksBefore = log.linesContaining(QStringLiteral("🎯 Checking feature reminders...")).size();

        tracker->appDidBecomeActive();

        const qsizetype checks = log.linesContaining(QStringLiteral("🎯 Checking feature reminders...")).size();
        EXPECT_EQ(checks - checksBefore, c.checks ? 1 : 0) << c.name;
        // A check stamps the time even when the cooldown ends it early, as it does in this test;
        // without a check the old stamp stays.
        EXPECT_EQ(stored(QStringLiteral("usage_periodic_check_last_run")), c.checks ? nowSeconds() : stampBefore)
            << c.name;
    }
    // The four messages counted from here on belong to one row each: 60 minutes logs 1h, no stamp
    // logs the initial check, 59 minutes logs 0 hours and the future stamp logs -2.
    EXPECT_EQ(log.linesContaining(QStringLiteral("⚠️ MISSED CHECK DETECTED (1h since last check) - running now..."))
                  .size(),
              1);
    EXPECT_EQ(log.linesContaining(QStringLiteral("🚀 NO PREVIOUS CHECK FOUND - running initial check...")).size(), 1);
    EXPECT_EQ(log.linesContaining(QStringLiteral("✅ No missed check - last check was 0 hours ago")).size(), 1);
    EXPECT_EQ(log.linesContaining(QStringLiteral("✅ No missed check - last check was -2 hours ago")).size(), 1);
}

TEST_F(UsageTrackerTest, WholeDaysFollowTheLocalCalendarAcrossADaylightSavingChange)
{
    const QTimeZone berlin("Europe/Berlin");
    // Stops here if the system's time zone data lacks the zone, as the dates below would mean
    // nothing without it.
    ASSERT_TRUE(berlin.isValid());
    rebuild(berlin);
    // Noon to noon over the spring change: 23 hours, but a whole calendar day.
    now = QDateTime(QDate(2026, 3, 29), QTime(12, 0), berlin);
    defaults.setDouble(QStringLiteral("usage_last_used_magic_copy"),
                       QDateTime(QDate(2026, 3, 28), QTime(12, 0), berlin).toMSecsSinceEpoch() / 1000.0);
    // The calendar says one day, so a limit of 0 fails and a limit of 1 passes. Dividing the 23
    // elapsed hours by 24 would give 0 days and make this first answer true.
    EXPECT_FALSE(tracker->hasUsedAction(UsageAction::magicCopy, 0));
    EXPECT_TRUE(tracker->hasUsedAction(UsageAction::magicCopy, 1));
}

TEST(UsageTrackerSchedule, ChecksThirtySecondsAfterStartThenHourly)
{
    UserDefaults defaults(TestEnvironment::home() + QStringLiteral("/Quorbelle.conf"));
    CapturedLog log;
    FakeUserNotifications center;
    FakeWorkspace workspace;
    RecordingAlertPresenter alerts;
    FeatureNotificationManager manager(center, defaults, workspace, log.logger(), {});
    // No timing is passed, so this tracker shows the default schedule. It is only inspected: its
    // first check is 30 seconds away, longer than this test waits.
    const UsageTracker production(
        defaults, [&]() -> FeatureNotificationManager& { return manager; }, alerts, log.logger());
    EXPECT_TRUE(production.initialCheckTimer()->isSingleShot());
    EXPECT_EQ(production.initialCheckTimer()->interval(), 30000);
    EXPECT_FALSE(production.periodicTimer()->isSingleShot());
    EXPECT_EQ(production.periodicTimer()->interval(), 3600000);
    EXPECT_TRUE(production.periodicTimer()->isActive());

    // Shortened, the first check comes on its own and stamps its time.
    UsageTracker quick(
        defaults, [&]() -> FeatureNotificationManager& { return manager; }, alerts, log.logger(),
        UsageTiming{[] { return QDateTime::currentDateTimeUtc(); }, QTimeZone::utc(), std::chrono::milliseconds(10),
                    std::chrono::hours(1)});
    // Waiting runs the event loop, which lets the 10 millisecond timer fire. The stamp can only
    // come from `quick`, as the other tracker's first check is still far off.
    EXPECT_TRUE(QTest::qWaitFor([&] { return defaults.doubleValue(UsageTracker::periodicCheckKey, 0) > 0; }));
    EXPECT_EQ(log.linesContaining(QStringLiteral("🔄 Periodic check at ")).size(), 1);
}
