/*
 * Checks the life of capture sessions against a fake backend: creating, switching and updating
 * them, and rolling over to a new one after idleness. The store reads a clock that the tests set
 * by hand, so idleness is made by moving a variable, while requests and the timer run in real time
 * on the event loop. Starting creates the first session and only then the periodic check, which
 * acts only when activity has been recorded. Changes are announced through the notification
 * center, and the tests count those posts to tell which steps were taken.
 */
#include "capture/SessionManager.h"
#include "BackendTestBed.h"
#include "QtPrinters.h"
#include "TaskOutcome.h"
#include "UnixMode.h"
#include "core/InternetDateTime.h"
#include "core/NotificationCenter.h"
#include "core/NotificationNames.h"
#include "core/QuorbellePaths.h"
#include "fakes/RecordingToastPresenter.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Response = FakeBackend::Response;

namespace {

const QByteArray sessionsRoute = "/api/v1/sessions";
// The clock's first reading, and the base from which the creation times are counted.
const QDateTime launch(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

} // namespace

class SessionManagerTest : public ::testing::Test {
protected:
    SessionManagerTest()
    {
        // Each creation answers a new session "s-1", "s-2", ... made a minute after the one before.
        bed.backend.on("POST", sessionsRoute, [this](const FakeBackend::Request&) {
            // Answers before the counter moves, so a failed request uses up no number: after s-1
            // and any number of failures the next session is s-2.
            if (failing) {
                return Response::json(500, R"({"detail": "down"})");
            }
            ++created;
            const Session session{QStringLiteral("s-%1").arg(created),
                                  std::nullopt,
                                  sameCreationTimes ? launch : launch.addSecs(60 * created),
                                  0,
                                  {}};
            Response answer = Response::json(200, QJsonDocument(session.toJson()).toJson());
            // Holds the body back for 300 ms, which keeps a creation in flight long enough for
            // other callers to arrive.
            if (slow) {
                answer.chunks = {{answer.body, 300ms}};
            }
            return answer;
        });
    }

    // First called while the members are initialised, before the route is registered, so making a
    // store must not need an answer from the backend; requests begin with start(). The clock reads
    // the fixture's variable at each call, so a change to it counts at once.
    std::unique_ptr<SessionManager> makeStore(std::chrono::milliseconds checkInterval = 20s)
    {
        return std::make_unique<SessionManager>(*bed.client, *bed.analytics, notifications, toasts, bed.log.logger(),
                                                SessionTiming{[this] { return now; }, checkInterval});
    }

    // Starts the store and waits for its first session.
    void startStore()
    {
        store->start();
        // The timer is made only after the first session has come, so its presence marks the end
        // of the start. A failed assertion here leaves this helper, not the test that called it.
        ASSERT_TRUE(BackendTestBed::waitUntil([this] { return store->sessionCheckTimer() != nullptr; }));
    }

    // Counts the session changes posted without a payload; those that carry something in the
    // second argument are left out.
    qsizetype sessionPosts() const
    {
        return std::count_if(posts.begin(), posts.end(), [](const QList<QVariant>& post) {
            return post[0].toString() == NotificationNames::sessionDidChange && post[1].toMap().isEmpty();
        });
    }

    QString current() const
    {
        return store->currentSession() ? store->currentSession()->sessionId : QStringLiteral("none");
    }

    // The current session with captures in it, as an analysed capture reports it.
    void captureInto()
    {
        // Needs a current session. The raised count keeps the session from being reused as an
        // empty one, and the activity sets the time from which idleness is measured.
        Session session = *store->currentSession();
        session.screenshotCount += 1;
        store->updateSession(session);
        store->recordActivity();
    }

    // Measured from the last activity and not from the clock's present reading, so two calls with
    // no activity in between do not add up. Some activity must have been recorded before.
    void idleFor(qint64 seconds) { now = store->lastActivityTime()->addSecs(seconds); }

    BackendTestBed bed;
    NotificationCenter notifications;
    RecordingToastPresenter toasts;
    QDateTime now = launch;
    int created = 0;
    bool failing = false;
    bool slow = false;
    bool sameCreationTimes = false;
    // Declared after the test bed, the notification center, the toasts and the clock it refers to,
    // so it is destroyed before them.
    std::unique_ptr<SessionManager> store = makeStore();
    // Listens to the notification center rather than to the store, so it goes on counting when a
    // test replaces the store.
    QSignalSpy posts{&notifications, &NotificationCenter::posted};
};

TEST_F(SessionManagerTest, StartCreatesTheFirstSessionAnnouncesItTwiceAndStartsTheCheck)
{
    // The folder is there before start(), as making the store creates it.
    EXPECT_TRUE(QFileInfo(QuorbellePaths::screenshots()).isDir());
    startStore();
    EXPECT_EQ(current(), QStringLiteral("s-1"));
    EXPECT_EQ(store->sessions().size(), 1);
    EXPECT_EQ(sessionPosts(), 2);
    EXPECT_EQ(store->lastActivityTime(), launch);
    EXPECT_TRUE(store->hasRecordedActivity());
    EXPECT_EQ(store->sessionCheckTimer()->interval(), 20000);
    EXPECT_TRUE(store->sessionCheckTimer()->isActive());

    const FakeBackend::Request request = bed.requestsTo(sessionsRoute).first();
    // Compared byte for byte, so the body has to be compact JSON with this single key.
    EXPECT_EQ(request.body, R"({"device_id":")" + BackendTestBed::deviceId.toUtf8() + R"("})");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_TRUE(bed.reachability.marks.isEmpty()) << "session requests never report reachability";
}

TEST_F(SessionManagerTest, StartingLeavesTheFolderALinkedCapturesFolderLeadsToAsItIs)
{
    QTemporaryDir shared;
    // QTemporaryDir makes its folder with mode 0700. It is opened to 0755 here, so that a
    // tightening through the link would be seen.
    ASSERT_TRUE(QFile::setPermissions(shared.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                         QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                         QFile::ExeOther));
    // The fixture's first store has already made a real folder here, which must go before a link
    // can take its name.
    ASSERT_TRUE(QDir(QuorbellePaths::screenshots()).removeRecursively());
    ASSERT_TRUE(QFile::link(shared.path(), QuorbellePaths::screenshots()));

    // Making another store runs the folder set-up again, now with the link in place.
    store = makeStore();

    EXPECT_EQ(unixMode(shared.path()), 0755);
    EXPECT_EQ(unixMode(QuorbellePaths::root()), 0700);
    EXPECT_EQ(bed.log.linesContaining(QuorbellePaths::screenshots() + QStringLiteral(" is a symbolic link")).size(), 1);
    EXPECT_TRUE(bed.log.linesContaining(QStringLiteral("Error creating directories")).isEmpty());
}

TEST_F(SessionManagerTest, WhenTheFirstCreationFailsThereIsNoSessionAndNoCheckForTheRun)
{
    failing = true;
    store->start();
    ASSERT_TRUE(bed.backend.waitForRequests(1));
    ASSERT_TRUE(BackendTestBed::waitUntil(
        [this] { return !bed.log.linesContaining(QStringLiteral("Failed to create session: ")).isEmpty(); }));
    // Gives a timer or a post that should not come a moment to appear, since the log line only
    // marks the failure itself.
    QTest::qWait(20);
    EXPECT_EQ(current(), QStringLiteral("none"));
    EXPECT_EQ(store->sessionCheckTimer(), nullptr);
    EXPECT_EQ(sessionPosts(), 0);

    // A magic copy still gets a session on demand, and still no check starts.
    failing = false;
    runTask(store->createNewSessionFromMenu());
    EXPECT_EQ(current(), QStringLiteral("s-1"));
    EXPECT_EQ(store->sessionCheckTimer(), nullptr);
}

TEST_F(SessionManagerTest, ABadAnswerCreatesNothingAndChangesNothing)
{
    struct Case {
        Response answer;
        QString logged;
    };
    // The first two fail by their status, even though the 201 comes with a complete body. The
    // other five have status 200 and fail in decoding: no JSON, a list, a missing key, a space
    // where the date needs its T, and a number as the id.
    const Case cases[] = {
        {Response::json(201, R"({"session_id": "x", "created_at": "2025-03-01T14:05:09Z", "screenshot_count": 0,
            "content_paths": []})"),
         R"(serverError("Server returned 201"))"},
        {Response::json(204, ""), R"(serverError("Server returned 204"))"},
        {Response::json(200, "<html>"), "dataCorrupted at \"\": The given data was not valid JSON"},
        {Response::json(200, "[]"), "typeMismatch"},
        {Response::json(200, R"({"session_id": "x", "created_at": "2025-03-01T14:05:09Z", "content_paths": []})"),
         "Missing key: screenshot_count\nCoding path: screenshot_count\nDebug description: "},
        {Response::json(200, R"({"session_id": "x", "created_at": "2025-03-01 14:05:09", "screenshot_count": 0,
            "content_paths": []})"),
         "dataCorrupted at \"created_at\""},
        {Response::json(200, R"({"session_id": 5, "created_at": "2025-03-01T14:05:09Z", "screenshot_count": 0,
            "content_paths": []})"),
         "typeMismatch at \"session_id\""},
    };
    for (const Case& c : cases) {
        bed.backend.on("POST", sessionsRoute, c.answer);
        const auto outcome = runTask(store->createNewSession());
        // The outer optional tells that the task gave a result, the inner one whether that result
        // holds a session.
        ASSERT_TRUE(outcome.value);
        EXPECT_FALSE(outcome.value->has_value());
        const QString log = bed.log.lines().join(QLatin1Char('\n'));
        EXPECT_TRUE(log.contains(c.logged)) << c.logged.toStdString();
    }
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("[ERROR]")).filter("Failed to create session: ").size(),
              std::size(cases));
    // All seven failures are logged above, but only the five from decoding add details.
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("Decoding error details:")).size(), 5);
    EXPECT_TRUE(store->sessions().isEmpty());
    EXPECT_EQ(sessionPosts(), 0);
    EXPECT_EQ(store->lastActivityTime(), std::nullopt);
    EXPECT_TRUE(bed.reachability.marks.isEmpty());

    // A refused connection gives no answer at all, unlike the cases above; it too must yield no
    // session and leave reachability unmarked.
    const auto refused = bed.refusedClient();
    SessionManager offline(*refused, *bed.analytics, notifications, toasts, bed.log.logger());
    const auto outcome = runTask(offline.createNewSession());
    ASSERT_TRUE(outcome.value);
    EXPECT_FALSE(outcome.value->has_value());
    EXPECT_TRUE(bed.reachability.marks.isEmpty());
}

TEST_F(SessionManagerTest, AfterMoreThan1200sWithoutActivityTheSessionRollsOverOnce)
{
    startStore();
    captureInto();
    // Posts are compared as differences, since the start and the update have already made some.
    const qsizetype postsBefore = sessionPosts();

    idleFor(1200);
    runTask(store->checkAndCreateNewSessionIfNeeded());
    EXPECT_EQ(current(), QStringLiteral("s-1")) << "exactly the limit is not enough";

    // Still measured from the capture, because the check at 1200 stamped no new activity.
    idleFor(1201);
    runTask(store->checkAndCreateNewSessionIfNeeded());
    EXPECT_EQ(current(), QStringLiteral("s-2"));
    EXPECT_EQ(store->sessions().size(), 2);
    // The roll-over clears the mark of activity, which keeps an unused session from being replaced
    // again and again.
    EXPECT_FALSE(store->hasRecordedActivity());
    EXPECT_EQ(sessionPosts() - postsBefore, 3) << "the switch, the creation and the roll-over";

    // No activity since the roll-over: however long the idleness, nothing more happens.
    now = now.addDays(3);
    runTask(store->checkAndCreateNewSessionIfNeeded());
    EXPECT_EQ(created, 2);
    // One skip in three checks: the first two had activity to judge.
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("⏭️ No activity recorded, skipping check")).size(), 1);
}

TEST_F(SessionManagerTest, TheNewestSessionIsReusedWhileItHoldsNoCapture)
{
    sameCreationTimes = true;
    startStore();
    // A flush asks for a new session even while the current one is empty, unlike the check below.
    runTask(store->flushCurrentSession());
    ASSERT_EQ(current(), QStringLiteral("s-2"));
    const qsizetype postsBefore = sessionPosts();

    // Both are empty and equally new: the one obtained first counts as the newer.
    idleFor(1201);
    runTask(store->checkAndCreateNewSessionIfNeeded());
    EXPECT_EQ(current(), QStringLiteral("s-1"));
    // The check found an empty session to use, so it sent no request and only the switch was
    // posted.
    EXPECT_EQ(created, 2);
    EXPECT_EQ(sessionPosts() - postsBefore, 1);
    EXPECT_TRUE(store->hasRecordedActivity()) << "the switch stamps activity";

    // With a capture in it, the newest is never reused.
    captureInto();
    idleFor(1201);
    runTask(store->checkAndCreateNewSessionIfNeeded());
    // The session s-2 is still empty, but only the newest counts, and that is s-1, which now holds
    // a capture.
    EXPECT_EQ(current(), QStringLiteral("s-3"));
}

TEST_F(SessionManagerTest, AFailedRollOverIsAnnouncedAndTriedAgainAtTheNextCheck)
{
    startStore();
    captureInto();
    failing = true;
    idleFor(1500);
    const qsizetype postsBefore = sessionPosts();
    runTask(store->checkAndCreateNewSessionIfNeeded());
    runTask(store->checkAndCreateNewSessionIfNeeded());
    // One request made the first session, and each failed roll-over adds one.
    EXPECT_EQ(bed.requestsTo(sessionsRoute).size(), 3);
    EXPECT_EQ(sessionPosts() - postsBefore, 2);
    EXPECT_EQ(current(), QStringLiteral("s-1"));
    // The mark of activity stays after a failure; if it were cleared, the next check would skip
    // and the old session would stay in use.
    EXPECT_TRUE(store->hasRecordedActivity());
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("❌ Failed to create new session: ")).size(), 2);

    failing = false;
    runTask(store->checkAndCreateNewSessionIfNeeded());
    EXPECT_EQ(current(), QStringLiteral("s-2"));
}

TEST_F(SessionManagerTest, TheTimerRunsTheCheck)
{
    // Replaces the fixture's store, which was never started, so only this one's timer runs.
    store = makeStore(10ms);
    startStore();
    captureInto();
    // The clock stands still until here, so earlier ticks find no idleness. Ticks after the
    // roll-over find no activity, hence just two creations.
    idleFor(1201);
    ASSERT_TRUE(BackendTestBed::waitUntil([this] { return current() == QStringLiteral("s-2"); }));
    EXPECT_EQ(created, 2);
}

TEST_F(SessionManagerTest, OnlyOneCreationIsInFlightAndEveryoneWaitingGetsItsSession)
{
    startStore();
    captureInto();
    slow = true;
    idleFor(1201);
    // Drops the request for the first session, so that the count below covers the roll-over alone.
    bed.backend.clearRequests();
    // These three calls start one after another without the event loop running in between, so the
    // later two find the first one's request still open.
    QCoro::Task<> rollOver = store->checkAndCreateNewSessionIfNeeded();
    QCoro::Task<> fromMenu = store->createNewSessionFromMenu();
    QCoro::Task<bool> flush = store->flushCurrentSession();
    // Checks that come while the creation runs leave it alone.
    runTask(store->checkAndCreateNewSessionIfNeeded());
    runTask(std::move(rollOver));
    runTask(std::move(fromMenu));
    EXPECT_EQ(runTask(std::move(flush)).value, true) << "the creation in flight made the new session";

    EXPECT_EQ(bed.requestsTo(sessionsRoute).size(), 1);
    EXPECT_EQ(store->sessions().size(), 2);
    EXPECT_EQ(current(), QStringLiteral("s-2"));
    EXPECT_FALSE(store->hasRecordedActivity());
    // Only the call from the menu shows a toast, and it does so although another caller's request
    // made the session.
    EXPECT_EQ(toasts.toasts(), QList<RecordingToastPresenter::Toast>({{"New session created", ToastKind::success, 2}}));
}

TEST_F(SessionManagerTest, UpdatesReplaceKnownSessionsAndAreAnnounced)
{
    startStore();
    runTask(store->flushCurrentSession());
    ASSERT_EQ(current(), QStringLiteral("s-2"));
    const qsizetype postsBefore = sessionPosts();

    // The first session is not the current one, so its entry in the list changes while the current
    // session has to stay as it was.
    Session first = store->sessions().first();
    first.alias = QStringLiteral("Morning notes");
    first.screenshotCount = 4;
    first.contentPaths = {QStringLiteral("/tmp/x.png")};
    store->updateSession(first);
    EXPECT_EQ(store->sessions().first().alias, QStringLiteral("Morning notes"));
    EXPECT_EQ(store->sessions().first().contentPaths, QStringList({"/tmp/x.png"}));
    EXPECT_EQ(current(), QStringLiteral("s-2"));
    EXPECT_EQ(store->currentSession()->screenshotCount, 0);
    EXPECT_EQ(sessionPosts() - postsBefore, 1);
    EXPECT_EQ(
        bed.log
            .linesContaining(QStringLiteral("🔄 Updated session: alias: Morning notes, session id: s-1, 4 screenshots"))
            .size(),
        1);

    Session second = *store->currentSession();
    second.screenshotCount = 1;
    store->updateSession(second);
    // The change has to reach both the current session and its entry in the list, or the two would
    // tell different counts.
    EXPECT_EQ(store->currentSession()->screenshotCount, 1);
    EXPECT_EQ(store->sessions().last().screenshotCount, 1);

    // A session with an unknown id is neither added nor announced, and switching to it does
    // nothing: the count stays at the two posts of the known updates.
    Session stranger = second;
    stranger.sessionId = QStringLiteral("unknown");
    store->updateSession(stranger);
    store->switchToSession(QStringLiteral("unknown"));
    EXPECT_EQ(sessionPosts() - postsBefore, 2);
    EXPECT_EQ(store->sessions().size(), 2);
}

TEST_F(SessionManagerTest, ASessionFromTheMenuIsAnnouncedWithAToastOnlyWhenItCame)
{
    // The store is not started here, so sessions come only from the calls below.
    failing = true;
    runTask(store->createNewSessionFromMenu());
    EXPECT_TRUE(toasts.toasts().isEmpty());
    EXPECT_EQ(
        bed.log.linesContaining(QStringLiteral("Failed to create new session: Failed to create new default session"))
            .size(),
        1);
    // A failed flush tells its caller by returning false and shows no toast.
    EXPECT_EQ(runTask(store->flushCurrentSession()).value, false);
    EXPECT_EQ(bed.log
                  .linesContaining(QStringLiteral(
                      "Failed to flush session by creating new one: Failed to create new default session"))
                  .size(),
              1);

    failing = false;
    runTask(store->createNewSessionFromMenu());
    // One toast after three calls: the failed menu call and the failed flush add none.
    EXPECT_EQ(toasts.toasts(), QList<RecordingToastPresenter::Toast>({{"New session created", ToastKind::success, 2}}));
    // The events may reach the backend after the task has ended, so they are waited for instead of
    // being read once.
    ASSERT_TRUE(
        BackendTestBed::waitUntil([this] { return bed.analyticsEvents().count(QStringLiteral("new_session")) == 2; }));
}
