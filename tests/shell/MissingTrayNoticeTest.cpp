/*
 * Feeds a MissingTrayNotice a series of tray findings and checks what the user is told, what is
 * logged and which state remains. A settle() follows each observe(), so that work left to the
 * event loop has run before the fakes are read. Every case builds its own notice, log and
 * notification fake, so no count carries over to the next.
 */
#include "CapturedLog.h"
#include "fakes/FakeUserNotifications.h"

#include "shell/MissingTrayNotice.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

void settle()
{
    // Several rounds give events queued during an earlier round their turn as well.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
    }
}

} // namespace

TEST(MissingTrayNoticeTest, TellsOncePerRunWhenTheTrayIsMissingOrGoes)
{
    const struct {
        const char* name;
        QList<bool> trayAvailable; // what each drawing of the icon finds
        // Expected number both of notification requests and of log lines: three misses in a row
        // still give 1.
        qsizetype notices;
        // Follows the last finding, not whether a notice went out: "comes and goes again" sends
        // one but ends with the tray present, so false.
        bool missingAtEnd;
    } cases[] = {
        {"missing at start", {false, false, false}, 1, true},
        {"there all along", {true, true}, 0, false},
        {"goes away later", {true, true, false}, 1, true},
        {"comes and goes again", {false, true, false, true}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        FakeUserNotifications notifications;
        MissingTrayNotice notice(notifications, log.logger());
        for (const bool available : c.trayAvailable) {
            notice.observe(available);
            settle();
        }
        // Has to stop the test on a mismatch, because first() below needs a non-empty list.
        ASSERT_EQ(notifications.addedRequests.size(), c.notices);
        EXPECT_EQ(log.linesContaining(QStringLiteral("No system tray found")).size(), c.notices);
        EXPECT_EQ(notice.isTrayMissing(), c.missingAtEnd);
        if (c.notices > 0) {
            const UserNotifications::Request told = notifications.addedRequests.first();
            EXPECT_EQ(told.title, QStringLiteral("Quorbelle has no tray icon"));
            EXPECT_TRUE(told.body.contains(QStringLiteral("start Quorbelle again"))) << told.body.toStdString();
            EXPECT_TRUE(told.categoryIdentifier.isEmpty());
        }
    }
}

TEST(MissingTrayNoticeTest, ANotificationServiceThatFailsLeavesTheLogLines)
{
    CapturedLog log;
    FakeUserNotifications notifications;
    notifications.addFailure = QStringLiteral("No session bus to reach the notification service");
    MissingTrayNotice notice(notifications, log.logger());
    notice.observe(false);
    settle();
    EXPECT_EQ(log.linesContaining(QStringLiteral("No system tray found")).size(), 1);
    // The service's own error text follows the prefix, and matching its beginning is enough.
    EXPECT_EQ(log.linesContaining(QStringLiteral("Could not tell that the tray is missing: No session bus")).size(), 1);

    // Without a service at all nothing is asked of it.
    FakeUserNotifications absent;
    absent.available = false;
    MissingTrayNotice unheard(absent, log.logger());
    unheard.observe(false);
    settle();
    EXPECT_TRUE(absent.addedRequests.isEmpty());
    EXPECT_TRUE(unheard.isTrayMissing());
}
