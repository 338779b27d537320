/*
 * Checks what a launch does: the order of its steps, the settings it reads, and the menu, windows
 * and timer it leaves for each mix of sign-up and server state. Tests that look at the launch
 * itself call makeDelegate() and then applicationDidFinishLaunching(), whose last part goes on as
 * an asynchronous task after the call has returned. The others take launchedDelegate() and work
 * with its menu or notifications. Settings and backend answers have to be in place before the
 * launch, since it reads them on its way.
 */
#include "LogLines.h"
#include "ShellTestBed.h"

#include "capture/ScreenshotQuality.h"
#include "core/NotificationNames.h"
#include "core/SelectedMagicPasteModel.h"
#include "shell/MissingTrayNotice.h"

#include <gtest/gtest.h>

using Response = FakeBackend::Response;

namespace {

// A request with this response stays open, so whatever awaits it does not go on. An error response
// would not do: it is an answer too, and the launch would continue.
Response silence()
{
    Response response;
    response.noAnswer = true;
    return response;
}

} // namespace

TEST(AppDelegateLaunchTest, StepsRunInOrderAndTheIconWaitsForNoBackend)
{
    ShellTestBed shell(/*signedUp=*/true);
    shell.bed.defaults.setBool(QStringLiteral("VerboseLogging"), true);
    shell.bed.defaults.setString(QStringLiteral("screenshotQuality"), QStringLiteral("M (Medium)"));
    shell.config.setPreferredPredictionModel(LLMModel::gemini(QStringLiteral("gemini-2.5-pro-preview-05-06")));
    // The device check never answers.
    shell.bed.backend.on("POST", "/api/v1/auth/check-device", silence());
    auto delegate = shell.makeDelegate();

    // Returns although the device check is still open, so everything checked from here on comes
    // from the part of the launch that waits for no server.
    delegate->applicationDidFinishLaunching();

    // The whole list is compared, so a step that is added, dropped or moved fails here.
    EXPECT_EQ(shell.touches,
              (QStringList{QStringLiteral("usageTracker"), QStringLiteral("updater"), QStringLiteral("resources"),
                           QStringLiteral("analytics"), QStringLiteral("featureNotifications"),
                           QStringLiteral("configuration"), QStringLiteral("auth"), QStringLiteral("sessions")}));
    // The first run is stamped once.
    EXPECT_GT(shell.bed.defaults.doubleValue(UsageTracker::installationTimeKey, 0), 0);
    EXPECT_EQ(shell.loginItems.registrations, 1);
    EXPECT_TRUE(shell.bed.log.logger().isVerbose());
    EXPECT_EQ(currentScreenshotQuality(), ScreenshotQuality::medium);
    EXPECT_EQ(selectedMagicPasteModel().identifier(), QStringLiteral("gemini-2.5-pro-preview-05-06"));
    // The dimmed icon at once, and no menu before the first rebuild.
    ASSERT_NE(delegate->statusItem(), nullptr);
    EXPECT_EQ(delegate->statusItem()->image(), statusBarIcon(APIConnectionStatus::unhealthy));
    EXPECT_EQ(delegate->statusItem()->menu(), nullptr);

    const QStringList lines = shell.bed.log.lines();
    const qsizetype starting = lineOf(lines, QStringLiteral("🚀 App starting up..."));
    // value() gives an empty string for an index outside the list, so a missing line fails this
    // check and does not stop the run.
    EXPECT_TRUE(lines.value(starting).contains(QStringLiteral("[INFO]")));
    EXPECT_LT(starting, lineOf(lines, QStringLiteral("Running in Production mode")));
    EXPECT_LT(lineOf(lines, QStringLiteral("Running in Production mode")),
              lineOf(lines, QStringLiteral("Successfully registered as login item")));

    // Every observer is in place before the launch task goes on: a status change now builds the
    // menu, while the device check still waits.
    shell.health.markUnhealthy();
    ASSERT_NE(delegate->statusItem()->menu(), nullptr);
    EXPECT_EQ(ShellTestBed::rows(delegate->statusItem()->menu()).first(),
              QStringLiteral("⚠️ Server connection lost - Retrying... (off)"));
    // The user is signed up, yet nothing is registered: the shortcuts come after the device check,
    // which has not answered.
    EXPECT_EQ(shell.shortcutRegistrations(), 0);
}

TEST(AppDelegateLaunchTest, QuietStartLeavesOutTheDebugLinesAndReadsOddValuesAsDefaults)
{
    ShellTestBed shell;
    // No stored value at all, which has to be read like false.
    shell.bed.defaults.remove(QStringLiteral("VerboseLogging"));
    // Not the stored form, which is "M (Medium)". Text that matches no quality falls back to
    // small, not to the one it resembles.
    shell.bed.defaults.setString(QStringLiteral("screenshotQuality"), QStringLiteral("medium"));
    auto delegate = shell.makeDelegate();
    delegate->applicationDidFinishLaunching();

    EXPECT_FALSE(shell.bed.log.logger().isVerbose());
    // The line does appear in a verbose launch, so its absence shows the effect of the setting.
    // The start-up line is written at INFO level and stays.
    EXPECT_TRUE(shell.bed.log.linesContaining(QStringLiteral("Running in Production mode")).isEmpty());
    EXPECT_EQ(shell.bed.log.linesContaining(QStringLiteral("🚀 App starting up...")).size(), 1);
    EXPECT_EQ(currentScreenshotQuality(), ScreenshotQuality::small);
}

TEST(AppDelegateLaunchTest, LaunchTaskDecidesBySignUpAndReachability)
{
    // All four mixes of sign-up and reachability. Sign-up alone decides the shortcuts, the hourly
    // check and the About window. Reachability decides whether a user who is not signed up gets
    // the sign-in flow, and a lost connection takes the first menu row in both cases, ahead of
    // "Authentication Required".
    const struct {
        const char* name;
        bool signedUp;
        bool reachable;
        int shortcutRegistrations;
        bool hourlyCheck;
        int signInFlows;
        QList<AppTab> windowShows;
        const char* firstRow;
    } cases[] = {
        {"signed up, reachable", true, true, 1, true, 0, {AppTab::about}, "Manual & Tutorials"},
        {"signed up, unreachable",
         true,
         false,
         1,
         true,
         0,
         {AppTab::about},
         "⚠️ Server connection lost - Retrying... (off)"},
        {"not signed up, reachable", false, true, 0, false, 1, {}, "Authentication Required"},
        // Only a log line; the recovery re-check opens the sign-in flow later.
        {"not signed up, unreachable",
         false,
         false,
         0,
         false,
         0,
         {},
         "⚠️ Server connection lost - Retrying... (off)"},
    };
    for (const auto& c : cases) {
        ShellTestBed bed(c.signedUp);
        if (!c.reachable) {
            // A 500 to the device check is enough to count as unreachable: the connection itself
            // does not have to fail.
            bed.bed.backend.on("POST", "/api/v1/auth/check-device", Response::json(500, "{}"));
        }
        auto delegate = bed.launchedDelegate();
        // An assertion, because the checks below go through this menu. It ends the whole test and
        // not just this case.
        ASSERT_NE(delegate->statusItem()->menu(), nullptr) << c.name;

        EXPECT_EQ(bed.shortcutRegistrations(), c.shortcutRegistrations) << c.name;
        EXPECT_EQ(delegate->hasRegisteredShortcuts(), c.shortcutRegistrations > 0) << c.name;
        // The timer is made when the hourly check starts, so a null pointer means that it never
        // did.
        EXPECT_EQ(delegate->authCheckTimer() != nullptr, c.hourlyCheck) << c.name;
        EXPECT_EQ(bed.signInFlowsShown, c.signInFlows) << c.name;
        EXPECT_EQ(bed.appWindowShows, c.windowShows) << c.name;
        EXPECT_EQ(ShellTestBed::rows(delegate->statusItem()->menu()).first(), QString::fromUtf8(c.firstRow)) << c.name;
        if (!c.signedUp && !c.reachable) {
            EXPECT_EQ(
                bed.bed.log.linesContaining(QStringLiteral("API server is unhealthy, not showing auth window")).size(),
                1);
        }
    }
}

TEST(AppDelegateLaunchTest, LoginItemOutcomesAreLoggedAndTheLaunchGoesOn)
{
    ShellTestBed shell;
    shell.loginItems.outcome = LoginItems::Outcome::failed;
    shell.loginItems.error = QStringLiteral("Read-only file system");
    auto delegate = shell.makeDelegate();
    delegate->applicationDidFinishLaunching();

    // Filtered twice, so one and the same line must be at ERROR level and carry the reason the
    // login items gave.
    EXPECT_EQ(shell.bed.log.linesContaining(QStringLiteral("[ERROR]"))
                  .filter(QStringLiteral("Failed to register as login item: Read-only file system"))
                  .size(),
              1);
    EXPECT_NE(delegate->statusItem(), nullptr);
}

TEST(AppDelegateLaunchTest, ReopenShowsTheAboutTabAndClosingWindowsNeverQuits)
{
    ShellTestBed shell;
    // Not launched: neither answer may depend on the launch having run.
    auto delegate = shell.makeDelegate();
    EXPECT_TRUE(delegate->applicationShouldHandleReopen());
    EXPECT_EQ(shell.appWindowShows, QList<AppTab>{AppTab::about});
    EXPECT_FALSE(delegate->applicationShouldTerminateAfterLastWindowClosed());
}

TEST(AppDelegateLaunchTest, ClickingTheNoTrayNoticeBringsTheWindowAndItsDismissalRecordsNothing)
{
    ShellTestBed shell(/*signedUp=*/true);
    auto delegate = shell.launchedDelegate();
    // The launch of a signed-up user has already shown the About tab, so the checks below compare
    // with this list and not with an empty one.
    const QList<AppTab> shownAtLaunch = shell.appWindowShows;
    UserNotifications::Request notice;
    notice.identifier = MissingTrayNotice::identifier;
    notice.title = MissingTrayNotice::title;

    shell.userNotifications.respond(UserNotifications::dismissActionIdentifier, notice);
    EXPECT_EQ(shell.appWindowShows, shownAtLaunch);

    shell.userNotifications.respond(UserNotifications::defaultActionIdentifier, notice);
    EXPECT_EQ(shell.appWindowShows, shownAtLaunch + QList<AppTab>{AppTab::about});
    EXPECT_EQ(shell.workspace.openedUrls, QList<QUrl>());
    EXPECT_TRUE(shell.bed.log.linesContaining(QStringLiteral("Notification response received")).isEmpty());
    // Without a fallback, boolValue gives nullopt for a key that was never written, which tells it
    // apart from a stored false.
    EXPECT_EQ(shell.bed.defaults.boolValue(QStringLiteral("dismissed_feature_unknown")), std::nullopt);
}

TEST(AppDelegateLaunchTest, DockIconChoiceLastsOnlyForTheRun)
{
    ShellTestBed shell(/*signedUp=*/true);
    auto delegate = shell.launchedDelegate();
    // The launch leaves the window alone: it has its taskbar entry when it is made.
    EXPECT_TRUE(shell.taskbarEntries.isEmpty());
    // Looks the submenu up again on each call, because the row's text changes and the menu may
    // have been rebuilt since. The taskbar row has to stay the last one under Settings.
    const auto dockRow = [&] {
        const QStringList rows =
            ShellTestBed::rows(ShellTestBed::row(delegate->statusItem()->menu(), QStringLiteral("Settings"))->menu());
        return rows.last();
    };
    ASSERT_EQ(dockRow(), QStringLiteral("Hide from Taskbar"));

    // The row sits in the Settings submenu, although the search starts at the top menu.
    ShellTestBed::row(delegate->statusItem()->menu(), QStringLiteral("Hide from Taskbar"))->trigger();
    EXPECT_EQ(delegate->activationPolicy(), ActivationPolicy::accessory);
    EXPECT_EQ(dockRow(), QStringLiteral("Show in Taskbar"));
    ShellTestBed::row(delegate->statusItem()->menu(), QStringLiteral("Show in Taskbar"))->trigger();
    EXPECT_EQ(delegate->activationPolicy(), ActivationPolicy::regular);
    // The third change, after hide and show, which gives false, true, false. It also leaves the
    // run hidden, so that the restart below has a choice to forget.
    delegate->hideDockIcon();
    EXPECT_EQ(shell.taskbarEntries, (QList<bool>{false, true, false}));

    // The second delegate shares the shell's defaults and config with the first. Had the choice
    // been stored there, it would come back here as accessory.
    auto restarted = shell.makeDelegate();
    restarted->applicationDidFinishLaunching();
    EXPECT_EQ(restarted->activationPolicy(), ActivationPolicy::regular);
}

TEST(AppDelegateLaunchTest, WhatsNewNoticeComesToLaterSignedUpLaunchesUntilContinued)
{
    // The first case meets all three conditions: signed up, not the first launch, not yet
    // completed. Each of the others changes just one of them, so a failure points to the condition
    // that was ignored.
    const struct {
        const char* name;
        bool signedUp;
        bool isFirstLaunch;
        bool noticeCompleted;
        int noticesShown;
    } cases[] = {
        {"signed up, later launch", true, false, false, 1},
        {"signed up, notice completed", true, false, true, 0},
        {"signed up, first launch", true, true, false, 0},
        {"not signed up", false, false, false, 0},
    };
    for (const auto& c : cases) {
        ShellTestBed shell(c.signedUp);
        shell.bed.defaults.setBool(QStringLiteral("hasCompletedUpdateNotice_v1.16.1"), c.noticeCompleted);
        auto delegate = shell.makeDelegate(c.isFirstLaunch);
        delegate->applicationDidFinishLaunching();
        // A count of zero means something only when the launch task is over. Read earlier, it
        // could be zero because the notice was still to come.
        ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !delegate->isLaunchTaskPending(); })) << c.name;

        EXPECT_EQ(shell.updateNoticesShown, c.noticesShown) << c.name;
    }
}

TEST(AppDelegateLaunchTest, CheckForUpdatesRowStartsAUserCheck)
{
    ShellTestBed shell(/*signedUp=*/true);
    auto delegate = shell.launchedDelegate();
    QAction* row = ShellTestBed::row(delegate->statusItem()->menu(), QStringLiteral("Check for Updates..."));
    // The lookup goes by the row's text and may find nothing, so this stops the test before the
    // pointer is used.
    ASSERT_NE(row, nullptr);
    // A user can click only an enabled row, so triggering it from code has to start from that
    // state too.
    ASSERT_TRUE(row->isEnabled());

    row->trigger();

    EXPECT_EQ(shell.updateChecks, 1);
}
