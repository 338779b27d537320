#include "AppLauncher.h"
#include "FakeBackend.h"

#include "core/UserDefaults.h"
#include "platform/x11/X11Accessibility.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

using Response = FakeBackend::Response;

namespace {

QString configPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quorbelle/Quorbelle.conf");
}

// Keys pressed as the user presses them, into whatever window has the focus.
void pressKeys(const QStringList& keys)
{
    QProcess::execute(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                                             QStringLiteral("60")} + keys);
}

void typeText(const QString& text)
{
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
}

// What the application's accessibility tree says of the element with the keyboard focus.
struct Focus {
    QString role;
    QString title;
};

} // namespace

class SignUpEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.listen());
        backend.on("POST", "/api/v1/sessions",
                   Response::json(200, R"({"session_id":"s-1","created_at":"2025-03-01T14:05:09Z",)"
                                       R"("screenshot_count":0,"content_paths":[]})"));
        backend.on("PUT", "/api/v1/config/user", Response::json(200, "{}"));
        ASSERT_TRUE(accessibility.isTrusted()) << "the test display switches the accessibility bus on";
    }

    Focus focus()
    {
        const AccessibleElementPtr app = accessibility.applicationElement(app_.process().processId());
        const AccessibleElementPtr focused =
            app ? AccessibleElement::element(app->attribute(AccessibleAttribute::focusedElement)) : nullptr;
        if (!focused) {
            return {};
        }
        return {AccessibleElement::text(focused->attribute(AccessibleAttribute::role)).value_or(QString()),
                AccessibleElement::text(focused->attribute(AccessibleAttribute::title)).value_or(QString())};
    }

    bool waitForFocusOn(const QString& title, int timeout = 10000)
    {
        return QTest::qWaitFor([&] { return focus().title == title; }, timeout);
    }

    // Tabs through the page until `title` has the focus, as a keyboard user does.
    bool tabTo(const QString& title)
    {
        for (int press = 0; press < 12; ++press) {
            if (focus().title == title) {
                return true;
            }
            pressKeys({QStringLiteral("Tab")});
            QTest::qWait(150);
        }
        return focus().title == title;
    }

    // Whether an item named `title` is selected somewhere in the application's focused window.
    bool isSelected(const QString& title)
    {
        const AccessibleElementPtr app = accessibility.applicationElement(app_.process().processId());
        const AccessibleElementPtr window =
            app ? AccessibleElement::element(app->attribute(AccessibleAttribute::focusedWindow)) : nullptr;
        return window && findSelected(window, title, 0);
    }

    static bool findSelected(const AccessibleElementPtr& element, const QString& title, int depth)
    {
        if (AccessibleElement::text(element->attribute(AccessibleAttribute::title)) == title) {
            const AccessibleValue selected = element->attribute(AccessibleAttribute::selected);
            if (std::holds_alternative<bool>(selected) && std::get<bool>(selected)) {
                return true;
            }
        }
        if (depth > 12) {
            return false;
        }
        const auto children = AccessibleElement::elements(element->attribute(AccessibleAttribute::children));
        for (const AccessibleElementPtr& child : children.value_or(QList<AccessibleElementPtr>())) {
            if (child && findSelected(child, title, depth + 1)) {
                return true;
            }
        }
        return false;
    }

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
    AppLauncher app_{backend};
    X11Accessibility accessibility;
};

TEST_F(SignUpEndToEndTest, AFreshStartSignsUpFromTheKeyboardAndLandsOnPermissions)
{
    backend.on("POST", "/api/v1/auth/check-device", Response::json(200, R"({"status":"unregistered"})"));
    backend.on("POST", "/api/v1/auth/register", Response::json(200, R"({"status":"authorized","message":"ok"})"));
    backend.on("POST", "/api/v1/survey/onboarding/" + AppLauncher::deviceId.toUtf8(),
               Response::json(200, R"({"status":"success","message":"ok"})"));
    UserDefaults(configPath()).setBool(QStringLiteral("VerboseLogging"), true);
    UserDefaults(configPath()).setString(QStringLiteral("analytics_device_id"), AppLauncher::deviceId);

    app_.start();

    // The sign-in window comes up in front, its welcome button focused.
    ASSERT_TRUE(waitForFocusOn(QStringLiteral("Get Started"), 15000)) << "no sign-in window with the focus";
    pressKeys({QStringLiteral("space")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return focus().role == QStringLiteral("AXTextField"); }, 10000));
    typeText(QStringLiteral("ann@example.com"));
    pressKeys({QStringLiteral("Return")});
    // The e-mail page goes; the persona page follows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return focus().role != QStringLiteral("AXTextField"); }, 10000));
    ASSERT_TRUE(tabTo(QStringLiteral("Business Owner")));
    pressKeys({QStringLiteral("space")});
    ASSERT_TRUE(tabTo(QStringLiteral("Get Started")));
    pressKeys({QStringLiteral("space")});

    const QByteArray surveyRoute = "/api/v1/survey/onboarding/" + AppLauncher::deviceId.toUtf8();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requestsTo(surveyRoute).isEmpty(); }, 15000));
    const QList<FakeBackend::Request> registrations = requestsTo("/api/v1/auth/register");
    ASSERT_EQ(registrations.size(), 1);
    const QJsonObject registration = QJsonDocument::fromJson(registrations.first().body).object();
    EXPECT_EQ(registration.value(QStringLiteral("email")).toString(), QStringLiteral("ann@example.com"));
    const QByteArray survey = requestsTo(surveyRoute).first().body;
    EXPECT_TRUE(survey.contains("Business Owner")) << survey.toStdString();

    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return UserDefaults(configPath()).boolValue(QStringLiteral("hasCompletedAuth"), false); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return isSelected(QStringLiteral("Permissions")); }, 10000))
        << "the window does not show the Permissions tab";
}

TEST_F(SignUpEndToEndTest, ADeviceNoLongerKnownAfterARecoveryIsAskedToSignUpAgain)
{
    // The backend is down at the start: the signed-up device starts on About.
    backend.on("POST", "/api/v1/auth/check-device", Response::json(503, "{}"));
    app_.seedSignedUpDevice();
    app_.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return isSelected(QStringLiteral("About")); }, 15000));

    // Back again, it no longer knows the device.
    backend.on("POST", "/api/v1/auth/check-device", Response::json(200, R"({"status":"unregistered"})"));
    EXPECT_TRUE(waitForFocusOn(QStringLiteral("Get Started"), 20000)) << "no sign-in flow after the recovery";
    EXPECT_FALSE(UserDefaults(configPath()).contains(QStringLiteral("hasCompletedAuth")));
}
