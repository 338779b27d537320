#pragma once

#include "UsageAction.h"
#include "platform/ShortcutText.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AlertPresenter;
class FeatureNotificationManager;
class Logger;
class UserDefaults;

// The tracker's clock and calendar, and the delays of its scheduled tip checks.
struct UsageTiming {
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    // Whole days are counted in this zone's calendar.
    QTimeZone timeZone = QTimeZone::systemTimeZone();
    std::chrono::milliseconds initialCheckDelay{std::chrono::seconds(30)};
    std::chrono::milliseconds checkInterval{std::chrono::seconds(3600)};
};

// Counts how often and when the user starts each main feature, remembers when the application
// first ran, and runs the feature-tip check: 30 s after start, hourly from start, and when the
// application becomes active after a whole hour without a check. Everything it knows lives in the
// user defaults. Main thread only; one tip check runs at a time.
class UsageTracker : public QObject {
    Q_OBJECT
public:
    static inline const QString countPrefix = QStringLiteral("usage_count_");
    static inline const QString lastUsedPrefix = QStringLiteral("usage_last_used_");
    static inline const QString lastReminderPrefix = QStringLiteral("reminder_last_sent_");
    static inline const QString periodicCheckKey = QStringLiteral("usage_periodic_check_last_run");
    static inline const QString installationTimeKey = QStringLiteral("usage_installation_time");
    static inline const QString lastNotificationSentKey = QStringLiteral("usage_last_notification_sent_global");
    static constexpr double minimumHoursForMagicCopyReminder = 3;
    static constexpr double minimumHoursForSpellReminder = 24;
    static constexpr double minimumHoursForAskModeReminder = 120;
    static constexpr double minimumHoursForAgentModeReminder = 168;
    // Hours.
    static constexpr int globalNotificationCooldown = 24;

    // `notifications` is asked for the manager only when a tip goes out; `shortcutText` names the
    // keys a tip mentions. Starts the scheduled checks and follows the application's activation.
    UsageTracker(UserDefaults& defaults, std::function<FeatureNotificationManager&()> notifications,
                 AlertPresenter& alerts, Logger& logger, UsageTiming timing = UsageTiming(),
                 ShortcutText shortcutText = {});
    ~UsageTracker() override;

    void recordAction(UsageAction action);
    // Stores now as the installation time unless one is stored.
    void recordInstallationTime();
    bool hasMinimumTimeSinceInstallation(double minimumHours) const;
    std::optional<QDateTime> lastUsedDate(UsageAction action) const;
    // Whether the last use lies at most `days` whole days back (a use in the future counts).
    bool hasUsedAction(UsageAction action, int days) const;
    // Stamps the check and starts it without waiting for it.
    void performPeriodicCheck();
    // The catch-up of a check missed while the application was not running or asleep.
    void appDidBecomeActive();

    // Feature tips: sends at most one due tip, under the global cooldown and each tip's throttle.
    QCoro::Task<> checkForFeatureReminders();
    bool canSendNotification() const;
    void recordNotificationSent();
    bool checkMagicCopyReminderRule() const;
    bool checkWriteModeReminderRule() const;
    bool checkSpellReminderRule() const;
    bool checkAskModeReminderRule() const;
    bool checkAgentModeReminderRule() const;
    bool hasRecentReminder(const QString& reminderType, int withinDays) const;
    void recordReminderSent(const QString& reminderType);
    QCoro::Task<> sendMagicCopyReminder();
    QCoro::Task<> sendWriteModeReminder();
    QCoro::Task<> sendSpellReminder();
    QCoro::Task<> sendAskModeReminder();
    QCoro::Task<> sendAgentModeReminder();

    // Statistics and maintenance, for the application's hidden actions.
    QString usageStatistics() const;
    // Clears counts, last uses and the tip history; keeps the installation time.
    void resetAllUsageData();
    // A tip check now, without stamping the periodic check.
    QCoro::Task<> manualPeriodicCheck();
    void forceRecordInstallationTime();
    // Moves the installation time 25 hours back, old enough for the first tips.
    void simulateOldInstallation();

    const QTimer* periodicTimer() const { return m_periodicTimer.get(); }
    const QTimer* initialCheckTimer() const { return m_initialCheckTimer.get(); }

private:
    void startPeriodicChecks();
    QDateTime now() const { return m_timing.now(); }
    double nowSeconds() const;
    // A stored time in the date form of the log, or the number itself when it is no date.
    static QString dateText(double seconds);
    std::optional<qint64> wholeHoursSince(double seconds) const;
    std::optional<qint64> wholeDaysSince(double seconds) const;
    qint64 count(UsageAction action) const;
    // The rules' shared steps: the minimum age first, then the condition, each with its log line.
    bool isOldEnoughFor(const QString& name, double minimumHours) const;
    bool reportRule(const QString& name, bool qualifies, bool logsUnmetAsInfo) const;
    QCoro::Task<> sendReminder(QString name, QString title, QString body, UsageAction feature, QString reminderType);

    UserDefaults& m_defaults;
    std::function<FeatureNotificationManager&()> m_notifications;
    ShortcutText m_shortcutText;
    AlertPresenter& m_alerts;
    Logger& m_logger;
    const UsageTiming m_timing;
    std::unique_ptr<QTimer> m_initialCheckTimer;
    std::unique_ptr<QTimer> m_periodicTimer;
    bool m_checkingReminders = false;
};
