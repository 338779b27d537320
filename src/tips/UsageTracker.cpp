/*
 * Records feature uses and the installation time in the user defaults, and decides when the
 * feature-tip check runs. The queries read the stored values afresh on every call, so there is no
 * cached copy to keep in step. Times are stored as seconds since 1970, and a missing entry reads
 * as 0, which means "never". Both timers and the activation handler end in performPeriodicCheck,
 * which stamps the run before starting the check; the activation handler reads that stamp to tell
 * whether a run was missed.
 */
#include "UsageTracker.h"

#include "FeatureNotificationManager.h"
#include "core/AlertPresenter.h"
#include "core/ElapsedTime.h"
#include "core/Logger.h"
#include "core/TextForms.h"
#include "core/UserDefaults.h"

#include <QGuiApplication>
#include <cmath>
#include <limits>

UsageTracker::UsageTracker(UserDefaults& defaults, std::function<FeatureNotificationManager&()> notifications,
                           AlertPresenter& alerts, Logger& logger, UsageTiming timing, ShortcutText shortcutText)
    : m_defaults(defaults)
    , m_notifications(std::move(notifications))
    , m_shortcutText(std::move(shortcutText))
    , m_alerts(alerts)
    , m_logger(logger)
    , m_timing(std::move(timing))
{
    startPeriodicChecks();
    // A tray application becomes active only while one of its windows has the focus.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Passing the tracker as context ends the connection with it, so the lambda cannot run on
        // a destroyed object.
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                appDidBecomeActive();
        });
    }
}

UsageTracker::~UsageTracker() = default;

void UsageTracker::recordAction(UsageAction action)
{
    const QString raw = rawValue(action);
    const qint64 uses = count(action);
    // A count edited up to the limit stays there instead of wrapping to a negative one.
    m_defaults.setInteger(countPrefix + raw, uses < std::numeric_limits<qint64>::max() ? uses + 1 : uses);
    m_defaults.setDouble(lastUsedPrefix + raw, nowSeconds());
    QLOG(m_logger, LogLevel::info, "recordAction(_:)", QStringLiteral("📊 ACTION RECORDED: ") + raw);
}

void UsageTracker::recordInstallationTime()
{
    if (m_defaults.doubleValue(installationTimeKey, 0) != 0)
        return;
    // The clock is read once, so the logged time is the stored one.
    const double installed = nowSeconds();
    m_defaults.setDouble(installationTimeKey, installed);
    QLOG(m_logger, LogLevel::info, "recordInstallationTime()",
         QStringLiteral("📅 INSTALLATION TIME RECORDED: ") + dateText(installed));
}

bool UsageTracker::hasMinimumTimeSinceInstallation(double minimumHours) const
{
    const double installed = m_defaults.doubleValue(installationTimeKey, 0);
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(installed > 0)) {
        QLOG(m_logger, LogLevel::debug, "hasMinimumTimeSinceInstallation(minimumHours:)",
             QStringLiteral("🔍 hasMinimumTimeSinceInstallation: NO - installation time not recorded"));
        return false;
    }
    // A time that cannot be placed counts as 0 hours, which is too recent for any minimum of an
    // hour or more.
    const qint64 hours = wholeHoursSince(installed).value_or(0);
    // Both sides are compared as whole hours: a minimum of 2.9 becomes 2, and with a minimum of 3
    // an age of 2 whole hours fails while 3 passes.
    const qint64 need = static_cast<qint64>(std::trunc(minimumHours));
    if (hours < need) {
        QLOG(m_logger, LogLevel::debug, "hasMinimumTimeSinceInstallation(minimumHours:)",
             QStringLiteral("🔍 hasMinimumTimeSinceInstallation: NO - only ") + QString::number(hours) +
                 QStringLiteral(" hours since installation (need ") + QString::number(need) + QStringLiteral(")"));
        return false;
    }
    return true;
}

std::optional<QDateTime> UsageTracker::lastUsedDate(UsageAction action) const
{
    const double lastUsed = m_defaults.doubleValue(lastUsedPrefix + rawValue(action), 0);
    if (!(lastUsed > 0))
        return std::nullopt;
    return ElapsedTime::dateFromSeconds(lastUsed);
}

// The window includes its last day: with `days` at 7, a use 7 whole days back still counts and one
// 8 days back does not. An action without a stored time counts as unused.
bool UsageTracker::hasUsedAction(UsageAction action, int days) const
{
    const double lastUsed = m_defaults.doubleValue(lastUsedPrefix + rawValue(action), 0);
    if (!(lastUsed > 0)) {
        QLOG(m_logger, LogLevel::debug, "hasUsedAction(_:within:)",
             QStringLiteral("🔍 hasUsedAction(") + rawValue(action) + QStringLiteral(", within: ") +
                 QString::number(days) + QStringLiteral("): NO - never used"));
        return false;
    }
    // A time no calendar can place lies within no window.
    return wholeDaysSince(lastUsed).value_or(std::numeric_limits<qint64>::max()) <= days;
}

void UsageTracker::startPeriodicChecks()
{
    // Owned by the tracker, so neither outlives it.
    m_initialCheckTimer = std::make_unique<QTimer>();
    // Without this the timer would repeat at the short initial delay.
    m_initialCheckTimer->setSingleShot(true);
    m_initialCheckTimer->setInterval(m_timing.initialCheckDelay);
    connect(m_initialCheckTimer.get(), &QTimer::timeout, this, &UsageTracker::performPeriodicCheck);
    m_initialCheckTimer->start();

    m_periodicTimer = std::make_unique<QTimer>();
    // This interval runs from the start, not from the first check: with the default timing, checks
    // come after 30 s, 3600 s and 7200 s, so the first two lie 3570 s apart.
    m_periodicTimer->setInterval(m_timing.checkInterval);
    connect(m_periodicTimer.get(), &QTimer::timeout, this, &UsageTracker::performPeriodicCheck);
    m_periodicTimer->start();

    QLOG(m_logger, LogLevel::debug, "startPeriodicChecks()",
         QStringLiteral("⏰ Periodic usage checks started (first in ") +
             QString::number(m_timing.initialCheckDelay.count() / 1000.0) + QStringLiteral(" s, then every ") +
             QString::number(m_timing.checkInterval.count() / 1000.0) + QStringLiteral(" s)"));
}

void UsageTracker::performPeriodicCheck()
{
    QLOG(m_logger, LogLevel::info, "performPeriodicCheck()",
         QStringLiteral("🔄 Periodic check at ") + TextForms::dateText(now()));
    // Stamped before the check starts and whatever its outcome, so an activation while the check
    // is still waiting finds a fresh stamp and does not start another.
    m_defaults.setDouble(periodicCheckKey, nowSeconds());
    // The returned task is dropped on purpose: a QCoro task starts at once, runs to its first
    // suspension within this call and finishes later from the event loop.
    checkForFeatureReminders();
}

void UsageTracker::appDidBecomeActive()
{
    QLOG(m_logger, LogLevel::info, "appDidBecomeActive()",
         QStringLiteral("🌅 APP BECAME ACTIVE - checking for missed periodic checks..."));
    const double lastCheck = m_defaults.doubleValue(periodicCheckKey, 0);
    QLOG(m_logger, LogLevel::debug, "appDidBecomeActive()",
         QStringLiteral("  - Last check timestamp: ") + TextForms::decimalText(lastCheck));
    // Without a usable stamp there is nothing to measure from, so the check runs at once and
    // leaves a stamp for the next activation.
    if (!(lastCheck > 0)) {
        QLOG(m_logger, LogLevel::info, "appDidBecomeActive()",
             QStringLiteral("🚀 NO PREVIOUS CHECK FOUND - running initial check..."));
        performPeriodicCheck();
        return;
    }
    // A stamp that cannot be placed reads as 0 hours and so as no missed check; the next timer run
    // overwrites it.
    const qint64 hours = wholeHoursSince(lastCheck).value_or(0);
    QLOG(m_logger, LogLevel::debug, "appDidBecomeActive()",
         QStringLiteral("  - Last check was: ") + dateText(lastCheck));
    QLOG(m_logger, LogLevel::debug, "appDidBecomeActive()",
         QStringLiteral("  - Hours since last check: ") + QString::number(hours));
    // Less than one whole hour is not a miss: 0 ends here, 1 runs the check. A negative value,
    // from a stamp ahead of the clock, ends here too.
    if (hours <= 0) {
        QLOG(m_logger, LogLevel::debug, "appDidBecomeActive()",
             QStringLiteral("✅ No missed check - last check was ") + QString::number(hours) +
                 QStringLiteral(" hours ago"));
        return;
    }
    QLOG(m_logger, LogLevel::info, "appDidBecomeActive()",
         QStringLiteral("⚠️ MISSED CHECK DETECTED (") + QString::number(hours) +
             QStringLiteral("h since last check) - running now..."));
    performPeriodicCheck();
}

double UsageTracker::nowSeconds() const
{
    return ElapsedTime::secondsSince1970(now());
}

QString UsageTracker::dateText(double seconds)
{
    const std::optional<QDateTime> date = ElapsedTime::dateFromSeconds(seconds);
    return date ? TextForms::dateText(*date) : TextForms::decimalText(seconds);
}

std::optional<qint64> UsageTracker::wholeHoursSince(double seconds) const
{
    return ElapsedTime::wholeHours(seconds, now());
}

std::optional<qint64> UsageTracker::wholeDaysSince(double seconds) const
{
    return ElapsedTime::wholeDays(seconds, now(), m_timing.timeZone);
}

qint64 UsageTracker::count(UsageAction action) const
{
    return m_defaults.integerValue(countPrefix + rawValue(action), 0);
}
