/*
 * Signs up through the main window as a user would, with synthetic clicks and keys, while scripted
 * backend routes give the answers. The way leads from the welcome page over the e-mail page to the
 * persona page, where submitting sends a registration and a survey. The scenarios vary an answer,
 * a key or the focus and then look at the page, the stored defaults and the recorded requests.
 * Routes have to be scripted before the step that sends to them, and a page pointer is fetched by
 * waiting after the step has changed.
 */
#include "MainWindowBed.h"

#include "appwindow/EmailStepView.h"
#include "appwindow/ErrorLine.h"
#include "appwindow/PersonaCardView.h"
#include "appwindow/PersonaStepView.h"
#include "appwindow/WelcomeStepView.h"
#include "ui/AppStyle.h"
#include "ui/FocusRing.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

using namespace std::chrono_literals;
using Response = FakeBackend::Response;

namespace {

// Refusals travel as HTTP 200 too: the verdict is in `status`, so statusAnswer("not_authorized")
// is a request that succeeds with a negative answer, not one that fails.
Response statusAnswer(const QByteArray& status, const QByteArray& message = "ok")
{
    return Response::json(200, QJsonDocument(QJsonObject{{QStringLiteral("status"), QString::fromUtf8(status)},
                                                         {QStringLiteral("message"), QString::fromUtf8(message)}})
                                   .toJson(QJsonDocument::Compact));
}

} // namespace

class SignUpDesktopTest : public MainWindowBed {
protected:
    // Polls until the flow's current page is a Page and visible. The type tells one step from the
    // next, as qobject_cast gives null for another step's page. The result is that of the last
    // poll, so callers check it for null before use.
    template <typename Page> Page* waitForPage()
    {
        Page* page = nullptr;
        BackendTestBed::waitUntil([&] {
            AuthContentView* flow = view().authView();
            page = flow ? qobject_cast<Page*>(flow->stepPage()) : nullptr;
            return page && page->isVisible();
        });
        return page;
    }

    // From the welcome page to the persona page, typing `email` and pressing Return.
    PersonaStepView* reachPersona(const QString& email, const QString& screenshotPrefix = QString())
    {
        UnifiedAppWindow::show(AppTab::about);
        waitUntilShown();
        auto* welcome = waitForPage<WelcomeStepView>();
        if (!welcome) {
            // ADD_FAILURE with a null return stands in for ASSERT_NE, which can't be used in a
            // function that returns a value; the caller's own ASSERT_NE then ends the test.
            ADD_FAILURE() << "no welcome page";
            return nullptr;
        }
        // Without a prefix the pages are passed through at once, so tests that need no pictures
        // are spared the 2.6 s of fading.
        if (!screenshotPrefix.isEmpty()) {
            QTest::qWait(2600); // the greeting has faded in
            checkScreenshot(screenshotPrefix + QStringLiteral("-welcome"));
        }
        QTest::mouseClick(welcome->getStartedButton(), Qt::LeftButton);
        auto* emailPage = waitForPage<EmailStepView>();
        if (!emailPage) {
            ADD_FAILURE() << "no e-mail page";
            return nullptr;
        }
        QTest::keyClicks(emailPage->field(), email);
        if (!screenshotPrefix.isEmpty()) {
            checkScreenshot(screenshotPrefix + QStringLiteral("-email"));
        }
        QTest::keyClick(emailPage->field(), Qt::Key_Return);
        return waitForPage<PersonaStepView>();
    }
};

TEST_F(SignUpDesktopTest, ASignUpSendsWhatWasTypedAndLandsOnPermissions)
{
    bed.backend.on("POST", registerRoute, statusAnswer("authorized"));
    bed.backend.on("POST", surveyRoute, statusAnswer("success"));

    PersonaStepView* persona = reachPersona(QStringLiteral(" ann@example.com"), QStringLiteral("signin"));
    ASSERT_NE(persona, nullptr);
    QTest::mouseClick(persona->card(PersonaType::other), Qt::LeftButton);
    EXPECT_FALSE(persona->submitButton()->isEnabled()) << "Other needs a description";
    QTest::keyClicks(persona->descriptionField(), QStringLiteral("  Teacher"));
    EXPECT_TRUE(persona->submitButton()->isEnabled());
    checkScreenshot(QStringLiteral("signin-persona"));

    bool splitAtOnce = false;
    // Sampled inside the signal, not after it: a sidebar that came up an event-loop turn later
    // would leave splitAtOnce false. A later emission overwrites the value, so the last one before
    // the check counts.
    QObject::connect(auth.get(), &AuthManager::stateChanged, &view(),
                     [&] { splitAtOnce = view().authView() == nullptr && view().page() != nullptr; });
    QTest::mouseClick(persona->submitButton(), Qt::LeftButton);
    EXPECT_EQ(persona->submitButton()->text(), QStringLiteral("Setting up..."));
    EXPECT_FALSE(persona->submitButton()->isEnabled());
    EXPECT_TRUE(persona->backButton()->isEnabled());

    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return auth->isAuthCompleted(); }));
    EXPECT_TRUE(splitAtOnce) << "the sidebar replaces the flow as soon as the sign-up is stored";
    // Completion and the move to the permissions tab are two moments: the tab is still About when
    // isAuthCompleted() turns true. A switch made together with the completion would fail here.
    EXPECT_EQ(window().tabState().selectedTab(), AppTab::about);
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return window().tabState().selectedTab() == AppTab::permissions; }));

    const auto registrations = bed.requestsTo(registerRoute);
    ASSERT_EQ(registrations.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(registrations.first().body)[QStringLiteral("email")].toString(),
              QStringLiteral(" ann@example.com"));
    const auto surveys = bed.requestsTo(surveyRoute);
    ASSERT_EQ(surveys.size(), 1);
    EXPECT_TRUE(surveys.first().body.contains("Teacher")) << surveys.first().body.toStdString();
    EXPECT_FALSE(surveys.first().body.contains("  Teacher"));
    EXPECT_TRUE(bed.defaults.boolValue(QStringLiteral("hasCompletedAuth"), false));
}

TEST_F(SignUpDesktopTest, ARefusalShowsTheServersWordsAsTheyAreAndStoresNothing)
{
    bed.backend.on("POST", registerRoute, statusAnswer("not_authorized", "<b>Not invited</b> <a href='x'>here</a>"));
    PersonaStepView* persona = reachPersona(QStringLiteral("ann@example.com"));
    ASSERT_NE(persona, nullptr);
    QTest::mouseClick(persona->card(PersonaType::sales), Qt::LeftButton);
    QTest::mouseClick(persona->submitButton(), Qt::LeftButton);

    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return persona->errorLine()->isVisible(); }));
    EXPECT_EQ(persona->errorLine()->text(), QStringLiteral("<b>Not invited</b> <a href='x'>here</a>"));
    // With Qt's automatic format detection the tags would be rendered as rich text, link included;
    // PlainText keeps text() and what is seen the same.
    EXPECT_EQ(persona->errorLine()->textFormat(), Qt::PlainText);
    EXPECT_EQ(persona->submitButton()->text(), QStringLiteral("Get Started"));
    // contains() is stricter than reading the flag: a stored `false` would fail here as well.
    EXPECT_FALSE(bed.defaults.contains(QStringLiteral("hasCompletedAuth")));
    EXPECT_NE(view().authView(), nullptr);
}

TEST_F(SignUpDesktopTest, ASurveyNotTakenAsksToTryAgainAndKeepsTheChoices)
{
    bed.backend.on("POST", registerRoute, statusAnswer("authorized"));
    bed.backend.on("POST", surveyRoute, statusAnswer("error"));
    PersonaStepView* persona = reachPersona(QStringLiteral("ann@example.com"));
    ASSERT_NE(persona, nullptr);
    QTest::mouseClick(persona->card(PersonaType::other), Qt::LeftButton);
    QTest::keyClicks(persona->descriptionField(), QStringLiteral("Teacher"));
    QTest::mouseClick(persona->submitButton(), Qt::LeftButton);

    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return persona->errorLine()->isVisible(); }));
    // The page's own sentence, not the "ok" that statusAnswer() sends as its default message; a
    // refused registration shows the server's text instead.
    EXPECT_EQ(persona->errorLine()->text(), QStringLiteral("Failed to complete setup. Please try again."));
    EXPECT_TRUE(persona->card(PersonaType::other)->isSelected());
    EXPECT_EQ(persona->descriptionField()->toPlainText(), QStringLiteral("Teacher"));
    EXPECT_TRUE(persona->submitButton()->isEnabled());
    checkScreenshot(QStringLiteral("signin-persona-error"));
}

TEST_F(SignUpDesktopTest, ADeviceCheckWhileTypingKeepsTheFlow)
{
    bed.backend.on("POST", checkRoute, statusAnswer("authorized"));
    UnifiedAppWindow::show(AppTab::about);
    waitUntilShown();
    AuthContentView* flow = view().authView();
    ASSERT_NE(flow, nullptr);
    flow->model().animateStepChange(AuthStep::email);
    auto* emailPage = waitForPage<EmailStepView>();
    ASSERT_NE(emailPage, nullptr);
    QTest::keyClicks(emailPage->field(), QStringLiteral("ann@exa"));

    QSignalSpy changes(auth.get(), &AuthManager::stateChanged);
    auth->checkAuthenticationStatus();
    // The answer has to arrive through the event loop: wait() counts only emissions made while it
    // runs, so a signal sent from within checkAuthenticationStatus() would not do.
    ASSERT_TRUE(changes.wait(5000));
    // Being authenticated doesn't end the flow. Comparing pointers shows that neither the view nor
    // its page was rebuilt, which would have lost the half-typed "ann@exa".
    EXPECT_TRUE(auth->isAuthenticated());
    EXPECT_EQ(view().authView(), flow);
    EXPECT_EQ(flow->stepPage(), emailPage);
    EXPECT_EQ(emailPage->field()->text(), QStringLiteral("ann@exa"));
}

TEST_F(SignUpDesktopTest, ThePersonaPageKeepsItsHeightWhenOtherComesAndGoes)
{
    PersonaStepView* persona = reachPersona(QStringLiteral("ann@example.com"));
    ASSERT_NE(persona, nullptr);
    QTest::mouseClick(persona->card(PersonaType::sales), Qt::LeftButton);
    QTest::qWait(50);
    const int salesHeight = persona->height();
    EXPECT_FALSE(persona->descriptionSection()->isVisible());
    QTest::mouseClick(persona->card(PersonaType::other), Qt::LeftButton);
    QTest::keyClicks(persona->descriptionField(), QStringLiteral("x"));
    QTest::qWait(50);
    EXPECT_TRUE(persona->descriptionSection()->isVisible());
    EXPECT_EQ(persona->height(), salesHeight);
    QTest::mouseClick(persona->card(PersonaType::sales), Qt::LeftButton);
    QTest::mouseClick(persona->card(PersonaType::other), Qt::LeftButton);
    // The text survives a change of card: "x" was typed under Other, Sales hid the box, and Other
    // brings it back filled.
    EXPECT_EQ(persona->descriptionField()->toPlainText(), QStringLiteral("x"));
}

TEST_F(SignUpDesktopTest, OtherChosenByKeyboardTakesOneLineOfTypingAndReturnThereSubmits)
{
    bed.backend.on("POST", registerRoute, statusAnswer("authorized"));
    bed.backend.on("POST", surveyRoute, statusAnswer("success"));
    PersonaStepView* persona = reachPersona(QStringLiteral("ann@example.com"));
    ASSERT_NE(persona, nullptr);
    // As low as the window is on a small laptop screen at scale 2.
    window().setMinimumHeight(0);
    // resize() cannot go below the minimum size, so the minimum height has to be dropped first for
    // 480 to take effect.
    window().resize(window().width(), 480);
    QTest::qWait(100);
    persona->card(PersonaType::other)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(persona->card(PersonaType::other), Qt::Key_Space);
    ASSERT_TRUE(persona->card(PersonaType::other)->isSelected());
    EXPECT_TRUE(persona->descriptionField()->hasFocus()) << "the typing goes nowhere";
    // On a small screen the page scrolls to show the box.
    const auto* page = view().authView()->findChild<QScrollArea*>();
    ASSERT_NE(page, nullptr);
    // True when the whole box lies in the visible part of the page. In a viewport 300 high, a box
    // 40 high at y 280 ends at 319 while the last visible row is 299, so it doesn't count as
    // shown.
    const auto boxShows = [&] {
        const QRect box(persona->descriptionField()->mapTo(page->viewport(), QPoint()),
                        persona->descriptionField()->size());
        return page->viewport()->rect().contains(box);
    };
    EXPECT_TRUE(BackendTestBed::waitUntil(boxShows, 2000ms))
        << "scrolled to " << page->verticalScrollBar()->value() << " of " << page->verticalScrollBar()->maximum();

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Student"));
    // Tab moves on as the page reads: Back, then "Get Started".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), persona->backButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), persona->submitButton());
    checkScreenshot(QStringLiteral("sign-up-persona-other-keyboard"));

    // A pasted line break becomes a space; Return in the box submits instead of breaking the line.
    persona->descriptionField()->setFocus(Qt::BacktabFocusReason);
    persona->descriptionField()->moveCursor(QTextCursor::End);
    persona->descriptionField()->insertPlainText(QStringLiteral("\nof biology"));
    EXPECT_EQ(persona->descriptionField()->toPlainText(), QStringLiteral("Student of biology"));
    QTest::keyClick(persona->descriptionField(), Qt::Key_Return);
    EXPECT_EQ(persona->descriptionField()->toPlainText(), QStringLiteral("Student of biology"));
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return auth->isAuthCompleted(); }));
    ASSERT_EQ(bed.requestsTo(surveyRoute).size(), 1);
    // The quotes in the body are escaped: the answer sits in JSON text that is itself a string
    // inside the request's JSON. Matching the quotes on both sides shows that nothing else is in
    // the answer.
    EXPECT_TRUE(bed.requestsTo(surveyRoute).first().body.contains(R"(\"Student of biology\")"))
        << bed.requestsTo(surveyRoute).first().body.toStdString();
}

TEST_F(SignUpDesktopTest, ThePersonaPageOpensAtItsFirstCard)
{
    PersonaStepView* persona = reachPersona(QStringLiteral("ann@example.com"));
    ASSERT_NE(persona, nullptr);
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return persona->card(PersonaType::sales)->hasFocus(); }));
    const auto* ring = window().findChild<FocusRing*>();
    ASSERT_NE(ring, nullptr);
    // Both conditions are asked in one poll, because a ring that is merely visible could still be
    // around another widget.
    EXPECT_TRUE(BackendTestBed::waitUntil(
        [&] { return ring->isVisible() && ring->target() == persona->card(PersonaType::sales); }));
}

TEST_F(SignUpDesktopTest, ContinueIsEnabledByAnyCharacterAndReturnAlwaysTries)
{
    UnifiedAppWindow::show(AppTab::about);
    waitUntilShown();
    view().authView()->model().animateStepChange(AuthStep::email);
    auto* emailPage = waitForPage<EmailStepView>();
    ASSERT_NE(emailPage, nullptr);
    EXPECT_FALSE(emailPage->continueButton()->isEnabled());
    // Continue is disabled here, yet Return in the field runs the validation and shows the error,
    // so the key isn't tied to the button's state.
    QTest::keyClick(emailPage->field(), Qt::Key_Return);
    EXPECT_TRUE(emailPage->errorLine()->isVisible());
    EXPECT_EQ(emailPage->errorLine()->text(), QStringLiteral("Please enter a valid email address"));
    // A single space is no address but enough for the button: it looks at whether there is text
    // and leaves validity to the attempt.
    QTest::keyClicks(emailPage->field(), QStringLiteral(" "));
    EXPECT_TRUE(emailPage->continueButton()->isEnabled());
}

TEST_F(SignUpDesktopTest, ReturnPressesTheFocusedButtonOrElseThePagesDefaultOne)
{
    bed.backend.on("POST", registerRoute, statusAnswer("authorized"));
    bed.backend.on("POST", surveyRoute, statusAnswer("success"));
    UnifiedAppWindow::show(AppTab::about);
    waitUntilShown();

    auto* welcome = waitForPage<WelcomeStepView>();
    ASSERT_NE(welcome, nullptr);
    QTest::keyClick(welcome->getStartedButton(), Qt::Key_Return);
    auto* emailPage = waitForPage<EmailStepView>();
    ASSERT_NE(emailPage, nullptr);

    // Moving on from the field is its own Return; from Continue it is the button's, once.
    QTest::keyClicks(emailPage->field(), QStringLiteral("ann@example.com"));
    emailPage->continueButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(emailPage->continueButton(), Qt::Key_Return);
    auto* persona = waitForPage<PersonaStepView>();
    ASSERT_NE(persona, nullptr);
    // If one press were handled by both the button and the page, the flow would move a second
    // time; the wait gives that time to happen.
    QTest::qWait(1500);
    EXPECT_EQ(view().authView()->model().currentStep(), AuthStep::persona) << "one Return, one step";

    persona->card(PersonaType::sales)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(persona->card(PersonaType::sales), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(persona->card(PersonaType::sales)->isSelected());

    // With no button focused, Return is "Get Started".
    persona->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(persona, Qt::Key_Return);
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return auth->isAuthCompleted(); }));
    // One registration from the whole run: the keypad's Enter on the card selected it and sent
    // none, and the last Return sent one.
    EXPECT_EQ(bed.requestsTo(registerRoute).size(), 1);
}
