#pragma once

#include "AppLauncher.h"
#include "FakeBackend.h"
#include "MultipartParts.h"
#include "TestTray.h"
#include "X11TestKeys.h"

#include "core/UserDefaults.h"
#include "platform/WindowSystem.h"

#include <QStandardPaths>

#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

// The built application against a FakeBackend that knows the device and makes sessions ("s-1",
// no captures yet), with a tray to dock in.
class AppTestBed : public ::testing::Test {
public:
    using Response = FakeBackend::Response;

    // What a launch asks of the backend: the device is known, sessions are made ("s-1", no
    // captures yet), the configuration is taken and the spell list is empty.
    static void answerLaunch(FakeBackend& backend)
    {
        backend.on("POST", "/api/v1/auth/check-device", Response::json(200, R"({"status":"authorized"})"));
        backend.on("POST", "/api/v1/sessions",
                   Response::json(200, R"({"session_id":"s-1","created_at":"2025-03-01T14:05:09Z",)"
                                       R"("screenshot_count":0,"content_paths":[]})"));
        backend.on("PUT", "/api/v1/config/user", Response::json(200, "{}"));
        // The popup's spell list loads when the application starts.
        backend.on("GET", "/api/v1/spells/", Response::json(200, "[]"));
    }

    // Where Magic Copy uploads a capture.
    static constexpr char analysisRoute[] = "/api/v1/analysis/screenshot";

    // The backend takes Magic Copy's uploads into the session "s-1", which then counts one capture.
    static void answerCopies(FakeBackend& backend)
    {
        backend.on("POST", analysisRoute,
                   Response::json(200, R"({"request_id":"r-1","session":{"session_id":"s-1","alias":null,)"
                                       R"("created_at":"2025-03-01T14:05:09Z","screenshot_count":1,)"
                                       R"("content_paths":[]}})"));
    }

    // A first start on a new device: the backend does not know it yet and takes its sign-up and
    // survey; the device's identifier is the launcher's and its log is verbose.
    static void answerFirstStart(FakeBackend& backend)
    {
        backend.on("POST", "/api/v1/auth/check-device", Response::json(200, R"({"status":"unregistered"})"));
        backend.on("POST", "/api/v1/auth/register", Response::json(200, R"({"status":"authorized","message":"ok"})"));
        backend.on("POST", "/api/v1/survey/onboarding/" + AppLauncher::deviceId.toUtf8(),
                   Response::json(200, R"({"status":"success","message":"ok"})"));
        UserDefaults settings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                              QStringLiteral("/Quorbelle/Quorbelle.conf"));
        settings.setBool(QStringLiteral("VerboseLogging"), true);
        settings.setString(QStringLiteral("analytics_device_id"), AppLauncher::deviceId);
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(tray.isRunning());
        ASSERT_TRUE(backend.listen());
        answerLaunch(backend);
    }

    // The requests so far whose path starts with `prefix`.
    QList<FakeBackend::Request> requestsUnder(const QByteArray& prefix) const
    {
        QList<FakeBackend::Request> matching;
        for (const FakeBackend::Request& request : backend.requests()) {
            if (request.path().startsWith(prefix)) {
                matching << request;
            }
        }
        return matching;
    }

    bool waitForRequestsUnder(const QByteArray& prefix, qsizetype count)
    {
        return QTest::qWaitFor([&] { return requestsUnder(prefix).size() >= count; }, 10000);
    }

    // Magic Copy's first upload, once it came.
    std::optional<ReceivedUpload> firstUpload()
    {
        if (!waitForRequestsUnder(analysisRoute, 1)) {
            return std::nullopt;
        }
        return ReceivedUpload(requestsUnder(analysisRoute).first());
    }

    // Starts a device that signed up earlier and waits until its launch is done: the icon is
    // docked, the first session made, the global shortcuts are grabbed and the main window, which
    // such a launch opens, is in front. A window a test opens after it comes in front of it.
    // `environment` adds to the application's.
    void startSignedUp(const QList<QPair<QString, QString>>& environment = {})
    {
        app.seedSignedUpDevice();
        app.start(environment);
        ASSERT_EQ(app.waitForDockedIcons(), 1);
        ASSERT_TRUE(waitForRequestsUnder("/api/v1/sessions", 1));
        // Logged by the launch right after the grabs.
        ASSERT_TRUE(logs(QStringLiteral("Starting periodic auth check")));
        ASSERT_TRUE(waitForMainWindow());
    }

    // The launch opens the main window, which is mapped and takes the focus a while later and is
    // held above the others for a moment after: a window a test opens before it settles ends up
    // behind it, or has the focus taken from it.
    bool waitForMainWindow(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return QTest::qWaitFor(
            [&] {
                WindowSystem& windows = WindowSystem::shared();
                const std::optional<FocusedWindow> focused = windows.focusedWindow();
                if (!focused || focused->application.processIdentifier != app.process().processId()) {
                    return false;
                }
                const auto onScreen = windows.onScreenWindows();
                return onScreen &&
                       std::any_of(onScreen->begin(), onScreen->end(), [&](const WindowDescription& window) {
                           return window.number == qint64(focused->id) && window.layer == 0;
                       });
            },
            int(timeout.count()));
    }

    // Whether a line of the application's log holds `text` (waiting for it a while).
    bool logs(const QString& text) { return !app.logOnceItHolds(text).filter(text).isEmpty(); }

    // The user pressing a combination ("Alt_L", "n") and letting go of it, the key first, after
    // holding it for `held`.
    void press(const QStringList& keys, std::chrono::milliseconds held = std::chrono::milliseconds(50))
    {
        for (const QString& key : keys) {
            app.keys().hold(key);
        }
        QTest::qWait(int(held.count()));
        for (auto key = keys.crbegin(); key != keys.crend(); ++key) {
            app.keys().letGo(*key);
        }
    }

    // The user typing lower-case letters into the focused window and ending the line with Return.
    void typeLine(const QString& letters)
    {
        for (const QChar letter : letters) {
            press({QString(letter)});
        }
        press({QStringLiteral("Return")});
    }

    TestTray::Host tray;
    FakeBackend backend;
    AppLauncher app{backend};
};
