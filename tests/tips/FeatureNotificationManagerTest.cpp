/*
 * Tests how a FeatureNotificationManager turns tips into requests to a fake notification service,
 * and how it acts on the answers that come back. A test sends a tip and reads the requests the
 * service received, or passes an action to respond() and reads the opened addresses and the stored
 * dismissals. Log lines are compared whole and in order, so an extra line fails a test just as a
 * missing one does.
 */
#include "LogLines.h"
#include "UsageFixture.h"

namespace {

using Status = UserNotifications::AuthorizationStatus;

} // namespace

class FeatureNotificationManagerTest : public UsageFixture {
protected:
    void send()
    {
        runTask(manager.sendFeatureNotification(QStringLiteral("Title"), QStringLiteral("Body"),
                                                QStringLiteral("magic_copy"), QStringLiteral("https://x.example/a"),
                                                QStringLiteral("magic_copy_basic")));
    }
    // The lines written by `action`.
    template <typename F> QStringList linesOf(F action)
    {
        // The log is not emptied here, so the count from before the action marks where its own
        // lines start: with 4 lines before and 6 after, mid(4) keeps the last 2.
        const qsizetype before = log.lines().size();
        action();
        return logMessages(log.lines().mid(before));
    }
    // A tip as the user sees it, carrying `userInfo`.
    static UserNotifications::Request shownTip(const QVariantMap& userInfo)
    {
        UserNotifications::Request request;
        request.identifier = QStringLiteral("magic_copy_reminder_1.0");
        request.categoryIdentifier = FeatureNotificationManager::categoryIdentifier;
        request.userInfo = userInfo;
        return request;
    }
};

TEST_F(FeatureNotificationManagerTest, ATipIsScheduledOnlyWhenPermitted)
{
    struct Case {
        const char* name;
        bool available;
        Status status;
        // The answer to the permission prompt. It counts only for notDetermined: the denied row
        // has true here and still expects no tip and no line about a request.
        bool grants;
        // An error text makes the prompt itself fail, and wins over `grants`: the row with "no
        // prompt" would grant permission, yet expects an ERROR line and then the same warning as a
        // refusal.
        std::optional<QString> requestFailure;
        bool scheduled;
        QStringList lines;
    };
    // Only authorized, or notDetermined followed by a grant, lets the tip through. Provisional is
    // expected to be turned down like denied, without a prompt. An unavailable service stops the
    // send even though its row says authorized.
    const Case cases[] = {
        {"no notification service",
         false,
         Status::authorized,
         true,
         std::nullopt,
         false,
         {QStringLiteral("INFO Notifications not available in this environment")}},
        {"not determined, granted",
         true,
         Status::notDetermined,
         true,
         std::nullopt,
         true,
         {QStringLiteral("INFO Requesting notification permission..."),
          QStringLiteral("INFO Notification permission granted: true"),
          QStringLiteral("INFO Feature notification scheduled: magic_copy")}},
        {"not determined, refused",
         true,
         Status::notDetermined,
         false,
         std::nullopt,
         false,
         {QStringLiteral("INFO Requesting notification permission..."),
          QStringLiteral("INFO Notification permission granted: false"),
          QStringLiteral("WARNING User denied notification permission")}},
        {"not determined, request failed",
         true,
         Status::notDetermined,
         true,
         QStringLiteral("no prompt"),
         false,
         {QStringLiteral("INFO Requesting notification permission..."),
          QStringLiteral("ERROR Failed to request notification permission: no prompt"),
          QStringLiteral("WARNING User denied notification permission")}},
        {"authorized",
         true,
         Status::authorized,
         true,
         std::nullopt,
         true,
         {QStringLiteral("INFO Feature notification scheduled: magic_copy")}},
        {"denied",
         true,
         Status::denied,
         true,
         std::nullopt,
         false,
         {QStringLiteral("WARNING Notifications not authorized")}},
        {"provisional",
         true,
         Status::provisional,
         true,
         std::nullopt,
         false,
         {QStringLiteral("WARNING Notifications not authorized")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has its own service and manager, so the number of added requests starts at 0.
        // The service is set up first because the manager already looks at it when created, to
        // register its category.
        FakeUserNotifications service;
        service.available = c.available;
        service.settings.authorizationStatus = c.status;
        service.grantsPermission = c.grants;
        service.authorizationFailure = c.requestFailure;
        FeatureNotificationManager gated(service, defaults, workspace, log.logger(), {userNotes, manual},
                                         [this] { return now; });
        EXPECT_EQ(gated.isNotificationAvailable(), c.available);
        EXPECT_EQ(gated.notificationCenter() != nullptr, c.available);

        // Recording starts after the manager exists, which keeps anything logged by its creation
        // out of the comparison.
        const QStringList lines = linesOf([&] {
            runTask(gated.sendFeatureNotification(QStringLiteral("Title"), QStringLiteral("Body"),
                                                  QStringLiteral("magic_copy"), QStringLiteral("https://x.example/a"),
                                                  QStringLiteral("magic_copy_basic")));
        });
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(service.addedRequests.size(), c.scheduled ? 1 : 0);
    }
}

TEST_F(FeatureNotificationManagerTest, CreationRegistersTheTipCategoryWithItsTwoButtons)
{
    // Nothing is called first: the fixture's manager has registered the category by being created.
    ASSERT_EQ(center.categories.size(), 1);
    const UserNotifications::Category& category = center.categories.first();
    EXPECT_EQ(category.identifier, QStringLiteral("FEATURE_REMINDER"));
    EXPECT_EQ(category.options, 5);
    ASSERT_EQ(category.actions.size(), 2);
    EXPECT_EQ(category.actions[0].identifier, QStringLiteral("LEARN_MORE_ACTION"));
    EXPECT_EQ(category.actions[0].title, QStringLiteral("Learn More"));
    EXPECT_EQ(category.actions[0].options, 4);
    EXPECT_EQ(category.actions[1].identifier, QStringLiteral("DISMISS_ACTION"));
    EXPECT_EQ(category.actions[1].title, QStringLiteral("Dismiss"));
    EXPECT_EQ(category.actions[1].options, 0);

    FakeUserNotifications absent;
    absent.available = false;
    const FeatureNotificationManager inert(absent, defaults, workspace, log.logger(), {userNotes, manual});
    EXPECT_TRUE(absent.categories.isEmpty());
}

TEST_F(FeatureNotificationManagerTest, ATipRequestIsNamedAfterItsFeatureAndTheTimeToTheFraction)
{
    // The two times are 250 ms apart, within the same second, so identifiers built from whole
    // seconds would be equal.
    now = QDateTime::fromMSecsSinceEpoch(1700000000000, QTimeZone::utc());
    send();
    now = QDateTime::fromMSecsSinceEpoch(1700000000250, QTimeZone::utc());
    send();

    ASSERT_EQ(center.addedRequests.size(), 2);
    const UserNotifications::Request& request = center.addedRequests.first();
    // The time is written in seconds with its fraction: 1700000000000 ms gives 1700000000.0, where
    // a whole second keeps one zero, and 1700000000250 ms gives 1700000000.25, with no zeros
    // added.
    EXPECT_EQ(request.identifier, QStringLiteral("magic_copy_reminder_1700000000.0"));
    EXPECT_EQ(center.addedRequests[1].identifier, QStringLiteral("magic_copy_reminder_1700000000.25"));
    // Different identifiers keep both tips pending; the second does not take the place of the
    // first.
    EXPECT_EQ(center.pendingCount(), 2);
    EXPECT_EQ(request.title, QStringLiteral("Title"));
    EXPECT_EQ(request.body, QStringLiteral("Body"));
    EXPECT_TRUE(request.playsDefaultSound);
    EXPECT_EQ(request.categoryIdentifier, QStringLiteral("FEATURE_REMINDER"));
    EXPECT_EQ(request.badge, 1);
    EXPECT_EQ(request.threadIdentifier, QStringLiteral("quorbelle_tips"));
    EXPECT_EQ(request.triggerInterval, 1.0);
    // The parentheses around the map keep the commas inside its braces from being read as further
    // macro arguments.
    EXPECT_EQ(request.userInfo, (QVariantMap{{QStringLiteral("feature"), QStringLiteral("magic_copy")},
                                             {QStringLiteral("url"), QStringLiteral("https://x.example/a")},
                                             {QStringLiteral("reminder_type"), QStringLiteral("magic_copy_basic")}}));
}

TEST_F(FeatureNotificationManagerTest, AFailedAddIsOnlyLogged)
{
    // With adding made to fail, neither send may also log that it was scheduled, and the test tip
    // may not go on to log the settings.
    center.addFailure = QStringLiteral("server gone");
    EXPECT_EQ(linesOf([&] { send(); }),
              QStringList{QStringLiteral("ERROR Failed to schedule feature notification: server gone")});
    EXPECT_EQ(linesOf([&] { runTask(manager.sendTestNotification()); }),
              QStringList{QStringLiteral("ERROR Failed to schedule test notification: server gone")});
}

TEST_F(FeatureNotificationManagerTest, TheTestTipReplacesAPendingOneAndLogsTheSettings)
{
    center.delivered = 3;
    // The first send happens outside linesOf(), so only the second one's lines are compared, and
    // it leaves a pending tip for the second to replace.
    runTask(manager.sendTestNotification());
    const QStringList lines = linesOf([&] { runTask(manager.sendTestNotification()); });

    // The fake lists both requests as added, while pendingCount() below gives 1 because they share
    // one fixed identifier.
    ASSERT_EQ(center.addedRequests.size(), 2);
    const UserNotifications::Request& request = center.addedRequests.last();
    EXPECT_EQ(request.identifier, QStringLiteral("test_feature_notification"));
    EXPECT_EQ(request.title, QStringLiteral("💡 Quorbelle Tip"));
    EXPECT_EQ(request.body, QStringLiteral("This is a test notification!"));
    EXPECT_EQ(request.userInfo,
              (QVariantMap{{QStringLiteral("feature"), QStringLiteral("write_mode")},
                           {QStringLiteral("url"), QStringLiteral("https://docs.example.com/manual#write-mode")}}));
    EXPECT_EQ(request.categoryIdentifier, QStringLiteral("FEATURE_REMINDER"));
    EXPECT_EQ(request.badge, 1);
    EXPECT_EQ(request.triggerInterval, 1.0);
    EXPECT_EQ(center.pendingCount(), 1);
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("INFO Test feature notification scheduled"),
                         QStringLiteral("DEBUG Notification settings after scheduling:"),
                         QStringLiteral("DEBUG   Authorization status: 2"), QStringLiteral("DEBUG   Alert setting: 2"),
                         QStringLiteral("DEBUG   Badge setting: 0"), QStringLiteral("DEBUG   Sound setting: 2"),
                         QStringLiteral("DEBUG   Notification center setting: 2"),
                         QStringLiteral("DEBUG Pending notifications count: 1"),
                         QStringLiteral("DEBUG Delivered notifications count: 3")}));
}

TEST_F(FeatureNotificationManagerTest, ResponsesOpenOnlyWebPagesAndRememberDismissals)
{
    const QVariant noUrl;
    struct Case {
        const char* name;
        QString action;
        QVariantMap userInfo;
        QList<QUrl> opened;
        QStringList lines;
    };
    const auto info = [](const QVariant& url) {
        QVariantMap map{{QStringLiteral("feature"), QStringLiteral("magic_copy")}};
        // An empty QString still makes a valid variant, so info(QString()) stores an empty url
        // while info(noUrl) stores none. The two rows therefore test different input.
        if (url.isValid())
            map.insert(QStringLiteral("url"), url);
        return map;
    };
    // Shared by the rows with a good link and those that fall back to the user notes: the log does
    // not tell the two apart, only the opened address does.
    const QStringList learnMoreLines = {
        QStringLiteral("INFO Notification response received - Action: LEARN_MORE_ACTION, Feature: magic_copy"),
        QStringLiteral("INFO User tapped 'Learn More' for feature: magic_copy"),
        QStringLiteral("DEBUG Feature notification action: feature=magic_copy, action=learn_more")};
    // Only http and https links are opened as they stand. Another scheme, an empty or missing url,
    // or one that is not text must open `userNotes` instead, so Learn More still leads somewhere.
    // A click on the body logs a tap and then goes the way of Learn More. Closing the notice sends
    // "dismiss", which is not the button's DISMISS_ACTION, so it is logged as unknown and no
    // dismissal is stored.
    const Case cases[] = {
        {"Learn More, https",
         QStringLiteral("LEARN_MORE_ACTION"),
         info(QStringLiteral("https://docs.example.com/tips#copy")),
         {QUrl(QStringLiteral("https://docs.example.com/tips#copy"))},
         learnMoreLines},
        {"Learn More, http",
         QStringLiteral("LEARN_MORE_ACTION"),
         info(QStringLiteral("http://docs.example.com/tips")),
         {QUrl(QStringLiteral("http://docs.example.com/tips"))},
         learnMoreLines},
        {"Learn More, javascript:",
         QStringLiteral("LEARN_MORE_ACTION"),
         info(QStringLiteral("javascript:alert(1)")),
         {userNotes},
         learnMoreLines},
        {"Learn More, file:",
         QStringLiteral("LEARN_MORE_ACTION"),
         info(QStringLiteral("file:///etc/passwd")),
         {userNotes},
         learnMoreLines},
        {"Learn More, mailto:",
         QStringLiteral("LEARN_MORE_ACTION"),
         info(QStringLiteral("mailto:a@example.com")),
         {userNotes},
         learnMoreLines},
        {"Learn More, empty", QStringLiteral("LEARN_MORE_ACTION"), info(QString()), {userNotes}, learnMoreLines},
        {"Learn More, no url", QStringLiteral("LEARN_MORE_ACTION"), info(noUrl), {userNotes}, learnMoreLines},
        {"Learn More, url not text", QStringLiteral("LEARN_MORE_ACTION"), info(42), {userNotes}, learnMoreLines},
        {"Dismiss",
         QStringLiteral("DISMISS_ACTION"),
         info(QStringLiteral("https://docs.example.com/tips")),
         {},
         {QStringLiteral("INFO Notification response received - Action: DISMISS_ACTION, Feature: magic_copy"),
          QStringLiteral("INFO User dismissed notification for feature: magic_copy"),
          QStringLiteral("DEBUG Feature notification action: feature=magic_copy, action=dismiss")}},
        {"click on the body",
         QStringLiteral("default"),
         info(QStringLiteral("https://docs.example.com/tips")),
         {QUrl(QStringLiteral("https://docs.example.com/tips"))},
         {QStringLiteral("INFO Notification response received - Action: default, Feature: magic_copy"),
          QStringLiteral("INFO User tapped notification for feature: magic_copy"),
          QStringLiteral("DEBUG Feature notification action: feature=magic_copy, action=tap"),
          QStringLiteral("INFO User tapped 'Learn More' for feature: magic_copy"),
          QStringLiteral("DEBUG Feature notification action: feature=magic_copy, action=learn_more")}},
        {"closed by the user",
         QStringLiteral("dismiss"),
         info(QStringLiteral("https://docs.example.com/tips")),
         {},
         {QStringLiteral("INFO Notification response received - Action: dismiss, Feature: magic_copy"),
          QStringLiteral("WARNING Unknown notification action: dismiss")}},
        {"no feature",
         QStringLiteral("DISMISS_ACTION"),
         {},
         {},
         {QStringLiteral("INFO Notification response received - Action: DISMISS_ACTION, Feature: unknown"),
          QStringLiteral("INFO User dismissed notification for feature: unknown"),
          QStringLiteral("DEBUG Feature notification action: feature=unknown, action=dismiss")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one manager, workspace and store, so traces of the row before have to go.
        // The Dismiss row stores its flag, and without the removal the next row, the click on the
        // body, would find true where it expects nothing.
        workspace.openedUrls.clear();
        defaults.remove(QStringLiteral("dismissed_feature_magic_copy"));
        defaults.remove(QStringLiteral("dismissed_feature_unknown"));

        const QStringList lines = linesOf([&] { center.respond(c.action, shownTip(c.userInfo)); });

        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(workspace.openedUrls, c.opened);
        const bool dismissed = c.action == QStringLiteral("DISMISS_ACTION");
        // A tip without a feature is filed under "unknown", in the log and in the key: the last
        // row must set dismissed_feature_unknown.
        const QString feature =
            c.userInfo.contains(QStringLiteral("feature")) ? QStringLiteral("magic_copy") : QStringLiteral("unknown");
        EXPECT_EQ(defaults.boolValue(QStringLiteral("dismissed_feature_") + feature),
                  dismissed ? std::optional(true) : std::nullopt);
    }
}

TEST_F(FeatureNotificationManagerTest, AnswersToTheApplicationsOtherNoticesAreNotTakenForTips)
{
    UserNotifications::Request notice;
    notice.identifier = QStringLiteral("missing-tray");
    notice.title = QStringLiteral("Quorbelle has no tray icon");
    // The third action is the tips' own dismiss button. Judged by the action alone it would count
    // as a dismissed tip, so the request has to be looked at as well.
    for (const QString& action :
         {UserNotifications::defaultActionIdentifier, UserNotifications::dismissActionIdentifier,
          FeatureNotificationManager::dismissActionIdentifier}) {
        SCOPED_TRACE(action.toStdString());
        const QStringList lines = linesOf([&] { center.respond(action, notice); });

        EXPECT_EQ(lines, QStringList());
        EXPECT_EQ(workspace.openedUrls, QList<QUrl>());
        // With no feature in userInfo, a dismissal taken by mistake would be stored under
        // "unknown", which is why this key is looked up.
        EXPECT_EQ(defaults.boolValue(QStringLiteral("dismissed_feature_unknown")), std::nullopt);
    }
}
