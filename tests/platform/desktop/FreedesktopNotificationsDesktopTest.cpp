/*
 * Runs FreedesktopNotifications against a fake notification server on the session bus. A request
 * given to add() waits out its trigger interval and is then sent to the server, whose id for it
 * ties later action and close signals to the request; those that count as answers come out as
 * responseReceived. The tests follow this through the server's list, the pending and delivered
 * counts, the log and a signal spy. Everything crosses the bus asynchronously, so they wait for a
 * count to change, or call settle() where nothing should.
 */
#include "CapturedLog.h"
#include "FakeNotificationServer.h"
#include "QtPrinters.h"
#include "TaskOutcome.h"
#include "platform/linux/FreedesktopNotifications.h"

#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Request = UserNotifications::Request;

// The short interval keeps tests quick; a test that needs the request to stay pending sets a
// longer one. The userInfo is not sent to the server but must come back with the response.
Request tip(const QString& identifier, const QString& body = QStringLiteral("Use Alt+C"))
{
    Request request;
    request.identifier = identifier;
    request.title = QStringLiteral("💡 Quorbelle Tip");
    request.body = body;
    request.playsDefaultSound = true;
    request.categoryIdentifier = QStringLiteral("FEATURE_REMINDER");
    request.userInfo = {{QStringLiteral("feature"), QStringLiteral("magic_copy")},
                        {QStringLiteral("url"), QStringLiteral("https://docs.example.com/a")}};
    request.badge = 1;
    request.threadIdentifier = QStringLiteral("quorbelle_tips");
    request.triggerInterval = 0.01;
    return request;
}

// Its identifier equals the categoryIdentifier in tip(), which is how a request gets these
// buttons.
const UserNotifications::Category category{QStringLiteral("FEATURE_REMINDER"),
                                           {{QStringLiteral("LEARN_MORE_ACTION"), QStringLiteral("Learn More"), 4},
                                            {QStringLiteral("DISMISS_ACTION"), QStringLiteral("Dismiss"), 0}},
                                           5};

// Lets the bus deliver what is on its way (nothing to wait for when nothing should arrive).
void settle()
{
    // qWait() keeps the event loop running, without which arriving signals would not be handled; a
    // plain sleep would hide them.
    QTest::qWait(200);
}

} // namespace

class FreedesktopNotificationsTest : public ::testing::Test {
protected:
    // Set before a request is added, so that the buttons are known when it is sent.
    FreedesktopNotificationsTest() { notifications.setNotificationCategories({category}); }

    // Shows a tip (a new one, unless it replaces one on screen) and answers the id the server gave it.
    uint show(const Request& request, bool replacesShown = false)
    {
        // Both counts are read before add(), because the new notification is recognised by their
        // rise.
        const qsizetype before = server.notifications().size();
        const int deliveredBefore = notifications.deliveredCount();
        runTask(notifications.add(request));
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.notifications().size() > before; }));
        // A replacement leaves the delivered count as it was, so waiting for a rise would run into
        // the timeout.
        if (replacesShown)
            settle();
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return notifications.deliveredCount() > deliveredBefore; }));
        // A failed EXPECT does not stop the function, so the list can be empty here; 0 is not an
        // id a server may give.
        return server.notifications().isEmpty() ? 0 : server.notifications().last().id;
    }

    // The order of these members matters: the log must exist before the notifications take its
    // logger, and the spy needs the finished notifications to connect to. They are destroyed in
    // reverse.
    FakeNotificationServer server;
    CapturedLog log;
    FreedesktopNotifications notifications{QDBusConnection::sessionBus(), log.logger(), QStringLiteral("Quorbelle")};
    QSignalSpy responses{&notifications, &UserNotifications::responseReceived};

    UserNotifications::Response response(qsizetype index) const
    {
        // The first index picks the emission, the second the signal's first argument.
        return responses.at(index).at(0).value<UserNotifications::Response>();
    }
};

TEST_F(FreedesktopNotificationsTest, AuthorizedWhileAServerOwnsTheName)
{
    EXPECT_TRUE(notifications.isAvailable());
    const auto settings = runTask(notifications.notificationSettings()).value;
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->authorizationStatus, UserNotifications::AuthorizationStatus::authorized);
    EXPECT_EQ(runTask(notifications.requestAuthorization(7)).value, true);

    // Nobody owns this service name, so authorization is denied although the fake server is still
    // running under its own.
    FreedesktopNotifications unowned(QDBusConnection::sessionBus(), log.logger(), QStringLiteral("Quorbelle"),
                                     QStringLiteral("org.quorbelle.test.NobodysNotifications"));
    EXPECT_EQ(runTask(unowned.notificationSettings()).value->authorizationStatus,
              UserNotifications::AuthorizationStatus::denied);
    EXPECT_EQ(runTask(unowned.requestAuthorization(7)).value, false);
}

TEST_F(FreedesktopNotificationsTest, NotifySendsTheTipWithItsButtonsAndEscapedBody)
{
    show(tip(QStringLiteral("magic_copy_reminder_1.0"), QStringLiteral("Copy <b>& paste</b> \"now\"")));

    ASSERT_EQ(server.notifications().size(), 1);
    const FakeNotificationServer::Notification shown = server.notifications().first();
    EXPECT_EQ(shown.appName, QStringLiteral("Quorbelle"));
    EXPECT_EQ(shown.replacesId, 0u);
    EXPECT_EQ(shown.summary, QStringLiteral("💡 Quorbelle Tip"));
    // Angle brackets and the ampersand are escaped, as the server would otherwise read them as
    // markup; the quotes stay.
    EXPECT_EQ(shown.body, QStringLiteral("Copy &lt;b&gt;&amp; paste&lt;/b&gt; \"now\""));
    // A flat list of key and label in turn. "default" stands for a click on the notification
    // itself and has an empty label.
    EXPECT_EQ(shown.actions, (QStringList{QStringLiteral("LEARN_MORE_ACTION"), QStringLiteral("Learn More"),
                                          QStringLiteral("DISMISS_ACTION"), QStringLiteral("Dismiss"),
                                          QStringLiteral("default"), QString()}));
    EXPECT_EQ(shown.hints, (QVariantMap{{QStringLiteral("category"), QStringLiteral("FEATURE_REMINDER")},
                                        {QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}}));
    // -1 leaves it to the server how long the notification stays.
    EXPECT_EQ(shown.expireTimeout, -1);
    EXPECT_EQ(notifications.pendingCount(), 0);
    EXPECT_EQ(notifications.deliveredCount(), 1);
    // The badge and thread of the request are missing from the hints above; one debug line says
    // so.
    EXPECT_EQ(log.linesContaining(QStringLiteral("[DEBUG]")).filter(QStringLiteral("no badges or threads")).size(), 1);

    // A server without markup shows the body as it is.
    server.capabilities = {QStringLiteral("actions"), QStringLiteral("body")};
    // The capabilities count for the server that then takes the name, hence the release and
    // retake. The wait for 0 must come before show(): if it read a count of 1 that then fell to 0,
    // the new tip would only bring it back to 1 and never above.
    server.releaseName();
    ASSERT_TRUE(server.takeName());
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifications.deliveredCount() == 0; }));
    show(tip(QStringLiteral("magic_copy_reminder_2.0"), QStringLiteral("a < b")));
    EXPECT_EQ(server.notifications().last().body, QStringLiteral("a < b"));
}

TEST_F(FreedesktopNotificationsTest, ARequestWithTheSameIdentifierReplacesTheWaitingOrShownOne)
{
    Request slow = tip(QStringLiteral("test_feature_notification"), QStringLiteral("first"));
    // Long enough for the second request to be added while the first still waits. The server then
    // gets one notification, with the second body.
    slow.triggerInterval = 0.3;
    runTask(notifications.add(slow));
    slow.body = QStringLiteral("second");
    runTask(notifications.add(slow));
    EXPECT_EQ(notifications.pendingCount(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifications.deliveredCount() == 1; }));
    // Gives a leftover timer of the first request time to show itself before the size is checked.
    settle();
    ASSERT_EQ(server.notifications().size(), 1);
    EXPECT_EQ(server.notifications().first().body, QStringLiteral("second"));
    const uint firstId = server.notifications().first().id;

    show(tip(QStringLiteral("test_feature_notification"), QStringLiteral("third")), true);
    // The fake server lists every call it gets, so the replacement is a second entry, while the
    // delivered count stays at 1.
    ASSERT_EQ(server.notifications().size(), 2);
    EXPECT_EQ(server.notifications().last().replacesId, firstId);
    EXPECT_EQ(notifications.deliveredCount(), 1);
}

TEST_F(FreedesktopNotificationsTest, AnswersComeOnlyFromTheServerForOurNotifications)
{
    const uint id = show(tip(QStringLiteral("magic_copy_reminder_1.0")));
    // The userInfo does not depend on the identifier, so a tip with an empty one gives the
    // expected value.
    const QVariantMap userInfo = tip(QString()).userInfo;

    server.invokeAction(id, QStringLiteral("LEARN_MORE_ACTION"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return responses.size() == 1; }));
    EXPECT_EQ(response(0).actionIdentifier, QStringLiteral("LEARN_MORE_ACTION"));
    EXPECT_EQ(response(0).userInfo, userInfo);
    EXPECT_EQ(response(0).requestIdentifier, QStringLiteral("magic_copy_reminder_1.0"));
    EXPECT_EQ(response(0).categoryIdentifier, QStringLiteral("FEATURE_REMINDER"));

    // The close that follows the button is part of that answer.
    server.closeNotification(id, 2);
    // Another application's notification.
    server.invokeAction(id + 100, QStringLiteral("LEARN_MORE_ACTION"));
    // The close lowers the count. That neither it nor the foreign action added a response is
    // checked at the end, after settle().
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifications.deliveredCount() == 0; }));
    // A look-alike signal from a connection that does not own the service's name.
    const QString impostorName = QStringLiteral("notification-impostor");
    {
        // The inner scope drops this connection object before disconnectFromBus(), since the bus
        // connection stays open while an object still refers to it.
        QDBusConnection impostor = QDBusConnection::connectToBus(QDBusConnection::SessionBus, impostorName);
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        // The id belongs to a tip on screen and the action is one of its buttons, so the sender is
        // all that is wrong with the signal.
        const uint second = show(tip(QStringLiteral("magic_copy_reminder_2.0")));
        signal << second << QStringLiteral("LEARN_MORE_ACTION");
        impostor.send(signal);
        settle();
    }
    QDBusConnection::disconnectFromBus(impostorName);
    EXPECT_EQ(responses.size(), 1);
}

TEST_F(FreedesktopNotificationsTest, AClickAndACloseByTheUserAreAnswersOtherClosesAreNot)
{
    const uint clicked = show(tip(QStringLiteral("a")));
    const uint dismissed = show(tip(QStringLiteral("b")));
    const uint expired = show(tip(QStringLiteral("c")));

    server.invokeAction(clicked, QStringLiteral("default"));
    // Reason 2 is a close by the user and counts as an answer; reason 1 below is an expiry and
    // does not.
    server.closeNotification(dismissed, 2);
    server.closeNotification(expired, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return responses.size() == 2; }));
    settle();
    ASSERT_EQ(responses.size(), 2);
    EXPECT_EQ(response(0).actionIdentifier, UserNotifications::defaultActionIdentifier);
    EXPECT_EQ(response(1).actionIdentifier, UserNotifications::dismissActionIdentifier);
    EXPECT_EQ(response(1).requestIdentifier, QStringLiteral("b"));
    // The clicked tip is the one left: its action was invoked, but the server never closed it.
    EXPECT_EQ(notifications.deliveredCount(), 1);
}

TEST_F(FreedesktopNotificationsTest, ARestartedServersNumbersMeanNothing)
{
    const uint id = show(tip(QStringLiteral("a")));
    server.releaseName();
    ASSERT_TRUE(server.takeName());
    // Once the name changes hands the old ids are forgotten, which must have happened before the
    // old number is used again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifications.deliveredCount() == 0; }));

    // The new server hands out the same number to someone else's notification.
    server.invokeAction(id, QStringLiteral("LEARN_MORE_ACTION"));
    settle();
    EXPECT_EQ(responses.size(), 0);

    // Shows that answers are still heard from the new owner, so the silence above was not a lost
    // connection.
    const uint again = show(tip(QStringLiteral("b")));
    server.invokeAction(again, QStringLiteral("DISMISS_ACTION"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return responses.size() == 1; }));
}

TEST_F(FreedesktopNotificationsTest, ARefusedNotifyIsAnError)
{
    server.failsNotify = true;
    runTask(notifications.add(tip(QStringLiteral("a"))));
    // The refusal arrives over the bus after the interval has passed, so the test waits for the
    // log line and does not look at the outcome of add().
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.linesContaining(QStringLiteral("[ERROR]")).isEmpty(); }));
    EXPECT_EQ(log.linesContaining(QStringLiteral("[ERROR]"))
                  .filter(QStringLiteral("The notification service did not show a: the fake server refuses"))
                  .size(),
              1);
    EXPECT_EQ(notifications.deliveredCount(), 0);
}
