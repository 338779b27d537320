/*
 * Runs the built application against a fake backend on the test display and works its sign-in
 * window from the keyboard. Each test first sets what the backend answers and what the settings
 * file holds, since the application asks for both as it starts, then launches it and watches from
 * outside: the requests it sent, the settings it saved, the control that has the focus. None of
 * these change in step with the test, so the checks poll with a time limit, and the polling keeps
 * the event loop turning for the backend, which lives in this process.
 */
#include "AppKeyboardUser.h"
#include "AppLauncher.h"
#include "AppTestBed.h"
#include "FakeBackend.h"

#include "core/UserDefaults.h"
#include "platform/WindowSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

using Response = FakeBackend::Response;

namespace {

// Tests both write this file before a start and read it afterwards. Reading takes a new
// UserDefaults at each poll, so that a value saved by the other process in the meantime is seen.
QString configPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quorbelle/Quorbelle.conf");
}

} // namespace

class SignUpEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no application is
        // launched without a listening backend.
        ASSERT_TRUE(backend.listen());
        backend.on("POST", "/api/v1/sessions",
                   Response::json(200, R"({"session_id":"s-1","created_at":"2025-03-01T14:05:09Z",)"
                                       R"("screenshot_count":0,"content_paths":[]})"));
        backend.on("PUT", "/api/v1/config/user", Response::json(200, "{}"));
        ASSERT_TRUE(user.isTrusted()) << "the test display switches the accessibility bus on";
    }

    // Matches the path alone, whatever the method, and returns copies, so a result stays as it was
    // while further requests arrive.
    QList<FakeBackend::Request> requestsTo(const QByteArray& path) const
    {
        QList<FakeBackend::Request> matching;
        for (const FakeBackend::Request& request : backend.requests()) {
            if (request.path() == path) {
                matching << request;
            }
        }
        return matching;
    }

    FakeBackend backend;
    // The launcher takes the backend and the keyboard user takes the launcher, so the three have
    // to stay declared in this order.
    AppLauncher app_{backend};
    AppKeyboardUser user{app_};
};

TEST_F(SignUpEndToEndTest, AFreshStartSignsUpFromTheKeyboardAndLandsOnPermissions)
{
    AppTestBed::answerFirstStart(backend);

    app_.start();

    ASSERT_TRUE(user.signInUpToPersona(QStringLiteral("ann@example.com")));
    ASSERT_TRUE(user.tabTo(QStringLiteral("Business Owner")));
    AppKeyboardUser::pressKeys({QStringLiteral("Return")});
    ASSERT_TRUE(user.tabTo(QStringLiteral("Get Started")));
    AppKeyboardUser::pressKeys({QStringLiteral("Return")});

    const QByteArray surveyRoute = "/api/v1/survey/onboarding/" + AppLauncher::deviceId.toUtf8();
    // The survey is waited for first; the registrations are counted once it has arrived, so a
    // second registration sent before it would break the count of one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requestsTo(surveyRoute).isEmpty(); }, 15000));
    const QList<FakeBackend::Request> registrations = requestsTo("/api/v1/auth/register");
    ASSERT_EQ(registrations.size(), 1);
    const QJsonObject registration = QJsonDocument::fromJson(registrations.first().body).object();
    EXPECT_EQ(registration.value(QStringLiteral("email")).toString(), QStringLiteral("ann@example.com"));
    const QByteArray survey = requestsTo(surveyRoute).first().body;
    EXPECT_TRUE(survey.contains("Business Owner")) << survey.toStdString();

    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return UserDefaults(configPath()).boolValue(QStringLiteral("hasCompletedAuth"), false); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return user.isSelected(QStringLiteral("Permissions")); }, 10000))
        << "the window does not show the Permissions tab";
}

TEST_F(SignUpEndToEndTest, ADeviceNoLongerKnownAfterARecoveryIsAskedToSignUpAgain)
{
    // The backend is down at the start: the signed-up device starts on About.
    backend.on("POST", "/api/v1/auth/check-device", Response::json(503, "{}"));
    // The device is seeded as signed up while its check answers 503: a failing check must not
    // count as an unknown device, so the application opens on About rather than on the sign-in
    // flow.
    app_.seedSignedUpDevice();
    app_.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.isSelected(QStringLiteral("About")); }, 15000));

    // Back again, it no longer knows the device.
    backend.on("POST", "/api/v1/auth/check-device", Response::json(200, R"({"status":"unregistered"})"));
    EXPECT_TRUE(user.waitForFocusOn(QStringLiteral("Get Started"), 20000)) << "no sign-in flow after the recovery";
    // The application saves its defaults a moment after it changes them.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !UserDefaults(configPath()).contains(QStringLiteral("hasCompletedAuth")); }, 5000));
}

TEST_F(SignUpEndToEndTest, AtScaleFactorTwoTheSignInWindowFitsTheScreenWithItsTitleBar)
{
    backend.on("POST", "/api/v1/auth/check-device", Response::json(200, R"({"status":"unregistered"})"));
    // Only the device id is stored, without a finished sign-up, so the start leads to the sign-in
    // window.
    UserDefaults(configPath()).setString(QStringLiteral("analytics_device_id"), AppLauncher::deviceId);

    // The scale is handed to the launched application alone. The screen and frame sizes below are
    // read in this process.
    app_.start({{QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2")}});

    ASSERT_TRUE(user.waitForFocusOn(QStringLiteral("Get Started"), 15000)) << "no sign-in window with the focus";
    const std::optional<FocusedWindow> signIn = WindowSystem::shared().focusedWindow();
    ASSERT_TRUE(signIn.has_value());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Framed by the window manager a moment after it shows, and fitted again then.
    std::optional<WindowFrame> frame;
    // The frame is kept outside the lambda so that the last one seen is there for the message and
    // for the checks below, even after a timeout.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            frame = WindowSystem::shared().windowFrame(signIn->id);
            return frame && screen.contains(frame->rect);
        },
        5000))
        << "the window reaches past the screen: " << (frame ? frame->rect : QRect()).y() << " "
        << (frame ? frame->rect : QRect()).height();
    ASSERT_TRUE(frame.has_value());
    EXPECT_GT(frame->rect.height(), 1000) << "it still uses the screen's height";
    // The Manhattan length adds both offsets: 10 across and 30 down make 40 and pass, 20 and 30
    // make 50 and fail.
    const QPoint offCentre = frame->rect.center() - screen.center();
    EXPECT_LE(offCentre.manhattanLength(), 40);

    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(
        QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QStringLiteral("/main-window-scale-2.png")));
}
