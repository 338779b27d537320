/*
 * Checks when the permissions manager tells others about a change and what it says. Tests flip the
 * answers of a fake probe, make the manager look by a check, a start or its timer, and compare the
 * collected posts. The manager compares with the state it took at creation, so whether manager()
 * is first called before or after the probe changes decides what counts as a change. The last test
 * covers the free functions for single permissions.
 */
#include "CapturedLog.h"
#include "fakes/FakePermissionProbe.h"

#include "capture/PermissionsManager.h"
#include "core/NotificationNames.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class PermissionsManagerTest : public ::testing::Test {
protected:
    // Creates the manager (which takes the initial state) with the probe as it stands.
    PermissionsManager& manager()
    {
        // Created on first use so that a test can set the probe beforehand. The observer is added
        // after that, so posts holds only what is sent once the manager exists.
        if (!m_manager) {
            m_manager = std::make_unique<PermissionsManager>(probe, notifications, log.logger());
            notifications.observe(
                NotificationNames::permissionsStatusDidChange, &context, [this](const QVariantMap& userInfo) {
                    posts.append(userInfo.value(QStringLiteral("missingPermissions")).value<QList<Permission>>());
                });
        }
        return *m_manager;
    }

    FakePermissionProbe probe;
    NotificationCenter notifications;
    CapturedLog log;
    QObject context;
    // One entry per post, each listing the missing permissions; an empty inner list means that
    // everything is granted.
    QList<QList<Permission>> posts;

private:
    // Declared last so that it is destroyed before the probe, the notification center and the log
    // it was built with.
    std::unique_ptr<PermissionsManager> m_manager;
};

} // namespace

TEST_F(PermissionsManagerTest, PostsOnlyWhenAllGrantedFlips)
{
    manager().startMonitoring();
    EXPECT_TRUE(posts.isEmpty()) << "granted at creation and still granted";

    // Only this first loss turns "all granted" to false. Losing accessibility too and regaining it
    // leaves the overall answer at false, so one post is expected from three checks.
    probe.screenRecording = false;
    manager().checkPermissions();
    probe.accessibility = false;
    manager().checkPermissions();
    probe.accessibility = true;
    manager().checkPermissions();
    EXPECT_EQ(posts, (QList<QList<Permission>>{{Permission::screenRecording}}))
        << "which one is missing may change without a post";

    probe.screenRecording = true;
    manager().checkPermissions();
    EXPECT_EQ(posts.size(), 2);
    EXPECT_EQ(posts.last(), QList<Permission>());
}

TEST_F(PermissionsManagerTest, MissingPermissionsInCaseOrder)
{
    // Fixes the starting state as all granted. Without this call the manager would be created with
    // both missing, and the check below would find no change to post.
    manager();
    probe.accessibility = false;
    probe.screenRecording = false;
    manager().checkPermissions();
    EXPECT_EQ(posts, (QList<QList<Permission>>{{Permission::accessibility, Permission::screenRecording}}));
}

TEST_F(PermissionsManagerTest, ChangesWhileIdleAreReportedByTheNextStart)
{
    probe.accessibility = false;
    manager();
    // Changing the probe alone posts nothing; the manager notices when it next looks.
    probe.accessibility = true;
    EXPECT_TRUE(posts.isEmpty());

    manager().startMonitoring();
    manager().startMonitoring();
    EXPECT_EQ(posts, (QList<QList<Permission>>{{}})) << "the second start's check is silent";
    EXPECT_TRUE(manager().isMonitoring());

    manager().stopMonitoring();
    EXPECT_FALSE(manager().isMonitoring());
}

TEST_F(PermissionsManagerTest, PollsWhileMonitoring)
{
    manager().startMonitoring();
    probe.screenRecording = false;
    // Waits one interval plus 300 ms of slack with events running, so the timer can fire without
    // an explicit check.
    QTest::qWait(PermissionsManager::kPollIntervalMs + 300);
    EXPECT_EQ(posts.size(), 1);
}

TEST_F(PermissionsManagerTest, TheAllGrantedTestAsksScreenRecordingOnlyAfterAccessibility)
{
    probe.accessibility = false;
    EXPECT_FALSE(PermissionsManager::allPermissionsGranted(probe));
    // One question means that the refused accessibility settled the result before screen recording
    // was asked about.
    EXPECT_EQ(probe.questions, 1);
}

TEST(Permission, RequestsGoToTheProbeAndNeverPrompt)
{
    FakePermissionProbe probe;
    Permissions::requestPermission(Permission::accessibility, probe);
    EXPECT_EQ(probe.accessibilityRequests, 1);
    EXPECT_EQ(probe.screenRecordingRequests, 0);
    Permissions::requestPermission(Permission::screenRecording, probe);
    EXPECT_EQ(probe.screenRecordingRequests, 1);

    EXPECT_EQ(Permissions::symbolName(Permission::accessibility), QStringLiteral("keyboard"));
    EXPECT_EQ(Permissions::symbolDescription(Permission::screenRecording), QStringLiteral("Screen Capture Permission"));
    EXPECT_EQ(Permissions::settingsURL(Permission::accessibility, probe), probe.helpPage());
}
