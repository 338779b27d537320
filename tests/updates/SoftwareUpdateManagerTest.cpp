/*
 * Checks how the manager turns the reports of an updater into log lines and analytics events. The
 * tests build the manager over a fake updater, or over none, call the manager or one of its two
 * delegate interfaces directly, and compare the lines written meanwhile and the events that
 * reached the fake server. No feed is loaded and nothing is installed. Log and server are shared
 * by all reports within a test, so lines are taken as a slice, and loops that count events per
 * round clear the requests first.
 */
#include "updates/SoftwareUpdateManager.h"
#include "BackendTestBed.h"
#include "LogLines.h"
#include "QtPrinters.h"
#include "UpdateEvents.h"
#include "fakes/FakeSoftwareUpdater.h"

#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Expected as `current_version` in the events. It differs from the versions of the items, so
// mixing up the two would show.
const QString current = QStringLiteral("1.0.0");

// Puts the event's name among its properties, the flat form in which received events are compared.
// The object is taken by value, so the caller can use the same properties again.
QJsonObject event(const char* name, QJsonObject properties)
{
    properties.insert(QStringLiteral("event"), QLatin1String(name));
    return properties;
}

// The two versions differ so that the tests can tell them apart: `update_version` and the headline
// of a report use 1.17, `version_string` uses 1.17.0. Date, address and notes stay unset unless a
// test fills them in.
UpdateItem item(const QString& display = QStringLiteral("1.17"), const QString& version = QStringLiteral("1.17.0"))
{
    UpdateItem result;
    result.displayVersion = display;
    result.version = version;
    return result;
}

// The domain, code and text are repeated in the expected lines and events below, so they have to
// be changed together.
UpdateError error(QVariantMap userInfo = {})
{
    return UpdateError{QStringLiteral("QuorbelleUpdater"), 4, QStringLiteral("The server answered HTTP 500"), userInfo};
}

} // namespace

// GoogleTest builds a new fixture for each TEST_F, so log lines and requests carry over only
// between the steps of one test.
class SoftwareUpdateManagerTest : public ::testing::Test {
protected:
    // The analytics service logs its first reading of the device identifier: before any test's lines.
    SoftwareUpdateManagerTest() { bed.analytics->cachedDeviceId(); }

    // A manager over a fake updater, or over none when `withController` is false.
    std::unique_ptr<SoftwareUpdateManager> makeManager(bool withController = true, std::optional<QUrl> feed = {})
    {
        // The captured arguments are copies, so the factory does not depend on how long the
        // parameters of makeManager() live.
        return std::make_unique<SoftwareUpdateManager>(
            bed.log.logger(), [this]() -> AnalyticsManager& { return *bed.analytics; }, current,
            [this, withController, feed](SoftwareUpdaterDelegate& updater,
                                         UpdateUserDriverDelegate& driver) -> std::unique_ptr<SoftwareUpdater> {
                if (!withController) {
                    // A null result is how a failed creation reaches the manager, which then has
                    // to work without a controller.
                    return nullptr;
                }
                auto made = std::make_unique<FakeSoftwareUpdater>(updater, driver);
                made->feed = feed;
                // Borrowed from the manager, which owns the updater. The pointer is valid only
                // while that manager lives, and the next makeManager() with a controller replaces
                // it.
                fake = made.get();
                return made;
            });
    }

    // The log messages written by `action`.
    QStringList linesOf(const std::function<void()>& action)
    {
        // New lines are added at the end, so the count taken before marks where the action's own
        // lines begin: with 4 lines before and 6 after, mid(4) gives the last two. Anything logged
        // after the action has returned is not included.
        const qsizetype before = bed.log.lines().size();
        action();
        return logMessages(bed.log.lines().mid(before));
    }

    BackendTestBed bed;
    // Stays null in a test that only makes a manager without a controller.
    FakeSoftwareUpdater* fake = nullptr;
};

// The missing controller is reported once at set-up and again when the user asks for a check. The
// check still sends its start event, so the error does not stand alone in the analytics.
TEST_F(SoftwareUpdateManagerTest, WithoutAControllerAUserCheckSendsTheStartAndTheError)
{
    QStringList setup;
    // Declared outside the lambda so that the manager outlives the recorded set-up and can be
    // asked for a check afterwards.
    std::unique_ptr<SoftwareUpdateManager> manager;
    setup = linesOf([&] { manager = makeManager(false); });
    EXPECT_EQ(setup, (QStringList{QStringLiteral("INFO 🚀 Initializing software updater..."),
                                  QStringLiteral("ERROR ❌ Failed to create the updater controller")}));
    EXPECT_EQ(manager->updaterController(), nullptr);

    const QStringList lines = linesOf([&] { manager->checkForUpdates(); });

    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("INFO 🔍 Starting manual update check..."),
                           QStringLiteral("ERROR ❌ Update check failed: the updater controller is not initialized")}));
    // The expected events are put through sortedEvents(), so the comparison does not depend on the
    // order in which the two arrive.
    EXPECT_EQ(
        receivedUpdateEvents(bed, 2),
        sortedEvents({event("update_technical_event", {{QStringLiteral("event_type"), QStringLiteral("check_started")},
                                                       {QStringLiteral("current_version"), current}}),
                      event("update_technical_event",
                            {{QStringLiteral("event_type"), QStringLiteral("error")},
                             {QStringLiteral("current_version"), current},
                             {QStringLiteral("error_type"), QStringLiteral("controller_not_initialized")}})}));
}

// Only the feed line differs between the cases. The switch and the interval are read from the
// fake, which shows that they were really set and not just logged.
TEST_F(SoftwareUpdateManagerTest, SetupTurnsOnDailyChecksAndLogsTheConfiguration)
{
    const struct {
        const char* name;
        std::optional<QUrl> feed;
        QString feedLine;
    } cases[] = {
        {"no feed", std::nullopt, QStringLiteral("DEBUG    Feed URL: Not set")},
        {"feed", QUrl(QStringLiteral("https://updates.example.com/appcast.xml")),
         QStringLiteral("DEBUG    Feed URL: https://updates.example.com/appcast.xml")},
    };
    for (const auto& c : cases) {
        std::unique_ptr<SoftwareUpdateManager> manager;
        // The manager is made inside the recorded action because the configuration is logged while
        // it is being set up.
        const QStringList lines = linesOf([&] { manager = makeManager(true, c.feed); });

        ASSERT_NE(fake, nullptr) << c.name;
        EXPECT_TRUE(fake->automaticChecks) << c.name;
        // 86400 seconds are one day. The log prints the same value with one decimal, as 86400.0.
        EXPECT_EQ(fake->interval, 86400.0) << c.name;
        EXPECT_EQ(lines, (QStringList{QStringLiteral("INFO 🚀 Initializing software updater..."),
                                      QStringLiteral("INFO ✅ Software updater initialized successfully"),
                                      QStringLiteral("DEBUG ⚙️ Updater configuration:"),
                                      QStringLiteral("DEBUG    Automatic checks: true"),
                                      QStringLiteral("DEBUG    Check interval: 86400.0 seconds"), c.feedLine}))
            << c.name;
    }
}

TEST_F(SoftwareUpdateManagerTest, AUserCheckGoesToTheControllerAfterItsStartEvent)
{
    auto manager = makeManager();
    const QStringList lines = linesOf([&] { manager->checkForUpdates(); });

    EXPECT_EQ(fake->checks, 1);
    // Position 0 of the slice: the start is logged before anything else that the check writes.
    EXPECT_EQ(lineOf(lines, QStringLiteral("🔍 Starting manual update check...")), 0);
    EXPECT_EQ(receivedUpdateEvents(bed, 1),
              QList<QJsonObject>{
                  event("update_technical_event", {{QStringLiteral("event_type"), QStringLiteral("check_started")},
                                                   {QStringLiteral("current_version"), current}})});
}

// The full item and the bare one show the fallbacks: `Unknown` in the log, lower-case `unknown` in
// the event, and no line at all for missing notes.
TEST_F(SoftwareUpdateManagerTest, FoundUpdateReportsWhatTheItemCarries)
{
    // Given in UTC to match the +0000 in the expected line.
    const QDateTime date(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC);
    const struct {
        const char* name;
        std::optional<QDateTime> date;
        std::optional<QUrl> url;
        // The logged length includes the markup: `<p>Faster</p>` has 3 + 6 + 4 = 13 characters.
        std::optional<QString> notes;
        // Follows the four lines that both cases share. It holds three lines with notes and two
        // without.
        QStringList detailLines;
        bool hasNotes;
        QString downloadURL;
    } cases[] = {
        {"everything",
         date,
         QUrl(QStringLiteral("https://dl.example.com/q-1.17.tar.gz")),
         QStringLiteral("<p>Faster</p>"),
         {QStringLiteral("DEBUG    Release Date: 2026-12-01 10:00:00 +0000"),
          QStringLiteral("DEBUG    Download URL: https://dl.example.com/q-1.17.tar.gz"),
          QStringLiteral("DEBUG 📝 Release notes available (length: 13 chars)")},
         true,
         QStringLiteral("https://dl.example.com/q-1.17.tar.gz")},
        {"nothing",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {QStringLiteral("DEBUG    Release Date: Unknown"), QStringLiteral("DEBUG    Download URL: Unknown")},
         false,
         QStringLiteral("unknown")},
    };
    for (const auto& c : cases) {
        // Without this, the event of the previous round would still be on record when the single
        // event of this one is compared.
        bed.backend.clearRequests();
        auto manager = makeManager();
        UpdateItem found = item();
        found.date = c.date;
        found.fileURL = c.url;
        found.itemDescription = c.notes;

        const QStringList lines = linesOf([&] { fake->updaterDelegate.didFindValidUpdate(found); });

        EXPECT_EQ(lines,
                  QStringList({QStringLiteral("INFO 🆕 Found a valid update: 1.17"),
                               QStringLiteral("DEBUG 📦 Update details:"), QStringLiteral("DEBUG    Version: 1.17.0"),
                               QStringLiteral("DEBUG    Display Version: 1.17")}) +
                      c.detailLines)
            << c.name;
        EXPECT_EQ(receivedUpdateEvents(bed, 1),
                  QList<QJsonObject>{
                      event("update_technical_event", {{QStringLiteral("event_type"), QStringLiteral("update_found")},
                                                       {QStringLiteral("current_version"), current},
                                                       {QStringLiteral("update_version"), QStringLiteral("1.17")},
                                                       {QStringLiteral("version_string"), QStringLiteral("1.17.0")},
                                                       {QStringLiteral("has_release_notes"), c.hasNotes},
                                                       {QStringLiteral("download_url"), c.downloadURL}})})
            << c.name;
    }
}

// The number 7 stands for a choice outside the table. The log keeps the number, while the event
// sends the constant `unknown_choice`, so unexpected numbers do not create new action names.
TEST_F(SoftwareUpdateManagerTest, ChoicesAreNamedAndSentByTheirTable)
{
    const struct {
        int choice;
        QString name;
        QString action;
    } cases[] = {
        {0, QStringLiteral("Skip This Version"), QStringLiteral("skip_version")},
        {1, QStringLiteral("Install Now"), QStringLiteral("install_now")},
        {2, QStringLiteral("Dismiss/Cancel"), QStringLiteral("dismiss")},
        {7, QStringLiteral("Unknown Choice (7)"), QStringLiteral("unknown_choice")},
    };
    // One manager serves all rounds and the requests are not cleared, so the four events add up
    // and are compared together after the loop.
    auto manager = makeManager();
    QList<QJsonObject> expected;
    for (const auto& c : cases) {
        const QStringList lines = linesOf(
            [&] { fake->updaterDelegate.userDidMakeChoice(c.choice, item(), QStringLiteral("UpdateState(x)")); });
        // The state is passed as text and has to appear unchanged in the second line.
        EXPECT_EQ(lines, (QStringList{QStringLiteral("INFO 🎯 User made choice '") + c.name +
                                          QStringLiteral("' for update: 1.17"),
                                      QStringLiteral("DEBUG 📊 Update state: UpdateState(x)")}))
            << c.choice;
        expected << event("update_user_action", {{QStringLiteral("action"), c.action},
                                                 {QStringLiteral("update_version"), QStringLiteral("1.17")},
                                                 {QStringLiteral("current_version"), current}});
    }
    EXPECT_EQ(receivedUpdateEvents(bed, 4), sortedEvents(expected));
}

// Three reports are made in turn: an abort without user info, an abort with it, and a failed
// download with it. Their events are compared together at the end.
TEST_F(SoftwareUpdateManagerTest, ErrorsLogTheirDetailsAndTheUserInfoOnlyWhenThereIsSome)
{
    auto manager = makeManager();
    // Shared by the abort and the failed download, which add their own keys to copies further
    // down.
    const QJsonObject errorProperties{
        {QStringLiteral("error_description"), QStringLiteral("The server answered HTTP 500")},
        {QStringLiteral("error_domain"), QStringLiteral("QuorbelleUpdater")},
        {QStringLiteral("error_code"), 4},
        {QStringLiteral("current_version"), current}};
    // These three lines are the same for both kinds of failure; only the headings before them
    // differ.
    const QStringList details{QStringLiteral("ERROR    Domain: QuorbelleUpdater"), QStringLiteral("ERROR    Code: 4"),
                              QStringLiteral("ERROR    Description: The server answered HTTP 500")};

    // Without user info the first line ends after the quoted description, and the report has five
    // lines: the headline, the heading and the three details.
    const QStringList empty = linesOf([&] { fake->updaterDelegate.didAbortWithError(error()); });
    EXPECT_EQ(empty,
              QStringList({QStringLiteral("ERROR ❌ Update check aborted with error: Error Domain=QuorbelleUpdater "
                                          "Code=4 \"The server answered HTTP 500\""),
                           QStringLiteral("ERROR 🔍 Error details:")}) +
                  details);

    const QStringList withInfo = linesOf([&] {
        fake->updaterDelegate.didAbortWithError(error({{QStringLiteral("status"), 500}}));
    });
    // The five lines from before plus one for the user info. This has to be an assertion that
    // stops the test, since last() needs a list that is not empty.
    ASSERT_EQ(withInfo.size(), 6);
    // Only the beginning is compared, so the test does not depend on how the map is written out.
    EXPECT_TRUE(withInfo.last().startsWith(QStringLiteral("ERROR    User Info: "))) << withInfo.last().toStdString();

    // A failed download never logs the user info.
    const QStringList download = linesOf([&] {
        fake->updaterDelegate.failedToDownloadUpdate(item(), error({{QStringLiteral("status"), 500}}));
    });
    // The error's own text in the headline still includes the user info, which is why only its
    // beginning is compared. What a failed download leaves out is the separate line after the
    // details.
    EXPECT_TRUE(download.first().startsWith(QStringLiteral(
        "ERROR ❌ Failed to download update 1.17: Error Domain=QuorbelleUpdater Code=4 \"The server answered HTTP 500\" "
        "UserInfo=")))
        << download.first().toStdString();
    // Comparing everything after the headline also proves that no further line follows the
    // details.
    EXPECT_EQ(download.mid(1), QStringList{QStringLiteral("ERROR 🔍 Download error details:")} + details);

    // A copy of a QJsonObject is independent of its source, so the keys added here do not turn up
    // in `failed`.
    QJsonObject aborted = errorProperties;
    aborted.insert(QStringLiteral("event_type"), QStringLiteral("error"));
    aborted.insert(QStringLiteral("error_type"), QStringLiteral("update_check_aborted"));
    QJsonObject failed = errorProperties;
    failed.insert(QStringLiteral("event_type"), QStringLiteral("download_failed"));
    failed.insert(QStringLiteral("update_version"), QStringLiteral("1.17"));
    // The same abort event is expected twice, although only the second report had user info: that
    // info stays out of the analytics.
    EXPECT_EQ(receivedUpdateEvents(bed, 3),
              sortedEvents({event("update_technical_event", aborted), event("update_technical_event", aborted),
                            event("update_technical_event", failed)}));
}

// The headline is written in both modes. The number of items and the list are added only when the
// logger is verbose.
TEST_F(SoftwareUpdateManagerTest, FeedItemsAreListedOnlyInVerboseMode)
{
    auto manager = makeManager();
    // The items are listed in the order of the feed and numbered from 1, so the last one, 1.17,
    // becomes item 3.
    const UpdateFeed feed{{item(QStringLiteral("1.15"), QStringLiteral("1.15.0")),
                           item(QStringLiteral("1.16"), QStringLiteral("1.16.2")), item()}};
    for (const bool verbose : {true, false}) {
        // This is the logger the manager already holds, so the mode can change between rounds
        // without making a new manager.
        bed.log.logger().setVerbose(verbose);
        const QStringList lines = linesOf([&] { fake->updaterDelegate.didFinishLoadingFeed(feed); });
        QStringList expected{QStringLiteral("INFO 📡 Update feed loaded successfully")};
        if (verbose) {
            expected << QStringLiteral("DEBUG 📊 Feed contains 3 item(s)")
                     << QStringLiteral("DEBUG    Item 1: Version 1.15 (1.15.0)")
                     << QStringLiteral("DEBUG    Item 2: Version 1.16 (1.16.2)")
                     << QStringLiteral("DEBUG    Item 3: Version 1.17 (1.17.0)");
        }
        // Whole lists are compared, so any detail line written in quiet mode would fail the second
        // round.
        EXPECT_EQ(lines, expected) << verbose;
    }
}

// Covers reports from both delegate interfaces. Those that concern only windows, attention or the
// relaunch are logged and send nothing.
TEST_F(SoftwareUpdateManagerTest, EachReportLogsAndSendsItsOwnEvent)
{
    auto manager = makeManager();
    const UpdateItem update = item();
    const QUrl address(QStringLiteral("https://dl.example.com/q.tar.gz"));
    const struct {
        const char* name;
        // Runs later, inside linesOf(). The lambdas capture by reference, so `update` and
        // `address` have to be declared before the table and outlive it.
        std::function<void()> report;
        // Only the first line is compared; a report may write more lines after it.
        QString firstLine;
        // Left empty for a report that must not send anything.
        std::optional<QJsonObject> sent;
    } cases[] = {
        {"no update", [&] { fake->updaterDelegate.didNotFindUpdate(); },
         QStringLiteral("INFO ✅ No updates found - the app is up to date"),
         event("update_technical_event", {{QStringLiteral("event_type"), QStringLiteral("no_update_found")},
                                          {QStringLiteral("current_version"), current}})},
        {"will install", [&] { fake->updaterDelegate.willInstallUpdate(update); },
         QStringLiteral("INFO 📦 Installing update: 1.17"),
         event("update_technical_event", {{QStringLiteral("event_type"), QStringLiteral("installation_started")},
                                          {QStringLiteral("current_version"), current},
                                          {QStringLiteral("update_version"), QStringLiteral("1.17")}})},
        {"download starts", [&] { fake->updaterDelegate.willDownloadUpdate(update, address); },
         QStringLiteral("INFO ⬇️ Starting download for update: 1.17"),
         event("update_technical_event", {{QStringLiteral("event_type"), QStringLiteral("download_started")},
                                          {QStringLiteral("current_version"), current},
                                          {QStringLiteral("update_version"), QStringLiteral("1.17")},
                                          {QStringLiteral("download_url"), address.toString()}})},
        {"download starts without address", [&] { fake->updaterDelegate.willDownloadUpdate(update, std::nullopt); },
         QStringLiteral("INFO ⬇️ Starting download for update: 1.17"),
         event("update_technical_event", {{QStringLiteral("event_type"), QStringLiteral("download_started")},
                                          {QStringLiteral("current_version"), current},
                                          {QStringLiteral("update_version"), QStringLiteral("1.17")},
                                          {QStringLiteral("download_url"), QStringLiteral("unknown")}})},
        {"downloaded", [&] { fake->updaterDelegate.didDownloadUpdate(update); },
         QStringLiteral("INFO ✅ Successfully downloaded update: 1.17"),
         event("update_technical_event", {{QStringLiteral("event_type"), QStringLiteral("download_completed")},
                                          {QStringLiteral("current_version"), current},
                                          {QStringLiteral("update_version"), QStringLiteral("1.17")}})},
        {"skipped", [&] { fake->updaterDelegate.userDidSkipThisVersion(update); },
         QStringLiteral("INFO ⏭️ User chose to skip version: 1.17"),
         event("update_user_action", {{QStringLiteral("action"), QStringLiteral("skip_version")},
                                      {QStringLiteral("update_version"), QStringLiteral("1.17")},
                                      {QStringLiteral("current_version"), current}})},
        {"relaunch", [&] { fake->updaterDelegate.willRelaunchApplication(); },
         QStringLiteral("INFO 🔄 Relaunching the application after the update"), std::nullopt},
        {"shown", [&] { fake->userDriverDelegate.willHandleShowingUpdate(true, update, QStringLiteral("S")); },
         QStringLiteral("INFO 🔔 Showing the update window for version: 1.17"), std::nullopt},
        {"attention", [&] { fake->userDriverDelegate.didReceiveUserAttention(update); },
         QStringLiteral("INFO 👀 User attention received for update: 1.17"), std::nullopt},
        {"session ends", [&] { fake->userDriverDelegate.willFinishUpdateSession(); },
         QStringLiteral("INFO 🏁 The update session is finishing"), std::nullopt},
        {"modal alert", [&] { fake->userDriverDelegate.willShowModalAlert(); },
         QStringLiteral("INFO 🚨 Showing a modal alert to the user"), std::nullopt},
        {"modal alert shown", [&] { fake->userDriverDelegate.didShowModalAlert(); },
         QStringLiteral("INFO 👁️ Modal alert is now visible to user"), std::nullopt},
    };
    for (const auto& c : cases) {
        // The branch for reports without an event needs this as well, since it expects the list of
        // events to stay empty.
        bed.backend.clearRequests();
        const QStringList lines = linesOf(c.report);
        // value(0) gives an empty string when nothing was logged, so a silent report fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(lines.value(0), c.firstLine) << c.name;
        // An event can be waited for, but its absence shows only after some time has passed, so
        // each report without an event uses up its full 100 ms in a passing run.
        if (c.sent) {
            EXPECT_EQ(receivedUpdateEvents(bed, 1), QList<QJsonObject>{*c.sent}) << c.name;
        } else {
            // Any event would have been sent by now, behind the ones above.
            EXPECT_FALSE(BackendTestBed::waitUntil([&] { return !bed.analyticsEvents().isEmpty(); },
                                                   std::chrono::milliseconds(100)))
                << c.name;
        }
    }
}

// The answer is true with and without immediate focus. The flag affects only what is logged.
TEST_F(SoftwareUpdateManagerTest, ScheduledUpdatesMayAlwaysBeShown)
{
    auto manager = makeManager();
    for (const bool immediateFocus : {true, false}) {
        // The answer is checked inside the action because the call that returns it is the same one
        // whose lines are collected.
        const QStringList lines = linesOf(
            [&] { EXPECT_TRUE(fake->userDriverDelegate.shouldHandleShowingScheduledUpdate(item(), immediateFocus)); });
        // The flag is in the second line of the slice, at position 1, written out as a word.
        EXPECT_EQ(lines.value(1), QStringLiteral("DEBUG    Immediate focus requested: ") +
                                      (immediateFocus ? QStringLiteral("true") : QStringLiteral("false")));
    }
}
