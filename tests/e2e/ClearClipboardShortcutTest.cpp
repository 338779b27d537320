/*
 * Presses Alt+N in the running application and counts the requests under the sessions route to see
 * what the press did. A launch can make a session too, so the counts are compared with one taken
 * before the press. A request that should not come cannot be waited for, so half a second passes
 * before such a final count.
 */
#include "AppTestBed.h"
#include "LogLines.h"

using namespace std::chrono_literals;

namespace {

const QByteArray kSessionsRoute = "/api/v1/sessions";

class ClearClipboardShortcutTest : public AppTestBed {
protected:
    // Runs the application's copy for a while, for checks that nothing more is sent.
    static void keepRunning() { QTest::qWait(500); }
};

} // namespace

TEST_F(ClearClipboardShortcutTest, AltNMakesOneNewSessionAlsoWhenHeld)
{
    startSignedUp();
    // If the launch made one session, the three presses must bring the count to 2, 3 and 4.
    const qsizetype atLaunch = requestsUnder(kSessionsRoute).size();

    press({QStringLiteral("Alt_L"), QStringLiteral("n")});
    ASSERT_TRUE(waitForRequestsUnder(kSessionsRoute, atLaunch + 1));
    // Held past the display's auto-repeat delay: still one press.
    press({QStringLiteral("Alt_L"), QStringLiteral("n")}, 1500ms);
    ASSERT_TRUE(waitForRequestsUnder(kSessionsRoute, atLaunch + 2));
    // Held past the five seconds the shortcuts keep the keyboard, repeating after they give it back.
    press({QStringLiteral("Alt_L"), QStringLiteral("n")}, 6500ms);
    ASSERT_TRUE(waitForRequestsUnder(kSessionsRoute, atLaunch + 3));
    keepRunning();

    // The waits above also pass with too many requests; only this exact count catches a repeat.
    EXPECT_EQ(requestsUnder(kSessionsRoute).size(), atLaunch + 3);
    for (const FakeBackend::Request& request : requestsUnder(kSessionsRoute)) {
        EXPECT_EQ(request.method, "POST");
    }
}

TEST_F(ClearClipboardShortcutTest, ABackendFailureIsLoggedAsAnError)
{
    startSignedUp();
    // Set after the launch, so that the failure comes from the key press.
    backend.on("POST", kSessionsRoute, Response::json(500, R"({"detail":"down"})"));

    press({QStringLiteral("Alt_L"), QStringLiteral("n")});

    const QString failure = QStringLiteral("Failed to flush session by creating new one: ");
    const QStringList log = app.logOnceItHolds(failure);
    // at() needs a valid index, so a missing line ends the test here.
    ASSERT_GE(lineOf(log, failure), 0);
    EXPECT_TRUE(log.at(lineOf(log, failure)).contains(QStringLiteral("[ERROR]")))
        << log.at(lineOf(log, failure)).toStdString();
}

TEST_F(ClearClipboardShortcutTest, NothingIsSentBeforeSignUp)
{
    app.start();
    ASSERT_EQ(app.waitForDockedIcons(), 1);
    ASSERT_TRUE(waitForRequestsUnder("/api/v1/auth/check-device", 1));
    keepRunning();
    // Taken after the pause, so late launch requests are not blamed on the press.
    const qsizetype before = requestsUnder(kSessionsRoute).size();

    press({QStringLiteral("Alt_L"), QStringLiteral("n")});
    keepRunning();

    EXPECT_EQ(requestsUnder(kSessionsRoute).size(), before);
}
