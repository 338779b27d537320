// UsageTracker's statistics and maintenance operations, reached only from hidden application actions.
#include "UsageTracker.h"

#include "core/AlertPresenter.h"
#include "core/Logger.h"
#include "core/TextForms.h"
#include "core/UserDefaults.h"

namespace {

// resetAllUsageData() clears reminder history for just these names, each joined to
// lastReminderPrefix. A reminder type left out of this list would keep its stored time through a
// reset, so a new type has to be added here as well.
const QStringList reminderTypes = {QStringLiteral("magic_copy_basic"), QStringLiteral("spell_introduction"),
                                   QStringLiteral("write_mode_introduction"), QStringLiteral("ask_mode_introduction"),
                                   QStringLiteral("agent_mode_introduction")};

// The simulated installation: 25 hours back.
constexpr double oldInstallationAge = 90000;

QString yesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

} // namespace

// Builds the report afresh from the stored values and writes none of them back. The per-action
// lines come first. The installation part follows only when a time is recorded, because its hours
// and "Can Send" answers have no meaning without one.
QString UsageTracker::usageStatistics() const
{
    QString text = QStringLiteral("Usage Statistics:\n");
    for (const UsageAction action : allUsageActions) {
        const std::optional<QDateTime> lastUsed = lastUsedDate(action);
        text += QStringLiteral("- ") + displayName(action) + QStringLiteral(": ") + QString::number(count(action)) +
                QStringLiteral(" times, last used: ") +
                (lastUsed ? TextForms::dateText(*lastUsed) : QStringLiteral("Never")) + QStringLiteral("\n");
    }
    // The fallback of 0 stands for "not recorded". Written as !(installed > 0), the test also
    // turns away a negative or NaN value, which the date and hour lines below could not use.
    const double installed = m_defaults.doubleValue(installationTimeKey, 0);
    if (!(installed > 0))
        return text + QStringLiteral("\nInstallation Time: Not recorded\n");
    text += QStringLiteral("\nInstallation Time: ") + dateText(installed) + QStringLiteral("\n");
    // wholeHoursSince() may return no value, and the report then shows 0. An installation time
    // stored 90000 seconds ago shows as 25, since 90000 / 3600 = 25.
    text += QStringLiteral("Hours Since Installation: ") + QString::number(wholeHoursSince(installed).value_or(0)) +
            QStringLiteral("\n");
    text += QStringLiteral("Magic Copy Reminder - Min Hours Required: ") +
            QString::number(minimumHoursForMagicCopyReminder) + QStringLiteral("\n");
    // "Yes" here answers only the question of installation age. The reminder and notification
    // times that resetAllUsageData() clears are not looked at in this line.
    text += QStringLiteral("Magic Copy Reminder - Can Send: ") +
            yesNo(hasMinimumTimeSinceInstallation(minimumHoursForMagicCopyReminder)) + QStringLiteral("\n");
    text += QStringLiteral("Spell Reminder - Min Hours Required: ") + QString::number(minimumHoursForSpellReminder) +
            QStringLiteral("\n");
    text += QStringLiteral("Spell Reminder - Can Send: ") +
            yesNo(hasMinimumTimeSinceInstallation(minimumHoursForSpellReminder)) + QStringLiteral("\n");
    return text;
}

// Removes the keys instead of writing zeros, so later reads find nothing stored. The installation
// time is left alone on purpose of the key list: hours since installation go on counting from the
// same moment after a reset.
void UsageTracker::resetAllUsageData()
{
    for (const UsageAction action : allUsageActions) {
        m_defaults.remove(countPrefix + rawValue(action));
        m_defaults.remove(lastUsedPrefix + rawValue(action));
    }
    for (const QString& reminderType : reminderTypes)
        m_defaults.remove(lastReminderPrefix + reminderType);
    m_defaults.remove(periodicCheckKey);
    m_defaults.remove(lastNotificationSentKey);

    QLOG(m_logger, LogLevel::info, "resetAllUsageData()", QStringLiteral("🗑️ RESET ALL DATA:"));
    QLOG(m_logger, LogLevel::debug, "resetAllUsageData()",
         QStringLiteral("  - Cleared usage counts and timestamps for all actions"));
    QLOG(m_logger, LogLevel::debug, "resetAllUsageData()",
         QStringLiteral("  - Cleared reminder history for all reminder types"));
    QLOG(m_logger, LogLevel::debug, "resetAllUsageData()", QStringLiteral("  - Cleared periodic check timestamp"));
    QLOG(m_logger, LogLevel::debug, "resetAllUsageData()", QStringLiteral("  - Cleared global notification timestamp"));
}

// Awaits the whole reminder check, so the returned task ends only when the check does. The
// coroutine goes on using this object after a suspension, so the tracker must outlive the task.
QCoro::Task<> UsageTracker::manualPeriodicCheck()
{
    QLOG(m_logger, LogLevel::debug, "manualPeriodicCheck()", QStringLiteral("Manual periodic check triggered"));
    co_await checkForFeatureReminders();
}

// Overwrites an earlier installation time without asking, so the hours since installation start
// again from zero.
void UsageTracker::forceRecordInstallationTime()
{
    const double installed = nowSeconds();
    // Stored before the modal alert opens, so the new time is in place while the alert waits for
    // the user.
    m_defaults.setDouble(installationTimeKey, installed);
    const QString date = dateText(installed);
    QLOG(m_logger, LogLevel::info, "forceRecordInstallationTime()",
         QStringLiteral("🔧 FORCE RECORDED installation time: ") + date);
    m_alerts.runModal({QStringLiteral("Installation Time Recorded"),
                       QStringLiteral("Installation time has been force recorded as: ") + date});
}

// Moves only the installation time. Usage counts and reminder history stay as they were, so a
// check that reads those still sees the old values.
void UsageTracker::simulateOldInstallation()
{
    const double installed = nowSeconds() - oldInstallationAge;
    m_defaults.setDouble(installationTimeKey, installed);
    const QString date = dateText(installed);
    QLOG(m_logger, LogLevel::info, "simulateOldInstallation()",
         QStringLiteral("🔧 SIMULATED old installation time: ") + date);
    m_alerts.runModal({QStringLiteral("Old Installation Simulated"),
                       QStringLiteral("Installation time simulated as: ") + date +
                           QStringLiteral("\nThis should now allow reminder notifications to be sent.")});
}
