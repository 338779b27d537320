#pragma once

#include "CapturedLog.h"
#include "QtPrinters.h"
#include "ShortcutKeysAsShipped.h"
#include "TaskOutcome.h"
#include "TestEnvironment.h"
#include "core/UserDefaults.h"
#include "fakes/FakeUserNotifications.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/RecordingAlertPresenter.h"
#include "tips/FeatureNotificationManager.h"
#include "tips/UsageTracker.h"

#include <gtest/gtest.h>
#include <memory>

// A tracker and its notification manager over a fake notification service, a fixed clock (UTC
// calendar) and the test's own defaults file. The scheduled checks are an hour away, so only
// what a test calls runs.
class UsageFixture : public ::testing::Test {
protected:
    static inline const QUrl userNotes{QStringLiteral("https://docs.example.com/user-notes")};
    static inline const QUrl manual{QStringLiteral("https://docs.example.com/manual")};

    UsageFixture() { rebuild(QTimeZone::utc()); }

    // A new tracker that counts whole days in `zone`.
    void rebuild(const QTimeZone& zone)
    {
        tracker.reset();
        tracker = std::make_unique<UsageTracker>(
            defaults, [this]() -> FeatureNotificationManager& { return manager; }, alerts, log.logger(),
            UsageTiming{[this] { return now; }, zone, std::chrono::hours(1), std::chrono::hours(1)},
            shortcutKeysAsShipped());
    }

    // Seconds since 1970 of now minus `seconds`.
    double ago(double seconds) const { return static_cast<double>(now.toMSecsSinceEpoch()) / 1000.0 - seconds; }
    static constexpr double minute = 60;
    static constexpr double hour = 3600;
    static constexpr double day = 86400;
    double nowSeconds() const { return ago(0); }

    // Forgets every use, tip and check.
    void clearUsageKeys()
    {
        for (const UsageAction action : allUsageActions) {
            defaults.remove(UsageTracker::countPrefix + rawValue(action));
            defaults.remove(UsageTracker::lastUsedPrefix + rawValue(action));
        }
        for (const char* type : {"magic_copy_basic", "write_mode_introduction", "spell_introduction",
                                 "ask_mode_introduction", "agent_mode_introduction"})
            defaults.remove(UsageTracker::lastReminderPrefix + QLatin1String(type));
        for (const QString& key :
             {UsageTracker::installationTimeKey, UsageTracker::periodicCheckKey, UsageTracker::lastNotificationSentKey})
            defaults.remove(key);
    }

    double stored(const QString& key) { return defaults.doubleValue(key, 0); }

    void runCheck() { runTask(tracker->checkForFeatureReminders()); }

    QDateTime now{QDate(2026, 1, 15), QTime(12, 0), QTimeZone::utc()};
    UserDefaults defaults{TestEnvironment::home() + QStringLiteral("/Quorbelle.conf")};
    CapturedLog log;
    FakeUserNotifications center;
    FakeWorkspace workspace;
    RecordingAlertPresenter alerts;
    FeatureNotificationManager manager{
        center, defaults, workspace, log.logger(), FeatureNotificationManager::Pages{userNotes, manual}, [this] {
            return now;
        }};
    std::unique_ptr<UsageTracker> tracker;
};
