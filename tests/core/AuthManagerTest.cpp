/*
 * Runs AuthManager against a fake backend and checks what each answer does to the stored sign-up,
 * to the manager's own state and to the notifications. The fixture owns the stored defaults, the
 * log, the notification centre and the health manager, and every manager made by makeAuth() shares
 * them. A test sets the answers for the routes first, then runs completeAuth() or
 * checkAuthenticationStatus() to its end, or calls recover() to set off the re-check that follows
 * an outage. Being completed is stored and survives a new manager, while being authenticated rests
 * on an answer of the backend.
 */
#include "core/AuthManager.h"
#include "BackendTestBed.h"
#include "OutcomeText.h"
#include "QtPrinters.h"
#include "core/NotificationCenter.h"
#include "core/NotificationNames.h"
#include "core/services/APIHealthManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Response = FakeBackend::Response;

namespace {

const QByteArray checkRoute = "/api/v1/auth/check-device";
const QByteArray registerRoute = "/api/v1/auth/register";
const QByteArray surveyRoute = "/api/v1/survey/onboarding/" + BackendTestBed::deviceId.toUtf8();

const QString supportEmail = QStringLiteral("help@quorbelle.example");

// The status is pasted into the JSON as it stands, so it must not hold quotes or backslashes. For
// example, "error" gives {"status":"error","message":"m"}.
Response statusAnswer(const char* status)
{
    return Response::json(200, QByteArray(R"({"status":")") + status + R"(","message":"m"})");
}

// Stands for a backend that takes the request and never replies. The cases using it still expect a
// result, so the request has to end by itself.
Response silence()
{
    Response response;
    response.noAnswer = true;
    return response;
}

} // namespace

class AuthManagerTest : public ::testing::Test {
protected:
    // Writes the keys directly instead of signing up, so no request is made and nothing is posted.
    // A manager picks the email and persona up when it is built, so call this before makeAuth()
    // when a test looks at them.
    void storeSignUp()
    {
        bed.defaults.setBool(QStringLiteral("hasCompletedAuth"), true);
        bed.defaults.setString(QStringLiteral("userEmail"), QStringLiteral("old@example.com"));
        bed.defaults.setString(QStringLiteral("userPersonaType"), QStringLiteral("Other"));
        bed.defaults.setString(QStringLiteral("userPersonaDescription"), QStringLiteral("Teacher"));
    }

    // Builds a manager over the fixture's shared defaults. Calling it again therefore acts like a
    // new start of the program with whatever has been stored so far.
    std::unique_ptr<AuthManager> makeAuth()
    {
        auto auth = std::make_unique<AuthManager>(bed.defaults, *client, bed.log.logger(), *bed.analytics,
                                                  notifications, health, supportEmail);
        // As the main window's sign-in flow does before it shows itself.
        auth->setSignInFlowOpener([this, manager = auth.get()] {
            // The count tells the tests how often the flow was asked for. The reset after it is
            // what clears the stored sign-up, which they check separately.
            ++signInFlowsOpened;
            manager->resetAuthentication();
        });
        // Handing over the unique_ptr does not move the manager itself, so the plain pointer
        // captured by the opener stays valid for as long as the manager lives.
        return auth;
    }

    // Reads the defaults and not the manager, so a test can tell what was stored from what is
    // merely held in memory.
    bool signUpStored() const { return bed.defaults.boolValue(QStringLiteral("hasCompletedAuth"), false); }

    // Takes the backend from unreachable to reachable and waits for the re-check's verdict.
    void recover()
    {
        // The log keeps growing through a test, so the wait is for one verdict more than before.
        // With three verdicts from earlier cases, it ends at four.
        const qsizetype before = verdicts().size();
        health.markUnhealthy();
        health.markHealthy();
        ASSERT_TRUE(BackendTestBed::waitUntil([&] { return verdicts().size() == before + 1; }));
    }

    // Lines with 🔄 carry the same wording but are no verdict. Counting them would upset the number
    // recover() waits for.
    QStringList verdicts()
    {
        QStringList lines;
        for (const QString& line : bed.log.linesContaining(QStringLiteral("after API recovery"))) {
            if (!line.contains(QStringLiteral("🔄"))) {
                lines << line;
            }
        }
        return lines;
    }

    // Members are built in this order and destroyed in reverse. The client is made from the bed
    // and the health manager, so it has to stay below both.
    BackendTestBed bed;
    NotificationCenter notifications;
    // Its probe never runs within a test.
    APIHealthManager health{bed.log.logger(), notifications, []() -> QCoro::Task<> { co_return; }, 1h};
    std::unique_ptr<APIClient> client = bed.clientWith(health, 300ms);
    int signInFlowsOpened = 0;
};

TEST_F(AuthManagerTest, StartsFromTheStoredStateAndTakesOnlyExactPersonaTexts)
{
    storeSignUp();
    auto auth = makeAuth();
    EXPECT_TRUE(auth->isAuthCompleted());
    // A stored sign-up does not count as being authenticated: no backend answer has been received
    // yet.
    EXPECT_FALSE(auth->isAuthenticated());
    EXPECT_EQ(auth->personaType(), PersonaType::other);
    EXPECT_EQ(auth->personaDescription(), QStringLiteral("Teacher"));
    EXPECT_EQ(auth->userEmail(), QStringLiteral("old@example.com"));

    // "sales" and "Business owner" differ from the accepted texts in case alone. Each text gets a
    // new manager because the stored persona is read on construction.
    for (const char* stored : {"sales", "Business owner", ""}) {
        bed.defaults.setString(QStringLiteral("userPersonaType"), QString::fromLatin1(stored));
        EXPECT_EQ(makeAuth()->personaType(), std::nullopt) << stored;
    }
    bed.defaults.setString(QStringLiteral("userPersonaType"), QStringLiteral("Business Owner"));
    EXPECT_EQ(makeAuth()->personaType(), PersonaType::businessOwner);
}

TEST_F(AuthManagerTest, ACompletedSignUpIsStoredAndAnnouncedOnce)
{
    // Left in place so that the check further down can tell an untouched description from one that
    // was rewritten.
    bed.defaults.setString(QStringLiteral("userPersonaDescription"), QStringLiteral("from an earlier sign-up"));
    bed.backend.on("POST", registerRoute, statusAnswer("authorized"));
    bed.backend.on("POST", surveyRoute, statusAnswer("success"));
    auto auth = makeAuth();
    // Created after the manager, so anything posted during its construction is not counted.
    QSignalSpy posts(&notifications, &NotificationCenter::posted);

    const auto outcome =
        runTask(auth->completeAuth(QStringLiteral("ann@example.com"), PersonaType::sales, std::nullopt));
    // An outcome holds either a value or an error. Comparing with true fails both for an error and
    // for a sign-up that ended with false.
    ASSERT_EQ(outcome.value, true) << outcomeText(outcome).toStdString();

    EXPECT_TRUE(auth->isAuthCompleted());
    EXPECT_TRUE(auth->isAuthenticated());
    EXPECT_EQ(auth->userEmail(), QStringLiteral("ann@example.com"));
    EXPECT_EQ(auth->personaType(), PersonaType::sales);
    EXPECT_EQ(auth->personaDescription(), std::nullopt);
    EXPECT_TRUE(signUpStored());
    EXPECT_EQ(bed.defaults.stringValue(QStringLiteral("userEmail")), QStringLiteral("ann@example.com"));
    EXPECT_EQ(bed.defaults.stringValue(QStringLiteral("userPersonaType")), QStringLiteral("Sales"));
    // Written only when a description is given, and never removed by a sign-up.
    EXPECT_EQ(bed.defaults.stringValue(QStringLiteral("userPersonaDescription")),
              QStringLiteral("from an earlier sign-up"));

    // One post for the whole sign-up, although it takes two requests. The arguments are the
    // notification's name and then its values.
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0][0].toString(), NotificationNames::authStatusDidChange);
    EXPECT_EQ(posts[0][1].toMap(),
              QVariantMap({{QStringLiteral("isAuthenticated"), true}, {QStringLiteral("isCompleted"), true}}));

    const FakeBackend::Request registration = bed.requestsTo(registerRoute).first();
    EXPECT_EQ(QJsonDocument::fromJson(registration.body).object().value("email"), "ann@example.com");
    // The survey is JSON within JSON: the request body has a "feedback" text which is itself a
    // document, hence the second parse below.
    const QString survey = QJsonDocument::fromJson(bed.requestsTo(surveyRoute).first().body)
                               .object()
                               .value(QStringLiteral("feedback"))
                               .toString();
    EXPECT_EQ(survey, AuthManager::surveyText(PersonaType::sales, std::nullopt));
    const QJsonArray questions = QJsonDocument::fromJson(survey.toUtf8()).object().value("questions").toArray();
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0].toObject().value("answer"), "Sales");
    // The second question is sent even when no description was given, with an empty answer, so the
    // survey has two entries for any persona tested here.
    EXPECT_EQ(questions[1].toObject().value("question"), "Additional description (if Other was selected)");
    EXPECT_EQ(questions[1].toObject().value("answer"), "");
    EXPECT_TRUE(survey.contains(QLatin1Char('\n'))) << "the survey text is pretty-printed";

    // The events may reach the backend after completeAuth() has returned, so the test waits for
    // both. Their order is left open.
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return bed.analyticsEvents().size() == 2; }));
    EXPECT_TRUE(bed.analyticsEvents().contains(QStringLiteral("user_device_register")));
    EXPECT_TRUE(bed.analyticsEvents().contains(QStringLiteral("survey_completed")));
}

// Pairs an answer to the registration with one to the survey. The sign-up counts only if the
// registration says "authorized" and the survey says "success". Any other pair must leave the
// defaults, the manager and the notifications as they were.
TEST_F(AuthManagerTest, ARefusedOrFailedSignUpStoresNothingAndPostsNothing)
{
    struct Case {
        Response registration;
        Response survey;
        QString expected; // the result, or the error's text
    };
    // A refused registration becomes an error whose text is the backend's message if there is one,
    // as for "pending". Without a message, as for "unregistered", the text names the support
    // address. A survey that answers "error" is no exception but the result false.
    const Case cases[] = {
        {Response::json(200, R"({"status":"unregistered"})"), statusAnswer("success"),
         QStringLiteral("Email not registered. Please contact ") + supportEmail},
        {Response::json(200, R"({"status":"pending","message":"Ask your admin to invite you."})"),
         statusAnswer("success"), "Ask your admin to invite you."},
        {statusAnswer("authorized"), statusAnswer("error"), "false"},
        // The survey's status is in its body; the HTTP status is not looked at.
        {statusAnswer("authorized"), Response::json(500, R"({"status":"success","message":"m"})"), "true"},
        {Response::json(500, "{}"), statusAnswer("success"), R"(serverError("Server returned 500"))"},
        {Response::json(200, R"({"status":true})"), statusAnswer("success"),
         R"(decodingError("Invalid response format"))"},
        {statusAnswer("authorized"), Response::json(200, "<html>"), "JSONError"},
        {statusAnswer("authorized"), Response::json(200, R"({"status":"success"})"), "DecodingError"},
    };
    for (const Case& c : cases) {
        // The fourth case succeeds and stores a sign-up. Without this removal, the cases after it
        // would start out as completed and fail.
        bed.defaults.remove(QStringLiteral("hasCompletedAuth"));
        bed.backend.on("POST", registerRoute, c.registration);
        bed.backend.on("POST", surveyRoute, c.survey);
        auto auth = makeAuth();
        QSignalSpy posts(&notifications, &NotificationCenter::posted);
        // The health manager posts to the same notification centre, so only posts with the
        // sign-up's name are counted.
        const auto signUpPosts = [&posts] {
            return std::count_if(posts.begin(), posts.end(), [](const QList<QVariant>& post) {
                return post[0].toString() == NotificationNames::authStatusDidChange;
            });
        };
        const auto outcome =
            runTask(auth->completeAuth(QStringLiteral("a@b.c"), PersonaType::other, QStringLiteral("x")));
        // Brings the three kinds of outcome into one text, so that a single column can hold true,
        // false or an error.
        const QString result = outcome.value ? (*outcome.value ? QStringLiteral("true") : QStringLiteral("false"))
                                             : errorText(outcome.error);
        EXPECT_EQ(result, c.expected);
        // Only a refusal by the backend is a DomainError. Failed requests and unreadable answers
        // have other error types and skip this block.
        if (const auto refusal = outcome.errorAs<DomainError>()) {
            EXPECT_EQ(refusal->domain(), QStringLiteral("AuthManager"));
            EXPECT_EQ(refusal->code(), 1);
        }
        // The result false counts as not completed, just like an error.
        const bool completed = result == QStringLiteral("true");
        EXPECT_EQ(signUpStored(), completed) << result.toStdString();
        EXPECT_EQ(auth->isAuthCompleted(), completed) << result.toStdString();
        EXPECT_EQ(signUpPosts(), completed ? 1 : 0) << result.toStdString();
    }
    // The registration event goes out whatever the registration's outcome.
    ASSERT_TRUE(BackendTestBed::waitUntil(
        [&] { return bed.analyticsEvents().count(QStringLiteral("user_device_register")) == std::size(cases); }));
}

TEST_F(AuthManagerTest, ACheckIsAuthenticatedOnlyForAuthorizedAndNeverTouchesTheStoredSignUp)
{
    storeSignUp();
    struct Case {
        Response answer;
        bool authenticated;
    };
    const Case cases[] = {
        {statusAnswer("authorized"), true},
        {statusAnswer("unregistered"), false},
        {statusAnswer("Authorized"), false},
        {Response::json(500, "{}"), false},
        {Response::json(200, "[]"), false},
        {Response::json(200, "not json"), false},
        {silence(), false},
    };
    // One manager serves all the cases, so its state carries over from one to the next.
    auto auth = makeAuth();
    for (const Case& c : cases) {
        // Each case first becomes authenticated. Otherwise a false result could simply be left
        // over from the case before, and a check that changed nothing would pass.
        bed.backend.on("POST", checkRoute, statusAnswer("authorized"));
        ASSERT_EQ(runTask(auth->checkAuthenticationStatus()).value, true);
        bed.backend.on("POST", checkRoute, c.answer);
        EXPECT_EQ(runTask(auth->checkAuthenticationStatus()).value, c.authenticated) << c.answer.body.constData();
        EXPECT_EQ(auth->isAuthenticated(), c.authenticated);
        // Even a clear "unregistered" leaves the sign-up alone here. Clearing it belongs to the
        // sign-in flow that a re-check after a recovery opens.
        EXPECT_TRUE(auth->isAuthCompleted());
        EXPECT_TRUE(signUpStored());
    }
    // The four are the 500 answer, the list, the text that is not JSON and the silence.
    // "unregistered" and "Authorized" are readable answers, so they are no failure to check.
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("Failed to check authentication status: ")).size(), 4);
    // Seven cases with two checks each make 14 requests, so a failed check is not sent again.
    EXPECT_EQ(bed.requestsTo(checkRoute).size(), 2 * std::size(cases));
}

TEST_F(AuthManagerTest, TheReCheckAfterARecoveryOpensTheSignInFlowOnlyWhenTheBackendSaysNotAuthorized)
{
    struct Case {
        Response answer;
        bool signInFlowShown;
    };
    const Case cases[] = {
        {statusAnswer("authorized"), false},
        {statusAnswer("unregistered"), true},
        // No usable answer says nothing about the sign-in: the stored sign-up stays.
        {Response::json(503, "{}"), false},
        {Response::json(200, "<html>"), false},
        {Response::json(200, R"({"email":"a@b.c"})"), false},
        {silence(), false},
    };
    for (const Case& c : cases) {
        // The opener clears the sign-up in the "unregistered" case, so it is stored afresh for
        // each case, before the manager reads it.
        storeSignUp();
        signInFlowsOpened = 0;
        auto auth = makeAuth();
        // Each case listens with its own manager, and the previous one is gone by the end of its
        // turn. Two listeners would write two verdicts, while recover() waits for exactly one.
        auth->registerForHealthRecovery();
        bed.backend.on("POST", checkRoute, c.answer);
        recover();
        EXPECT_EQ(signInFlowsOpened, c.signInFlowShown ? 1 : 0) << c.answer.body.constData();
        // The sign-up disappears in exactly those cases where the flow opens, because the opener
        // in makeAuth() resets the manager.
        EXPECT_EQ(signUpStored(), !c.signInFlowShown) << c.answer.body.constData();
        EXPECT_EQ(auth->isAuthCompleted(), !c.signInFlowShown) << c.answer.body.constData();
        EXPECT_FALSE(auth->isAuthenticated() && c.signInFlowShown);
    }
    // Totals over the six cases: one is refused and gets a warning, four have no usable answer and
    // are logged as unknown. The authorized one is in neither group.
    EXPECT_EQ(
        bed.log.linesContaining(QStringLiteral("[WARNING]")).filter("❌ Auth check failed after API recovery").size(),
        1);
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("⚠️ Auth status unknown after API recovery")).size(), 4);
}

TEST_F(AuthManagerTest, EveryRecoveryReChecksAndEachNotAuthorizedAnswerShowsTheSignInFlow)
{
    storeSignUp();
    auto auth = makeAuth();
    auth->registerForHealthRecovery();
    bed.backend.on("POST", checkRoute, statusAnswer("unregistered"));
    recover();
    // The first recovery has cleared the sign-up. Storing it again shows that the second one
    // clears it anew and is not held back by the flow having been opened before.
    storeSignUp();
    recover();
    EXPECT_EQ(signInFlowsOpened, 2);
    EXPECT_FALSE(signUpStored());
    // One request for each recovery, made by a registration that outlasts the first one.
    EXPECT_EQ(bed.requestsTo(checkRoute).size(), 2);
}
