/*
 * Runs a tip check from the tracker through the notification manager to a real D-Bus client on the
 * session bus, with a fake server or no server at the other end. build() wires the three objects
 * and makes the installation old enough for the first tip. One test follows the tip to the server
 * and the button press back to the opened page; the other checks what is stored when nobody
 * answers. The system clock is used here, so times are compared loosely.
 */
#include "CapturedLog.h"
#include "FakeNotificationServer.h"
#include "QtPrinters.h"
#include "ShortcutKeysAsShipped.h"
#include "TaskOutcome.h"
#include "TestEnvironment.h"
#include "core/UserDefaults.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/RecordingAlertPresenter.h"
#include "platform/linux/FreedesktopNotifications.h"
#include "tips/FeatureNotificationManager.h"
#include "tips/UsageTracker.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {
const QUrl userNotes(QStringLiteral("https://docs.example.com/user-notes"));
} // namespace

// The tip check through the desktop's notification service, as the running application uses it.
class FeatureTipsDesktopTest : public ::testing::Test {
protected:
    // Creates the objects in the order of their references: the manager holds the service, and the
    // tracker reaches the manager through a callback. The service name decides whether anything
    // answers on the bus.
    void build(const QString& serviceName)
    {
        service = std::make_unique<FreedesktopNotifications>(QDBusConnection::sessionBus(), log.logger(),
                                                             QStringLiteral("Quorbelle"), serviceName);
        manager = std::make_unique<FeatureNotificationManager>(
            *service, defaults, workspace, log.logger(),
            FeatureNotificationManager::Pages{userNotes, QUrl(QStringLiteral("https://docs.example.com/manual"))});
        tracker = std::make_unique<UsageTracker>(
            defaults, [this]() -> FeatureNotificationManager& { return *manager; }, alerts, log.logger(),
            UsageTiming{[] { return QDateTime::currentDateTimeUtc(); }, QTimeZone::utc(), std::chrono::hours(1),
                        std::chrono::hours(1)},
            shortcutKeysAsShipped());
        // Four hours pass the 3-hour minimum of the magic copy tip but not the 24 hours of the
        // spell tip, so the check has just the first tip to send.
        const double fourHoursAgo = QDateTime::currentMSecsSinceEpoch() / 1000.0 - 4 * 3600;
        defaults.setDouble(UsageTracker::installationTimeKey, fourHoursAgo);
    }

    UserDefaults defaults{TestEnvironment::home() + QStringLiteral("/Quorbelle.conf")};
    CapturedLog log;
    FakeWorkspace workspace;
    RecordingAlertPresenter alerts;
    // Members are destroyed in reverse order, so the tracker goes before the manager and the
    // manager before the service it refers to. Keep this order.
    std::unique_ptr<FreedesktopNotifications> service;
    std::unique_ptr<FeatureNotificationManager> manager;
    std::unique_ptr<UsageTracker> tracker;
};

TEST_F(FeatureTipsDesktopTest, ATipReachesTheServerAndLearnMoreOpensTheUserNotes)
{
    FakeNotificationServer server;
    build(server.serviceName());
    runTask(tracker->checkForFeatureReminders());
    // Delivery is confirmed by a D-Bus reply that arrives through the event loop, so it may come
    // after the check itself has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->deliveredCount() == 1; }, 5000));

    ASSERT_EQ(server.notifications().size(), 1);
    EXPECT_EQ(server.notifications().first().body,
              QStringLiteral("Did you know you can use Alt+C and Alt+V magically transform data across apps?"));
    // The server reports the button press under the id it gave the notification, which is how the
    // press finds its way back to this tip.
    server.invokeAction(server.notifications().first().id, QStringLiteral("LEARN_MORE_ACTION"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace.openedUrls.isEmpty(); }));
    EXPECT_EQ(workspace.openedUrls, QList<QUrl>{userNotes});
}

TEST_F(FeatureTipsDesktopTest, WithoutAServerTheTipIsNotAuthorizedButCountsAsSent)
{
    // No process owns this name on the bus, so the request for permission cannot succeed.
    build(QStringLiteral("org.quorbelle.test.NobodysNotifications"));
    runTask(tracker->checkForFeatureReminders());

    EXPECT_EQ(
        log.linesContaining(QStringLiteral("[WARNING]")).filter(QStringLiteral("Notifications not authorized")).size(),
        1);
    // Both times are written although nothing was shown, so the undelivered tip still starts the
    // cooldown and is recorded as sent.
    EXPECT_GT(defaults.doubleValue(QStringLiteral("reminder_last_sent_magic_copy_basic"), 0), 0);
    EXPECT_GT(defaults.doubleValue(UsageTracker::lastNotificationSentKey, 0), 0);
}
