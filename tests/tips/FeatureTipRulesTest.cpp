/*
 * Checks which feature tip, if any, a reminder check sends for a given history of use. A test
 * writes times and counts into `defaults`, runs a check, then reads the requests that reached
 * `center`, the stored times and the log. A tip that goes out stamps two times: its own, which
 * holds back the same tip, and a global one, which holds back any tip. What one check stores
 * therefore decides what the next may send.
 */
#include "UsageFixture.h"

#include <QMap>

namespace {

struct Tip {
    QString title;
    QString body;
    QString feature;
    QString reminderType;
};

// The key is the name that Case::sent uses, and also the name in the log line of a sent reminder,
// so it has to match that line's wording.
const QMap<QString, Tip> tips = {
    {QStringLiteral("Magic Copy"),
     {QStringLiteral("💡 Quorbelle Tip"),
      QStringLiteral("Did you know you can use Alt+C and Alt+V magically transform data across apps?"),
      QStringLiteral("magic_copy"), QStringLiteral("magic_copy_basic")}},
    {QStringLiteral("Write Mode"),
     {QStringLiteral("💡 Quorbelle Tip"),
      QStringLiteral("Did you know, you can give hint to your Magic Paste with Alt+W?"), QStringLiteral("write_mode"),
      QStringLiteral("write_mode_introduction")}},
    {QStringLiteral("Spell"),
     {QStringLiteral("🪄 Ready for the Next Level?"),
      QStringLiteral("Casting Spells: Learn more about how to use Alt+S to supercharge your workflow."),
      QStringLiteral("cast_spell"), QStringLiteral("spell_introduction")}},
    {QStringLiteral("Ask Mode"),
     {QStringLiteral("💡 Quorbelle Tip"),
      QStringLiteral("Reminder: you can ask about anything on screen with Ask mode (Alt+L) 😊"),
      QStringLiteral("ask_mode"), QStringLiteral("ask_mode_introduction")}},
    {QStringLiteral("Agent Mode"),
     {QStringLiteral("💡 Quorbelle Tip"),
      QStringLiteral("Reminder: you can use Agent mode (Alt+I) to automate tasks and run workflows in the "
                     "background. 🤖"),
      QStringLiteral("agent_mode"), QStringLiteral("agent_mode_introduction")}},
};

constexpr double hour = 3600;
constexpr double day = 86400;

// One stored use: how many times in all, the last time how long ago.
struct Use {
    const char* action;
    qint64 count;
    double lastAgo;
};

struct Case {
    const char* name;
    std::optional<double> installedAgo;
    std::vector<Use> uses;
    // Reminder type and how long ago that tip went out.
    std::vector<std::pair<const char*, double>> remindersAgo;
    std::optional<double> lastTipAgo;
    // The tip that goes out; empty: none.
    const char* sent;
};

// Used lately: no tip for copy, paste, write, spell, ask or agent.
const std::vector<Use> everythingUsed = {{"magic_copy", 5, hour}, {"magic_paste", 5, hour}, {"write_mode", 1, hour},
                                         {"cast_spell", 2, hour}, {"ask_mode", 1, hour},    {"agent_mode", 1, hour}};

// Leaves one tip as the only one that can be due: the other actions were used an hour ago, so a
// row with allBut("ask_mode") tests the Ask Mode limits alone.
std::vector<Use> allBut(const char* action)
{
    std::vector<Use> uses;
    for (const Use& use : everythingUsed) {
        if (QLatin1String(use.action) != QLatin1String(action))
            uses.push_back(use);
    }
    return uses;
}

std::vector<Use> with(std::vector<Use> uses, Use use)
{
    uses.push_back(use);
    return uses;
}

} // namespace

using FeatureTipRulesTest = UsageFixture;

TEST_F(FeatureTipRulesTest, ACheckSendsTheFirstDueTipThatIsNotThrottled)
{
    const std::vector<Use> copiedAndPasted = {{"magic_copy", 1, hour}, {"magic_paste", 1, hour}};
    const std::vector<Use> copiedLongAgo = {{"magic_copy", 1, 10 * day}, {"magic_paste", 1, 10 * day}};
    // Rows on both sides of a limit show that reaching it is enough: Magic Copy waits for 3 hours
    // after installation, Spell for 24, Ask Mode for 120 and Agent Mode for 168. A tip may be
    // repeated after 3 days for Magic Copy, 4 for Write Mode, 5 for Ask Mode and 6 for Spell and
    // Agent Mode. A throttled tip does not end the check: with the Magic Copy tip 71 hours old,
    // under the 72 needed, Write Mode is tried next and sent. Tip times in the future hold tips
    // back.
    const Case cases[] = {
        {"installed 2 hours ago", 2 * hour, {}, {}, std::nullopt, ""},
        {"installed 3 hours ago, nothing used", 3 * hour, {}, {}, std::nullopt, "Magic Copy"},
        {"no installation time", std::nullopt, {}, {}, std::nullopt, ""},
        {"last tip 23 h 59 min ago", 10 * day, {}, {}, 23 * hour + 59 * 60, ""},
        {"last tip 24 h ago", 10 * day, {}, {}, 24 * hour, "Magic Copy"},
        {"last tip in the future", 10 * day, {}, {}, -hour, ""},
        {"copied 6 days ago", 3 * hour, {{"magic_copy", 1, 6 * day}}, {}, std::nullopt, ""},
        {"Magic Copy tip 2 days 23 h ago: throttled, Write Mode next",
         10 * day,
         copiedLongAgo,
         {{"magic_copy_basic", 2 * day + 23 * hour}},
         std::nullopt,
         "Write Mode"},
        {"Magic Copy tip 3 days ago",
         10 * day,
         copiedLongAgo,
         {{"magic_copy_basic", 3 * day}},
         std::nullopt,
         "Magic Copy"},
        {"Magic Copy tip in the future", 3 * hour, {}, {{"magic_copy_basic", -hour}}, std::nullopt, ""},
        {"copied and pasted, Write mode never", 3 * hour, copiedAndPasted, {}, std::nullopt, "Write Mode"},
        {"only copied", 3 * hour, {{"magic_copy", 1, hour}}, {}, std::nullopt, ""},
        {"Write mode opened once",
         3 * hour,
         {{"magic_copy", 1, hour}, {"magic_paste", 1, hour}, {"write_mode", 1, hour}},
         {},
         std::nullopt,
         ""},
        {"Write Mode tip 3 days ago",
         3 * hour,
         copiedAndPasted,
         {{"write_mode_introduction", 3 * day}},
         std::nullopt,
         ""},
        {"Write Mode tip 4 days ago",
         3 * hour,
         copiedAndPasted,
         {{"write_mode_introduction", 4 * day}},
         std::nullopt,
         "Write Mode"},
        {"installed 23 hours ago, no spell", 23 * hour, allBut("cast_spell"), {}, std::nullopt, ""},
        {"installed 24 hours ago, no spell", 24 * hour, allBut("cast_spell"), {}, std::nullopt, "Spell"},
        {"spell cast 3 days ago",
         24 * hour,
         with(allBut("cast_spell"), {"cast_spell", 1, 3 * day}),
         {},
         std::nullopt,
         ""},
        {"spell cast 4 days ago",
         24 * hour,
         with(allBut("cast_spell"), {"cast_spell", 1, 4 * day}),
         {},
         std::nullopt,
         "Spell"},
        {"Spell tip 5 days ago", 30 * day, allBut("cast_spell"), {{"spell_introduction", 5 * day}}, std::nullopt, ""},
        {"Spell tip 6 days ago",
         30 * day,
         allBut("cast_spell"),
         {{"spell_introduction", 6 * day}},
         std::nullopt,
         "Spell"},
        {"installed 119 hours ago, no Ask mode", 119 * hour, allBut("ask_mode"), {}, std::nullopt, ""},
        {"installed 120 hours ago, no Ask mode", 120 * hour, allBut("ask_mode"), {}, std::nullopt, "Ask Mode"},
        {"Ask Mode tip 4 days ago",
         30 * day,
         allBut("ask_mode"),
         {{"ask_mode_introduction", 4 * day}},
         std::nullopt,
         ""},
        {"Ask Mode tip 5 days ago",
         30 * day,
         allBut("ask_mode"),
         {{"ask_mode_introduction", 5 * day}},
         std::nullopt,
         "Ask Mode"},
        {"installed 167 hours ago, no Agent mode", 167 * hour, allBut("agent_mode"), {}, std::nullopt, ""},
        {"installed 168 hours ago, no Agent mode", 168 * hour, allBut("agent_mode"), {}, std::nullopt, "Agent Mode"},
        {"Agent Mode tip 5 days ago",
         30 * day,
         allBut("agent_mode"),
         {{"agent_mode_introduction", 5 * day}},
         std::nullopt,
         ""},
        {"Agent Mode tip 6 days ago",
         30 * day,
         allBut("agent_mode"),
         {{"agent_mode_introduction", 6 * day}},
         std::nullopt,
         "Agent Mode"},
        {"everything used lately", 30 * day, everythingUsed, {}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A tip sent by the row before has stamped its times with now. Left in place, the global
        // one would hold back the next tip for 24 hours and the row would fail.
        clearUsageKeys();
        center.addedRequests.clear();
        // The log keeps the lines of earlier rows, so the search at the end starts from here;
        // Magic Copy is sent in several rows.
        const qsizetype linesBefore = log.lines().size();
        // Absent values are left unwritten, not stored as 0, so the check meets a missing key.
        if (c.installedAgo)
            defaults.setDouble(QStringLiteral("usage_installation_time"), ago(*c.installedAgo));
        for (const Use& use : c.uses) {
            defaults.setInteger(QStringLiteral("usage_count_") + QLatin1String(use.action), use.count);
            defaults.setDouble(QStringLiteral("usage_last_used_") + QLatin1String(use.action), ago(use.lastAgo));
        }
        for (const auto& [type, sentAgo] : c.remindersAgo)
            defaults.setDouble(QStringLiteral("reminder_last_sent_") + QLatin1String(type), ago(sentAgo));
        if (c.lastTipAgo)
            defaults.setDouble(QStringLiteral("usage_last_notification_sent_global"), ago(*c.lastTipAgo));
        const double globalBefore = stored(QStringLiteral("usage_last_notification_sent_global"));

        runCheck();

        const QString sent = QString::fromUtf8(c.sent);
        if (sent.isEmpty()) {
            EXPECT_TRUE(center.addedRequests.isEmpty());
            // A check that sends nothing must not touch the global time; renewing it on each check
            // would keep pushing the next tip away.
            EXPECT_EQ(stored(QStringLiteral("usage_last_notification_sent_global")), globalBefore);
            continue;
        }
        ASSERT_EQ(center.addedRequests.size(), 1);
        const Tip tip = tips.value(sent);
        const UserNotifications::Request& request = center.addedRequests.first();
        EXPECT_EQ(request.title, tip.title);
        EXPECT_EQ(request.body, tip.body);
        EXPECT_EQ(request.userInfo, (QVariantMap{{QStringLiteral("feature"), tip.feature},
                                                 {QStringLiteral("url"), userNotes.toString()},
                                                 {QStringLiteral("reminder_type"), tip.reminderType}}));
        EXPECT_EQ(stored(QStringLiteral("reminder_last_sent_") + tip.reminderType), nowSeconds());
        EXPECT_EQ(stored(QStringLiteral("usage_last_notification_sent_global")), nowSeconds());
        const QString completed =
            QStringLiteral("✅ ") + sent + QStringLiteral(" reminder sent - periodic check completed");
        EXPECT_EQ(log.lines().mid(linesBefore).filter(completed).size(), 1);
    }
}

TEST_F(FeatureTipRulesTest, ChecksLogWhyNothingWasSent)
{
    // One hour short of the 3 that Magic Copy waits for, so the check names that reason and then
    // finds no other tip due.
    defaults.setDouble(QStringLiteral("usage_installation_time"), ago(2 * hour));
    runCheck();
    EXPECT_EQ(log.linesContaining(QStringLiteral("[INFO]"))
                  .filter(QStringLiteral("⏭️ Skipped - Magic Copy reminder - not enough time since installation"))
                  .size(),
              1);
    EXPECT_EQ(log.linesContaining(QStringLiteral("⏭️ No reminders needed - periodic check completed")).size(), 1);

    // 23 hours 59 minutes is logged as 23 hours, since the part of an hour is dropped, not
    // rounded. The installation time still stands, but the reason is now the cooldown.
    defaults.setDouble(QStringLiteral("usage_last_notification_sent_global"), ago(23 * hour + 59 * 60));
    runCheck();
    EXPECT_EQ(
        log.linesContaining(
               QStringLiteral("🔍 canSendNotification: NO - only 23 hours since last notification (need 24 hours)"))
            .size(),
        1);
}

TEST_F(FeatureTipRulesTest, ATipTheServiceRefusedStillStartsItsThrottleAndTheCooldown)
{
    center.settings.authorizationStatus = UserNotifications::AuthorizationStatus::denied;
    defaults.setDouble(QStringLiteral("usage_installation_time"), ago(3 * hour));
    runCheck();

    EXPECT_TRUE(center.addedRequests.isEmpty());
    EXPECT_EQ(
        log.linesContaining(QStringLiteral("[WARNING]")).filter(QStringLiteral("Notifications not authorized")).size(),
        1);
    // The times are stored although no tip was added. Otherwise each further check would pick
    // Magic Copy again and log the same warning, instead of waiting out the 24 hours.
    EXPECT_EQ(stored(QStringLiteral("reminder_last_sent_magic_copy_basic")), nowSeconds());
    EXPECT_EQ(stored(QStringLiteral("usage_last_notification_sent_global")), nowSeconds());
}

TEST_F(FeatureTipRulesTest, ASecondCheckWhileTheFirstWaitsForTheServiceSendsNothing)
{
    defaults.setDouble(QStringLiteral("usage_installation_time"), ago(3 * hour));
    // Keeps the first check suspended inside its send, so that a second one can overlap it.
    center.holdsAdds = true;
    // A QCoro task starts running when it is called, up to its first real wait, so the request has
    // been added by the next line. The task is kept to be waited for later.
    QCoro::Task<> first = tracker->checkForFeatureReminders();
    ASSERT_EQ(center.addedRequests.size(), 1);

    // This check has to give up at once; waiting for the first would never end, because
    // releaseAdds() comes only afterwards.
    runCheck();
    EXPECT_EQ(log.linesContaining(QStringLiteral("⏭️ Feature reminder check already running - skipped")).size(), 1);

    // The adds must be released before waitFor(), which would otherwise wait for a task that
    // cannot finish.
    center.releaseAdds();
    QCoro::waitFor(first);
    // A third check shows that the finished first one no longer blocks others: it gets as far as
    // the cooldown, and the tip sent just now reads as 0 hours ago.
    runCheck();
    EXPECT_EQ(center.addedRequests.size(), 1);
    EXPECT_EQ(log.linesContaining(QStringLiteral("🔍 canSendNotification: NO - only 0 hours")).size(), 1);
}
