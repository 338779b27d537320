/*
 * Drives the sign-up flow from the email address to the submitted persona, with a fake sign-up
 * service and shortened delays. The tests call what a view would call, then poll while the event
 * loop runs until the flow reaches the wanted state. Checks made straight after a call therefore
 * see the state in between. The fake's recorded calls and the count of completions live in the
 * fixture, so they can be read after a flow is gone. The static helpers are checked with tables
 * and need no flow.
 */
#include "appwindow/AuthFlowModel.h"

#include "BackendTestBed.h"
#include "core/DomainError.h"
#include "core/services/APIError.h"
#include "core/services/TransportError.h"

#include <QCoro/QCoroTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Short, so the tests run quickly; the 200 ms for which an error is shown still leave time for
// checks made right after it appears.
const AuthFlowTiming fastTiming{20ms, 200ms, 50ms};

struct SignUpCall {
    QString email;
    PersonaType persona;
    // No value when the persona sends no description, which is not the same as an empty text.
    std::optional<QString> description;
};

// The sign-in service as the flow sees it: records each call and ends it as the test says.
struct FakeSignUp {
    enum class Outcome { stored, refusedSurvey, refusedRegistration, backendFailure };
    Outcome outcome = Outcome::stored;
    QList<SignUpCall> calls;

    // The returned function points to this fake, which must outlive the flows that use it. It
    // reads `outcome` when called, so a test may set the outcome after making the flow.
    AuthFlowModel::CompleteAuth function()
    {
        // The lambda is not a coroutine itself: it records the call at once and passes on the task
        // of `answer`. As a coroutine it would reach its captures through the lambda object, which
        // might be gone after the first suspension.
        return [this](QString email, PersonaType persona, std::optional<QString> description) -> QCoro::Task<bool> {
            calls.append({email, persona, description});
            return answer(outcome);
        };
    }

    static QCoro::Task<bool> answer(Outcome outcome)
    {
        // Makes the call end later, from the event loop, so that a test can observe the flow while
        // it is submitting.
        co_await QCoro::sleepFor(10ms);
        switch (outcome) {
        case Outcome::stored:
            co_return true;
        case Outcome::refusedSurvey:
            co_return false;
        case Outcome::refusedRegistration:
            throw DomainError(QStringLiteral("AuthManager"), 1, QStringLiteral("<b>Not</b> invited"));
        case Outcome::backendFailure:
            throw APIError::serverError(500);
        }
        co_return false;
    }
};

bool waitFor(const std::function<bool()>& done)
{
    // The two seconds are a ceiling well above the delays in fastTiming, so a loaded machine does
    // not fail a test.
    return BackendTestBed::waitUntil(done, 2s);
}

} // namespace

class AuthFlowModelTest : public ::testing::Test {
protected:
    // The completion callback counts in the fixture and does not hold the flow, so it cannot keep
    // the flow alive.
    std::shared_ptr<AuthFlowModel> makeFlow()
    {
        return AuthFlowModel::create(
            signUp.function(), [this] { ++completions; }, fastTiming);
    }

    // Types `email`, presses Return and waits for the persona page.
    void reachPersona(AuthFlowModel& flow, const QString& email)
    {
        flow.setEmail(email);
        flow.validateEmailAndContinue();
        // A failed assertion leaves only this helper; the calling test goes on after it.
        ASSERT_TRUE(waitFor([&] { return flow.currentStep() == AuthStep::persona; }));
    }

    FakeSignUp signUp;
    int completions = 0;
};

TEST_F(AuthFlowModelTest, AnAddressWithAnAtSignGoesOnAsTyped)
{
    // A lone at sign is enough, and the spaces around " a@b " must still be there in the call the
    // service records.
    for (const QString& email : {QStringLiteral("@"), QStringLiteral("a @b"), QStringLiteral(" a@b ")}) {
        // The fake serves all three rounds; without this the second round would find two calls and
        // not one.
        signUp.calls.clear();
        auto flow = makeFlow();
        flow->setEmail(email);
        flow->validateEmailAndContinue();
        // The intermediate step is set within the call; the persona page follows once the event
        // loop has run.
        EXPECT_EQ(flow->currentStep(), AuthStep::transitioning);
        ASSERT_TRUE(waitFor([&] { return flow->currentStep() == AuthStep::persona; })) << email.toStdString();
        EXPECT_FALSE(flow->showingError());

        flow->setSelectedPersona(PersonaType::sales);
        flow->submitPersona();
        // isSubmitting is already true when submitPersona returns, so waiting for false cannot end
        // before the sign-up has started.
        ASSERT_TRUE(waitFor([&] { return !flow->isSubmitting(); }));
        ASSERT_EQ(signUp.calls.size(), 1);
        EXPECT_EQ(signUp.calls.first().email, email);
    }
}

TEST_F(AuthFlowModelTest, AnAddressWithoutAnAtSignShowsTheErrorForAWhile)
{
    for (const QString& email : {QStringLiteral("ab"), QString()}) {
        auto flow = makeFlow();
        // The flow is brought to the email step first, so that the check below can show that a
        // refused address leaves it there.
        flow->animateStepChange(AuthStep::email);
        ASSERT_TRUE(waitFor([&] { return flow->currentStep() == AuthStep::email; }));
        flow->setEmail(email);
        flow->validateEmailAndContinue();
        EXPECT_EQ(flow->currentStep(), AuthStep::email);
        EXPECT_TRUE(flow->showingError());
        EXPECT_EQ(flow->errorMessage(), QStringLiteral("Please enter a valid email address"));
        EXPECT_TRUE(waitFor([&] { return !flow->showingError(); }));
        // Hidden, not cleared.
        EXPECT_EQ(flow->errorMessage(), QStringLiteral("Please enter a valid email address"));
        EXPECT_EQ(flow->email(), email);
    }
}

TEST_F(AuthFlowModelTest, TheAddressErrorGoesOnceTheAddressIsPutRight)
{
    auto flow = makeFlow();
    flow->animateStepChange(AuthStep::email);
    ASSERT_TRUE(waitFor([&] { return flow->currentStep() == AuthStep::email; }));
    flow->setEmail(QStringLiteral("me"));
    flow->validateEmailAndContinue();
    ASSERT_TRUE(flow->showingError());
    // Nothing waits between the error and these checks, so the error's 200 ms are not meant to run
    // out: it is the corrected address that hides it.
    flow->setEmail(QStringLiteral("me.example.com"));
    EXPECT_TRUE(flow->showingError()) << "still no address";
    flow->setEmail(QStringLiteral("me@example.com"));
    EXPECT_FALSE(flow->showingError());
    EXPECT_EQ(flow->currentStep(), AuthStep::email) << "typing alone goes nowhere";
}

TEST_F(AuthFlowModelTest, EachStepChangeLandsOnItsOwn)
{
    auto flow = makeFlow();
    QList<AuthStep> steps;
    QObject::connect(flow.get(), &AuthFlowModel::stepChanged, [&](AuthStep step) { steps << step; });
    flow->setEmail(QStringLiteral("me@example.com"));
    flow->validateEmailAndContinue();
    // This comes before the first change has landed and neither cancels it nor merges with it.
    // Both calls report the intermediate step at once and the persona page later, which makes four
    // signals.
    flow->validateEmailAndContinue();
    ASSERT_TRUE(waitFor([&] { return steps.size() == 4; }));
    EXPECT_EQ(steps, (QList<AuthStep>{AuthStep::transitioning, AuthStep::transitioning, AuthStep::persona,
                                      AuthStep::persona}));
}

TEST_F(AuthFlowModelTest, SubmissionOutcomes)
{
    using Outcome = FakeSignUp::Outcome;
    struct Case {
        Outcome outcome;
        AuthStep endStep;
        // Empty when no error is to be shown.
        QString error;
        int completions;
    };
    const Case cases[] = {
        {Outcome::stored, AuthStep::fadeOut, QString(), 1},
        {Outcome::refusedSurvey, AuthStep::persona, QStringLiteral("Failed to complete setup. Please try again."), 0},
        // The server's words as they came: the view shows them as plain text.
        {Outcome::refusedRegistration, AuthStep::persona, QStringLiteral("<b>Not</b> invited"), 0},
        {Outcome::backendFailure, AuthStep::persona,
         QStringLiteral("Quorbelle's server could not sign you up right now (Server returned 500). Please try again "
                        "later."),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.outcome));
        signUp.outcome = c.outcome;
        // The fixture's counter serves all the rounds, so it starts anew in each.
        completions = 0;
        // Watches the flow without keeping it alive. The test's own shared pointer ends with the
        // block below, so after that only the flow's running work can hold it.
        std::weak_ptr<AuthFlowModel> watched;
        {
            auto flow = makeFlow();
            watched = flow;
            reachPersona(*flow, QStringLiteral("me@example.com"));
            flow->setSelectedPersona(PersonaType::businessOwner);
            flow->submitPersona();
            EXPECT_TRUE(flow->isSubmitting());
            EXPECT_FALSE(flow->showingError());
            // The view that showed the flow goes away while the sign-up runs.
        }
        ASSERT_TRUE(waitFor([&] {
            auto flow = watched.lock();
            // A flow that is already gone has nothing left to submit, so it ends the wait too.
            return !flow || !flow->isSubmitting();
        }));
        // The lock is held only within this block; kept any longer, it would stop the flow from
        // expiring below.
        if (auto flow = watched.lock()) {
            EXPECT_EQ(flow->currentStep(), c.endStep);
            EXPECT_EQ(flow->showingError(), !c.error.isEmpty());
            if (!c.error.isEmpty()) {
                EXPECT_EQ(flow->errorMessage(), c.error);
            }
            EXPECT_EQ(flow->selectedPersona(), PersonaType::businessOwner);
            EXPECT_EQ(flow->email(), QStringLiteral("me@example.com"));
        }
        EXPECT_EQ(completions, 0) << "the completion waits a moment";
        // The completions are counted once the flow has expired, when it can no longer report one.
        // A wait that runs out shows up in the last check of the round.
        BackendTestBed::waitUntil([&] { return watched.expired(); }, 1s);
        EXPECT_EQ(completions, c.completions);
        EXPECT_TRUE(watched.expired()) << "nothing holds the flow once its work is done";
    }
}

TEST_F(AuthFlowModelTest, OtherSendsItsDescriptionTrimmedAndTheOthersSendNone)
{
    auto flow = makeFlow();
    reachPersona(*flow, QStringLiteral("me@example.com"));
    flow->setSelectedPersona(PersonaType::other);
    flow->setCustomPersonaDescription(QStringLiteral("  role\n"));
    flow->submitPersona();
    // The call is recorded when the submission starts, so the second condition is needed to wait
    // for its end.
    ASSERT_TRUE(waitFor([&] { return signUp.calls.size() == 1 && !flow->isSubmitting(); }));
    EXPECT_EQ(signUp.calls.at(0).persona, PersonaType::other);
    EXPECT_EQ(signUp.calls.at(0).description, QStringLiteral("role"));

    // A refused survey leaves the flow on the persona page, where the user can still return to
    // Other; there the typed description matters again.
    signUp.outcome = FakeSignUp::Outcome::refusedSurvey;
    auto second = makeFlow();
    reachPersona(*second, QStringLiteral("me@example.com"));
    second->setSelectedPersona(PersonaType::other);
    second->setCustomPersonaDescription(QStringLiteral("Teacher"));
    // The description was typed for Other, so after this change it must be kept in the flow but
    // not sent.
    second->setSelectedPersona(PersonaType::sales);
    second->submitPersona();
    ASSERT_TRUE(waitFor([&] { return signUp.calls.size() == 2 && !second->isSubmitting(); }));
    EXPECT_EQ(signUp.calls.at(1).persona, PersonaType::sales);
    EXPECT_EQ(signUp.calls.at(1).description, std::nullopt);
    EXPECT_EQ(second->customPersonaDescription(), QStringLiteral("Teacher")) << "kept for a return to Other";
}

TEST_F(AuthFlowModelTest, NothingIsSubmittedWithoutAPersona)
{
    auto flow = makeFlow();
    reachPersona(*flow, QStringLiteral("me@example.com"));
    flow->submitPersona();
    // A submission would set this flag within the call, so there is no need to wait before
    // checking.
    EXPECT_FALSE(flow->isSubmitting());
    EXPECT_TRUE(signUp.calls.isEmpty());
}

TEST_F(AuthFlowModelTest, AnEarlierErrorsHideAlsoHidesALaterOne)
{
    // The long time for errors leaves room for a second one. The first is due to hide 1000 ms
    // after it appeared; the second appears about 300 ms in, so it is hidden after some 700 ms,
    // less than its own full time.
    const AuthFlowTiming timing{20ms, 1000ms, 50ms};
    auto flow = AuthFlowModel::create(
        signUp.function(), [] {}, timing);
    flow->showError(QStringLiteral("first"));
    QTest::qWait(300);
    flow->showError(QStringLiteral("second"));
    const auto secondShown = std::chrono::steady_clock::now();
    EXPECT_EQ(flow->errorMessage(), QStringLiteral("second"));
    ASSERT_TRUE(waitFor([&] { return !flow->showingError(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - secondShown, timing.errorShown)
        << "the first error's hide ends the second one's line too";
}

TEST(AuthFlowCanSubmitTest, NeedsAPersonaAndForOtherADescription)
{
    // Only Other needs a description, and white space does not count as one: "  \n" is refused,
    // while Sales passes with no text at all.
    const std::tuple<std::optional<PersonaType>, QString, bool> cases[] = {
        {std::nullopt, QString(), false},
        {PersonaType::sales, QString(), true},
        {PersonaType::businessOwner, QString(), true},
        {PersonaType::other, QStringLiteral("  \n"), false},
        {PersonaType::other, QStringLiteral("x"), true},
    };
    for (const auto& [persona, description, expected] : cases) {
        EXPECT_EQ(AuthFlowModel::canSubmit(persona, description), expected) << description.toStdString();
    }
}

TEST_F(AuthFlowModelTest, AFailedSignUpIsToldInTheUsersWords)
{
    const QString unreachable =
        QStringLiteral("Quorbelle could not reach its server. Check your internet connection and try again.");
    const QString unreadable =
        QStringLiteral("Quorbelle's server sent an answer it could not understand. Please try again later.");
    // Exception pointers let unrelated types share one table. Causes that call for the same advice
    // share a text: a refused connection and a network error both point to the user's connection,
    // while an unknown exception is told like an unreadable answer.
    const std::pair<std::exception_ptr, QString> cases[] = {
        {std::make_exception_ptr(TransportError(QNetworkReply::ConnectionRefusedError, QStringLiteral("refused"))),
         unreachable},
        {std::make_exception_ptr(APIError::networkError(QStringLiteral("Host not found"))), unreachable},
        {std::make_exception_ptr(APIError::serverError(503)),
         QStringLiteral("Quorbelle's server could not sign you up right now (Server returned 503). Please try again "
                        "later.")},
        {std::make_exception_ptr(APIError::invalidURL()),
         QStringLiteral("This copy of Quorbelle has no valid server address, so it cannot sign you up.")},
        {std::make_exception_ptr(APIError::decodingError(QStringLiteral("status"))), unreadable},
        {std::make_exception_ptr(APIError::invalidResponse()), unreadable},
        {std::make_exception_ptr(std::runtime_error("anything else")), unreadable},
    };
    for (const auto& [error, expected] : cases) {
        const QString shown = AuthFlowModel::errorDescription(error);
        EXPECT_EQ(shown, expected);
        // Type names such as TransportError and APIError contain this word, so its absence shows
        // that none of them slipped into the text.
        EXPECT_FALSE(shown.contains(QStringLiteral("Error"))) << "no internal names reach the user";
    }
}
