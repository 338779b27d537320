// The feature-tip check of UsageTracker: which tip is due and handing it to the notifications.
#include "UsageTracker.h"

#include "FeatureNotificationManager.h"
#include "core/Logger.h"
#include "core/UserDefaults.h"

#include <QPointer>

namespace {

// One row of the tip table. The name only appears in log lines, while the reminder type is the key
// under which the tip's last sending is stored and looked up. The send method repeats that type as
// its own literal for the notification, so the two have to be changed together.
struct Tip {
    QString name;
    QString reminderType;
    int throttleDays;
    // Member pointers let a single loop handle every tip; the rule only reads stored data and
    // logs, so evaluating it commits to nothing.
    bool (UsageTracker::*rule)() const;
    QCoro::Task<> (UsageTracker::*send)();
};

const QString tipTitle = QStringLiteral("💡 Quorbelle Tip");

} // namespace

QCoro::Task<> UsageTracker::checkForFeatureReminders()
{
    // Stamps are written only once a tip is handed over: a second check meanwhile would pass the
    // cooldown too and send the same tip again.
    if (m_checkingReminders) {
        QLOG(m_logger, LogLevel::info, "checkForFeatureReminders()",
             QStringLiteral("⏭️ Feature reminder check already running - skipped"));
        co_return;
    }
    // Nothing suspends between the test above and this line, so on the main thread no second check
    // can slip in between.
    m_checkingReminders = true;
    // The tracker may be destroyed while this coroutine is suspended; the guarded pointer then
    // turns null, which a plain `this` would not show.
    const QPointer<UsageTracker> self(this);
    // Clears the running flag on every way out, including the early returns and an exception. A
    // flag left set would block all further checks for the rest of the run. If the tracker is
    // gone, there is no flag left to clear.
    struct Finish {
        QPointer<UsageTracker> tracker;
        ~Finish()
        {
            if (tracker)
                tracker->m_checkingReminders = false;
        }
    } finish{self};

    QLOG(m_logger, LogLevel::info, "checkForFeatureReminders()", QStringLiteral("🎯 Checking feature reminders..."));
    // Asked before any rule, so during the cooldown no tip is evaluated at all.
    if (!canSendNotification()) {
        QLOG(m_logger, LogLevel::info, "checkForFeatureReminders()",
             QStringLiteral("⏭️ Skipped - global notification cooldown active (one tip per ") +
                 QString::number(globalNotificationCooldown) + QStringLiteral(" hours)"));
        co_return;
    }

    // The order is the priority: the first tip that is due and not throttled wins, and later ones
    // wait for another check. The table lives in the coroutine's frame, so `tip` stays valid
    // across the wait below.
    const Tip tips[] = {
        {QStringLiteral("Magic Copy"), QStringLiteral("magic_copy_basic"), 2, &UsageTracker::checkMagicCopyReminderRule,
         &UsageTracker::sendMagicCopyReminder},
        {QStringLiteral("Write Mode"), QStringLiteral("write_mode_introduction"), 3,
         &UsageTracker::checkWriteModeReminderRule, &UsageTracker::sendWriteModeReminder},
        {QStringLiteral("Spell"), QStringLiteral("spell_introduction"), 5, &UsageTracker::checkSpellReminderRule,
         &UsageTracker::sendSpellReminder},
        {QStringLiteral("Ask Mode"), QStringLiteral("ask_mode_introduction"), 4,
         &UsageTracker::checkAskModeReminderRule, &UsageTracker::sendAskModeReminder},
        {QStringLiteral("Agent Mode"), QStringLiteral("agent_mode_introduction"), 5,
         &UsageTracker::checkAgentModeReminderRule, &UsageTracker::sendAgentModeReminder},
    };
    for (const Tip& tip : tips) {
        if (!(this->*tip.rule)())
            continue;
        // A throttled tip does not end the search. If Magic Copy is still due but was sent 2 days
        // ago, it is passed over and Write Mode gets its turn.
        if (hasRecentReminder(tip.reminderType, tip.throttleDays)) {
            QLOG(m_logger, LogLevel::info, "checkForFeatureReminders()",
                 QStringLiteral("⏭️ Skipped - Throttled - ") + tip.name + QStringLiteral(" reminder sent within ") +
                     QString::number(tip.throttleDays) + QStringLiteral(" days"));
            continue;
        }
        QLOG(m_logger, LogLevel::info, "checkForFeatureReminders()",
             QStringLiteral("🚀 SENDING ") + tip.name + QStringLiteral(" reminder notification"));
        // Suspends until the tip was scheduled or refused, which may include waiting for the user
        // to answer a permission request.
        co_await (this->*tip.send)();
        if (!self)
            co_return;
        // Whatever the notification service did with it: a tip not shown still counts as sent.
        recordReminderSent(tip.reminderType);
        // Two stamps are needed: the one above throttles this tip for days, this one holds back
        // every tip for the global cooldown.
        recordNotificationSent();
        QLOG(m_logger, LogLevel::info, "checkForFeatureReminders()",
             QStringLiteral("✅ ") + tip.name + QStringLiteral(" reminder sent - periodic check completed"));
        // Stopping here keeps it to one tip per check; the cooldown was only tested before the
        // loop and would not stop a second one.
        co_return;
    }
    QLOG(m_logger, LogLevel::info, "checkForFeatureReminders()",
         QStringLiteral("⏭️ No reminders needed - periodic check completed"));
}

bool UsageTracker::canSendNotification() const
{
    const double lastSent = m_defaults.doubleValue(lastNotificationSentKey, 0);
    if (!(lastSent > 0)) {
        QLOG(m_logger, LogLevel::debug, "canSendNotification()",
             QStringLiteral("🔍 canSendNotification: YES - no previous notification recorded"));
        return true;
    }
    const std::optional<qint64> hours = wholeHoursSince(lastSent);
    // On whole hours this means at least 24: 23 is refused and 24 passes. A stamp that cannot be
    // placed has no hours and is refused as well, with 0 shown in the log.
    if (hours && *hours > globalNotificationCooldown - 1) {
        QLOG(m_logger, LogLevel::debug, "canSendNotification()",
             QStringLiteral("🔍 canSendNotification: YES - ") + QString::number(*hours) +
                 QStringLiteral(" hours since last notification"));
        return true;
    }
    QLOG(m_logger, LogLevel::debug, "canSendNotification()",
         QStringLiteral("🔍 canSendNotification: NO - only ") + QString::number(hours.value_or(0)) +
             QStringLiteral(" hours since last notification (need ") + QString::number(globalNotificationCooldown) +
             QStringLiteral(" hours)"));
    return false;
}

void UsageTracker::recordNotificationSent()
{
    // Taken once so that the log shows exactly what was stored.
    const double sent = nowSeconds();
    m_defaults.setDouble(lastNotificationSentKey, sent);
    QLOG(m_logger, LogLevel::info, "recordNotificationSent()",
         QStringLiteral("📝 Global notification timestamp recorded: ") + dateText(sent));
}

// Adds the tip's name to the log, since hasMinimumTimeSinceInstallation only reports the hours.
// The rules call this first and stop on false, so a recent installation never gets as far as the
// usage data.
bool UsageTracker::isOldEnoughFor(const QString& name, double minimumHours) const
{
    if (hasMinimumTimeSinceInstallation(minimumHours))
        return true;
    QLOG(m_logger, LogLevel::info, "isOldEnoughFor(_:minimumHours:)",
         QStringLiteral("⏭️ Skipped - ") + name + QStringLiteral(" reminder - not enough time since installation"));
    return false;
}

// Returns `qualifies` unchanged; the last parameter only selects the log level of an unmet rule.
bool UsageTracker::reportRule(const QString& name, bool qualifies, bool logsUnmetAsInfo) const
{
    if (qualifies) {
        QLOG(m_logger, LogLevel::info, "reportRule(_:qualifies:)",
             QStringLiteral("✅ User qualifies for ") + name + QStringLiteral(" reminder"));
        return true;
    }
    QLOG(m_logger, logsUnmetAsInfo ? LogLevel::info : LogLevel::debug, "reportRule(_:qualifies:)",
         QStringLiteral("⏭️ Skipped - ") + name + QStringLiteral(" reminder - rule not met"));
    return false;
}

// Due when neither copy nor paste was used within 7 days. Either one alone is enough to hold the
// tip back, and a user who never tried them qualifies once the installation is 3 hours old.
bool UsageTracker::checkMagicCopyReminderRule() const
{
    const QString name = QStringLiteral("Magic Copy");
    if (!isOldEnoughFor(name, minimumHoursForMagicCopyReminder))
        return false;
    // Both queries run before they are combined, so the log shows the state of each action even
    // when the first already decides.
    const bool usedCopy = hasUsedAction(UsageAction::magicCopy, 7);
    const bool usedPaste = hasUsedAction(UsageAction::magicPaste, 7);
    return reportRule(name, !usedCopy && !usedPaste, true);
}

// Looks at total counts instead of recent use: 4 copies, 2 pastes and no write mode qualify, while
// a single write mode use rules the tip out until the counts are reset. The minimum age is the one
// of the Magic Copy tip.
bool UsageTracker::checkWriteModeReminderRule() const
{
    const QString name = QStringLiteral("Write Mode");
    if (!isOldEnoughFor(name, minimumHoursForMagicCopyReminder))
        return false;
    const bool qualifies =
        count(UsageAction::magicCopy) > 0 && count(UsageAction::magicPaste) > 0 && count(UsageAction::writeMode) <= 0;
    return reportRule(name, qualifies, false);
}

bool UsageTracker::checkSpellReminderRule() const
{
    const QString name = QStringLiteral("Spell");
    if (!isOldEnoughFor(name, minimumHoursForSpellReminder))
        return false;
    // A spell cast 3 whole days ago still counts as recent; from 4 days on the tip is due.
    return reportRule(name, !hasUsedAction(UsageAction::castSpell, 3), false);
}

bool UsageTracker::checkAskModeReminderRule() const
{
    const QString name = QStringLiteral("Ask Mode");
    // The 120 hours are 5 days, so a new user can have met the earlier tips before this one.
    if (!isOldEnoughFor(name, minimumHoursForAskModeReminder))
        return false;
    return reportRule(name, !hasUsedAction(UsageAction::askMode, 7), false);
}

bool UsageTracker::checkAgentModeReminderRule() const
{
    const QString name = QStringLiteral("Agent Mode");
    // The 168 hours are 7 days, the longest wait of the five tips and as long as the window of use
    // tested below.
    if (!isOldEnoughFor(name, minimumHoursForAgentModeReminder))
        return false;
    return reportRule(name, !hasUsedAction(UsageAction::agentMode, 7), false);
}

// Tells whether the throttle still holds. A tip without a stored time was never sent and is free
// to go.
bool UsageTracker::hasRecentReminder(const QString& reminderType, int withinDays) const
{
    const double lastSent = m_defaults.doubleValue(lastReminderPrefix + reminderType, 0);
    if (!(lastSent > 0)) {
        QLOG(m_logger, LogLevel::debug, "hasRecentReminder(for:withinDays:)",
             QStringLiteral("🔍 hasRecentReminder(") + reminderType + QStringLiteral(", ") +
                 QString::number(withinDays) + QStringLiteral("d): NO - never sent"));
        return false;
    }
    const std::optional<qint64> days = wholeDaysSince(lastSent);
    // The limit itself still blocks: with 2 days, a tip sent 2 whole days ago is held and one sent
    // 3 days ago may go again. A time that cannot be placed counts as not recent, whereas
    // canSendNotification refuses in that case.
    return days && *days <= withinDays;
}

void UsageTracker::recordReminderSent(const QString& reminderType)
{
    // Each type has its own key, for example "reminder_last_sent_magic_copy_basic", so sending one
    // tip leaves the throttles of the others alone.
    m_defaults.setDouble(lastReminderPrefix + reminderType, nowSeconds());
    QLOG(m_logger, LogLevel::info, "recordReminderSent(for:)", QStringLiteral("📝 Reminder recorded: ") + reminderType);
}

// Not a coroutine itself: it builds the texts at once and passes on the task of sendReminder, as
// the other four senders do. Both shortcuts go into a single arg call, which fills the
// placeholders in one pass, so a "%2" inside the first text would not be replaced.
QCoro::Task<> UsageTracker::sendMagicCopyReminder()
{
    return sendReminder(QStringLiteral("Magic Copy"), tipTitle,
                        QStringLiteral("Did you know you can use %1 and %2 magically transform data across apps?")
                            .arg(ShortcutTexts::inSentence(m_shortcutText, ShortcutName::magicCopy()),
                                 ShortcutTexts::inSentence(m_shortcutText, ShortcutName::enrichedPaste())),
                        UsageAction::magicCopy, QStringLiteral("magic_copy_basic"));
}

QCoro::Task<> UsageTracker::sendWriteModeReminder()
{
    return sendReminder(QStringLiteral("Write Mode"), tipTitle,
                        QStringLiteral("Did you know, you can give hint to your Magic Paste with %1?")
                            .arg(ShortcutTexts::inSentence(m_shortcutText, ShortcutName::writeMode())),
                        UsageAction::writeMode, QStringLiteral("write_mode_introduction"));
}

QCoro::Task<> UsageTracker::sendSpellReminder()
{
    return sendReminder(QStringLiteral("Spell"), QStringLiteral("🪄 Ready for the Next Level?"),
                        QStringLiteral("Casting Spells: Learn more about how to use %1 to supercharge your workflow.")
                            .arg(ShortcutTexts::inSentence(m_shortcutText, ShortcutName::castSpell())),
                        UsageAction::castSpell, QStringLiteral("spell_introduction"));
}

QCoro::Task<> UsageTracker::sendAskModeReminder()
{
    // The shortcut named here is the one that shows the chat, while the payload carries the ask
    // mode action.
    return sendReminder(QStringLiteral("Ask Mode"), tipTitle,
                        QStringLiteral("Reminder: you can ask about anything on screen with Ask mode (%1) 😊")
                            .arg(ShortcutTexts::inSentence(m_shortcutText, ShortcutName::showChat())),
                        UsageAction::askMode, QStringLiteral("ask_mode_introduction"));
}

QCoro::Task<> UsageTracker::sendAgentModeReminder()
{
    return sendReminder(QStringLiteral("Agent Mode"), tipTitle,
                        QStringLiteral("Reminder: you can use Agent mode (%1) to automate tasks and run workflows "
                                       "in the background. 🤖")
                            .arg(ShortcutTexts::inSentence(m_shortcutText, ShortcutName::agentMode())),
                        UsageAction::agentMode, QStringLiteral("agent_mode_introduction"));
}

// The strings are taken by value because a coroutine copies such parameters into its frame;
// references to the callers' temporaries would dangle after the first suspension.
QCoro::Task<> UsageTracker::sendReminder(QString name, QString title, QString body, UsageAction feature,
                                         QString reminderType)
{
    const QPointer<UsageTracker> self(this);
    QLOG(m_logger, LogLevel::info, "sendReminder(_:)",
         QStringLiteral("💌 SENDING ") + name + QStringLiteral(" reminder notification..."));
    // The manager is requested only now, so it is not needed as long as no tip is due.
    FeatureNotificationManager& notifications = m_notifications();
    // Every tip leads to the user notes page; the action's stored name and the reminder type tell
    // the tips apart when the user answers.
    co_await notifications.sendFeatureNotification(title, body, rawValue(feature),
                                                   notifications.userNotesURL().toString(), reminderType);
    // The log line below uses a member, so the tracker has to be checked again after the wait.
    if (!self)
        co_return;
    // Logged for a refused tip too, since the awaited call completes either way and reports no
    // result.
    QLOG(m_logger, LogLevel::info, "sendReminder(_:)",
         QStringLiteral("💌 ") + name + QStringLiteral(" reminder notification sent to FeatureNotificationManager"));
}
