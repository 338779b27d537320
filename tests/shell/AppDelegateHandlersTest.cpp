/*
 * Drives a launched app delegate through posted notifications, its authorization check and direct
 * calls, and reads the effects from ShellTestBed: log lines, the status menu, stored defaults and
 * counts of windows shown. Each test takes its delegate from launchedDelegate(), so the effects of
 * the launch are already there and the checks measure what comes on top. Some effects arrive later
 * through the event loop, and those are awaited with waitUntil. A menu rebuild shows as a new
 * QMenu pointer or a changed first row.
 */
#include "ShellTestBed.h"

#include "capture/Permission.h"
#include "capture/ScreenshotQuality.h"
#include "core/NotificationNames.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Response = FakeBackend::Response;

namespace {

// The status goes into the JSON without escaping, so it has to be a plain word:
// deviceStatus("not_found") gives {"status":"not_found"}.
Response deviceStatus(const char* status)
{
    return Response::json(200, QByteArray(R"({"status":")") + status + R"("})");
}

} // namespace

TEST(AppDelegateHandlersTest, AuthStatusChangeNeedsBothFlagsAndRegistersShortcutsOnce)
{
    // Not signed up, so the launch itself registers no shortcuts and starts no timer, and the
    // counts below begin at zero.
    ShellTestBed shell;
    auto delegate = shell.launchedDelegate();

    // No flags, one flag, a string for a bool, and integers for both. QVariant's toBool() would
    // turn "true" and 1 into true, so the handler has to look at the type of each value and not
    // just convert it.
    const QList<QVariantMap> malformed{
        {},
        {{QStringLiteral("isAuthenticated"), true}},
        {{QStringLiteral("isAuthenticated"), QStringLiteral("true")}, {QStringLiteral("isCompleted"), true}},
        {{QStringLiteral("isAuthenticated"), 1}, {QStringLiteral("isCompleted"), 1}},
    };
    for (const QVariantMap& userInfo : malformed) {
        shell.notifications.post(NotificationNames::authStatusDidChange, userInfo);
    }
    EXPECT_TRUE(shell.bed.log.linesContaining(QStringLiteral("Auth status changed")).isEmpty());
    EXPECT_EQ(shell.shortcutRegistrations(), 0);

    const QVariantMap signedUp{{QStringLiteral("isAuthenticated"), true}, {QStringLiteral("isCompleted"), true}};
    shell.notifications.post(NotificationNames::authStatusDidChange, signedUp);
    // Used only until the second notice, which starts the periodic check again and may replace the
    // timer. The check further down asks the delegate for its timer anew.
    const QTimer* firstTimer = delegate->authCheckTimer();
    ASSERT_NE(firstTimer, nullptr);
    // QTimer counts in milliseconds: 3600 * 1000 is one hour.
    EXPECT_EQ(firstTimer->interval(), 3600 * 1000);
    shell.notifications.post(NotificationNames::authStatusDidChange, signedUp);

    // Two accepted notices give two log lines, two starts of the periodic check and two About
    // windows, but the shortcuts are registered just once, by the first.
    EXPECT_EQ(shell.shortcutRegistrations(), 1);
    EXPECT_EQ(shell.bed.log.linesContaining(QStringLiteral("🔐 Auth status changed: authenticated=true, completed=true"))
                  .size(),
              2);
    EXPECT_EQ(shell.bed.log.linesContaining(QStringLiteral("🔐 Registering keyboard shortcuts")).size(), 1);
    EXPECT_EQ(shell.bed.log.linesContaining(QStringLiteral("Starting periodic auth check")).size(), 2);
    EXPECT_TRUE(delegate->authCheckTimer()->isActive());
    EXPECT_EQ(shell.appWindowShows, (QList<AppTab>{AppTab::about, AppTab::about}));
}

TEST(AppDelegateHandlersTest, HourlyCheckOpensTheSignInFlowOnlyWhenRecognitionIsLost)
{
    // `before` is the server's answer during the launch, `after` the one to the later check. Only
    // authorized -> not_found is a loss. A device that was not recognised before has nothing to
    // lose, so not_found twice must not open the sign-in flow from this check.
    const struct {
        const char* before;
        const char* after;
        bool revoked;
    } cases[] = {
        {"authorized", "not_found", true},
        {"authorized", "authorized", false},
        {"not_found", "not_found", false},
        {"not_found", "authorized", false},
    };
    for (const auto& c : cases) {
        ShellTestBed shell(/*signedUp=*/true);
        shell.bed.backend.on("POST", "/api/v1/auth/check-device", deviceStatus(c.before));
        auto delegate = shell.launchedDelegate();
        // Has to come after the launch: the new answer takes the place of the first one for the
        // same route, and the launch must still have seen `before`.
        shell.bed.backend.on("POST", "/api/v1/auth/check-device", deviceStatus(c.after));

        // Calls the check directly in place of an hour's wait for the timer. QCoro::waitFor runs
        // an event loop until the task is finished, so the log and the counts can be read at once.
        QCoro::waitFor(delegate->checkAuthorization());

        const std::string name = std::string(c.before) + " -> " + c.after;
        EXPECT_EQ(shell.bed.log.linesContaining(QStringLiteral("Authorization has been revoked")).size(),
                  c.revoked ? 1 : 0)
            << name;
        EXPECT_EQ(shell.signInFlowsShown, c.revoked ? 1 : 0) << name;
        if (c.revoked) {
            // The rebuild waits for the sign-in flow's reset: the menu asks for sign-in at once.
            EXPECT_TRUE(BackendTestBed::waitUntil([&] {
                return ShellTestBed::rows(delegate->statusItem()->menu()).first() ==
                       QStringLiteral("Authentication Required");
            })) << name;
        }
    }
}

TEST(AppDelegateHandlersTest, PermissionsGrantedAreTrackedOnceEver)
{
    ShellTestBed shell(/*signedUp=*/true);
    auto delegate = shell.launchedDelegate();
    const auto permissionsChanged = [&](QList<Permission> missing) {
        shell.notifications.post(NotificationNames::permissionsStatusDidChange,
                                 {{QStringLiteral("missingPermissions"), QVariant::fromValue(missing)}});
    };

    // Nothing missing per the notice, but screen recording is not granted now: nothing at all.
    shell.permissions.screenRecording = false;
    // Kept only as a mark to compare with: a rebuild puts a new QMenu in place, so the same
    // pointer means that nothing was rebuilt. It is not dereferenced, since a replaced menu may be
    // gone.
    QMenu* menu = delegate->statusItem()->menu();
    permissionsChanged({});
    EXPECT_EQ(delegate->statusItem()->menu(), menu);

    permissionsChanged({Permission::screenRecording});
    EXPECT_NE(delegate->statusItem()->menu(), menu);
    EXPECT_EQ(ShellTestBed::rows(delegate->statusItem()->menu()).first(),
              QStringLiteral("Missing Required Permissions"));

    shell.permissions.screenRecording = true;
    // Sent twice on purpose. The first notice stores the tracked flag in the config and the second
    // finds it set, so there is one log line and one event.
    permissionsChanged({});
    permissionsChanged({});
    EXPECT_EQ(ShellTestBed::rows(delegate->statusItem()->menu()).first(), QStringLiteral("Manual & Tutorials"));
    EXPECT_TRUE(shell.config.hasTrackedPermissionsGranted());
    EXPECT_EQ(
        shell.bed.log.linesContaining(QStringLiteral("🔐 All permissions granted, tracking permissions granted")).size(),
        1);
    // The event reaches the backend some time after the notice, so its count is awaited and not
    // read at once.
    EXPECT_TRUE(BackendTestBed::waitUntil(
        [&] { return shell.bed.analyticsEvents().count(QStringLiteral("permissions_granted")) == 1; }));
}

TEST(AppDelegateHandlersTest, EveryObservedChangeRebuildsOrRedraws)
{
    ShellTestBed shell(/*signedUp=*/true);
    auto delegate = shell.launchedDelegate();

    const QStringList rebuilding{NotificationNames::apiConnectionStatusDidChange, NotificationNames::shortcutsDidChange,
                                 NotificationNames::sessionDidChange, NotificationNames::magicPasteModelDidChange};
    for (const QString& name : rebuilding) {
        // Taken afresh in each round, because the round before has replaced the menu. Compared
        // with a pointer from before the loop, the later rounds would pass without any rebuild of
        // their own.
        QMenu* menu = delegate->statusItem()->menu();
        shell.notifications.post(name);
        EXPECT_TRUE(BackendTestBed::waitUntil([&] { return delegate->statusItem()->menu() != menu; }))
            << name.toStdString();
    }
    EXPECT_EQ(shell.bed.log.linesContaining(QStringLiteral("Shortcut change detected: ")).size(), 1);
    EXPECT_EQ(shell.bed.log.linesContaining(QStringLiteral("Magic Paste Model changed from HintPopup")).size(), 1);
    // The burst below may start only when this rebuild has run. While it is still claimed, the
    // first notice of the burst would also report an update in progress, and the count would be 2.
    EXPECT_TRUE(BackendTestBed::waitUntil([&] {
        return shell.bed.log.linesContaining(QStringLiteral("Menu rebuild triggered by Magic Paste Model change"))
                   .size() == 1;
    }));

    // A burst of model changes: the ones that find a rebuild claimed say so.
    shell.notifications.post(NotificationNames::magicPasteModelDidChange);
    // The event loop does not run between the two posts, so the claim of the first still stands
    // when the second arrives: exactly one of them logs the line.
    shell.notifications.post(NotificationNames::magicPasteModelDidChange);
    EXPECT_EQ(shell.bed.log.linesContaining(QStringLiteral("Menu update already in progress")).size(), 1);

    // The capture count's own notice redraws the icon.
    shell.permissions.accessibility = false;
    shell.notifications.post(NotificationNames::screenshotCountDidChange);
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return delegate->statusItem()->title() == QStringLiteral("!"); }));
}

TEST(AppDelegateHandlersTest, ActionsNoMenuRowReaches)
{
    ShellTestBed shell(/*signedUp=*/true);
    auto delegate = shell.launchedDelegate();

    QMenu qualities;
    QList<QAction*> items;
    // The tag in each item's data selects the quality: 1 is medium, 2 is large, and 3 matches
    // none.
    for (int tag = 0; tag < 4; ++tag) {
        items << qualities.addAction(QString::number(tag));
        items.last()->setCheckable(true);
        items.last()->setData(tag);
    }
    delegate->selectQuality(items[2]);
    EXPECT_EQ(currentScreenshotQuality(), ScreenshotQuality::large);
    // The choice is stored as its display text, not as the tag, and the launch reads the same form
    // back.
    EXPECT_EQ(shell.bed.defaults.stringValue(QStringLiteral("screenshotQuality"), QString()),
              QStringLiteral("L (Large)"));
    delegate->selectQuality(items[1]);
    EXPECT_EQ(currentScreenshotQuality(), ScreenshotQuality::medium);
    // The items are in no QActionGroup, so Qt does not uncheck the old one: the delegate has to do
    // it.
    EXPECT_FALSE(items[2]->isChecked());
    delegate->selectQuality(items[3]); // no such quality
    EXPECT_EQ(currentScreenshotQuality(), ScreenshotQuality::medium);

    // A known start, so that the two toggles go from false to true and back. Only switching on
    // leaves a line in the log.
    shell.bed.defaults.setBool(QStringLiteral("VerboseLogging"), false);
    QAction verbose;
    verbose.setCheckable(true);
    delegate->toggleVerboseMode(&verbose);
    EXPECT_TRUE(verbose.isChecked());
    EXPECT_TRUE(shell.bed.log.logger().isVerbose());
    EXPECT_EQ(shell.bed.log.linesContaining(QStringLiteral("Verbose mode enabled")).size(), 1);
    delegate->toggleVerboseMode(&verbose);
    // The fallback passed here is true, so false can only come from a value that was really
    // stored.
    EXPECT_FALSE(shell.bed.defaults.boolValue(QStringLiteral("VerboseLogging"), true));
    EXPECT_TRUE(shell.bed.log.linesContaining(QStringLiteral("Verbose mode disabled")).isEmpty());

    delegate->openQuorbelleDirectory();
    EXPECT_EQ(shell.workspace.shownFolders, QStringList{TestEnvironment::home() + QStringLiteral("/.quorbelle")});

    // Compared with the number before the call, as the launch may already have made sessions. The
    // new one is awaited because it is created asynchronously.
    const qsizetype sessions = shell.sessions.sessions().size();
    delegate->createNewSession();
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return shell.sessions.sessions().size() == sessions + 1; }));
}

// The popup's four delegate actions open it as its shortcuts do, behind the same gates; session
// changes hand the session's files to it. A shell given no popup does nothing for any of them.
TEST(AppDelegateHandlersTest, PopupActionsOpenItInTheirModeAndSessionsHandItTheirFiles)
{
    for (const bool builtIn : {true, false}) {
        SCOPED_TRACE(builtIn ? "popup built in" : "no popup");
        ShellTestBed shell(/*signedUp=*/true);
        QStringList calls;
        // The hooks have to be set before the launch, which makes the controller. In the second
        // round they are left alone, and the same actions must then pass without a call.
        if (builtIn) {
            shell.makeHintPopupController = [&calls] { calls << QStringLiteral("made"); };
            shell.shortcutFeatures.showHintPopup = [&calls](std::optional<QString> mode) -> QCoro::Task<> {
                calls << QStringLiteral("popup ") + mode.value_or(QStringLiteral("nil"));
                co_return;
            };
            shell.shortcutFeatures.updateCurrentSessionContextPaths = [&calls](const QStringList& paths) {
                calls << QStringLiteral("context ") + QString::number(paths.size());
            };
        }
        auto delegate = shell.launchedDelegate();
        calls.removeAll(QStringLiteral("context 0")); // the first session's hand-over
        EXPECT_EQ(calls.count(QStringLiteral("made")), builtIn ? 1 : 0);
        // Drops what the launch recorded, so the lists below hold only what the four actions add.
        calls.clear();

        delegate->showAskModeFromMenu();
        delegate->showWriteModeFromMenu();
        delegate->showAgentModeFromMenu();
        delegate->showHintPopupWithMode(std::nullopt);
        const QStringList opened = {QStringLiteral("popup Ask"), QStringLiteral("popup Write"),
                                    QStringLiteral("popup Agent"), QStringLiteral("popup nil")};
        // Each opening brings one hand-over of the session's files, so four of them mark the end
        // of the work. Without a popup the count stays at 0 and the wait runs its full two
        // seconds, which also gives an unwanted call time to show. That is why its result is not
        // checked.
        BackendTestBed::waitUntil([&] { return calls.count(QStringLiteral("context 0")) == 4; }, 2s);
        // filter() keeps the order of the entries and leaves out the "context" ones, so this
        // checks the order of the modes too. An opening without a mode is recorded as "popup nil".
        EXPECT_EQ(calls.filter(QStringLiteral("popup ")), builtIn ? opened : QStringList());

        calls.clear();
        shell.notifications.post(NotificationNames::sessionDidChange);
        // With no popup there is nothing to wait for, so both rounds let pending work finish
        // before they look.
        ShellTestBed::settle();
        EXPECT_EQ(calls, builtIn ? QStringList{QStringLiteral("context 0")} : QStringList());
    }
}
