/*
 * Launches the built application against a fake backend and checks what each launch leaves behind:
 * docked icons, requests, log lines, a login entry and notifications. The fixture has the tray
 * running and the launch routes answered before a test body begins, so a test that needs another
 * tray, backend or device state sets it up before app.start(). The launch runs in its own process,
 * so the tests wait for a sign of it before they read counts, order or contents.
 */
#include "AppTestBed.h"
#include "FakeNotificationServer.h"
#include "LogLines.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

class AppStartTest : public AppTestBed {};

TEST_F(AppStartTest, ASignedUpStartDocksTheIconAndReachesTheBackend)
{
    app.seedSignedUpDevice();
    app.start();

    EXPECT_EQ(app.waitForDockedIcons(), 1);
    EXPECT_TRUE(waitForRequestsUnder("/api/v1/auth/check-device", 1));
    EXPECT_TRUE(waitForRequestsUnder("/api/v1/sessions", 1));
    // The start-up sync: the backend has no configuration yet (404), so it gets the local one.
    ASSERT_TRUE(waitForRequestsUnder("/api/v1/config/user", 2));
    // The wait above ends the test when fewer than two requests came, so both indexes are in
    // range.
    EXPECT_EQ(requestsUnder("/api/v1/config/user").at(0).method, "GET");
    EXPECT_EQ(requestsUnder("/api/v1/config/user").at(1).method, "PUT");

    // The launch steps, in order, in the verbose log.
    const QStringList log = app.logOnceItHolds(QStringLiteral("Starting periodic auth check"));
    const QStringList steps{QStringLiteral("🚀 App starting up..."), QStringLiteral("Running in Production mode"),
                            QStringLiteral("Successfully registered as login item"),
                            QStringLiteral("Starting periodic auth check")};
    // Compares neighbours: 0 with 1, 1 with 2, 2 with 3. A negative index would pass as earlier
    // than any found line, so the first of each pair must be found; the last step is covered by
    // having to come after a found one.
    for (qsizetype i = 1; i < steps.size(); ++i) {
        EXPECT_GE(lineOf(log, steps[i - 1]), 0) << steps[i - 1].toStdString();
        EXPECT_LT(lineOf(log, steps[i - 1]), lineOf(log, steps[i])) << steps[i].toStdString();
    }

    // Registered to start at login, with this very executable.
    QFile autostart(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                    QStringLiteral("/autostart/quorbelle.desktop"));
    ASSERT_TRUE(autostart.open(QIODevice::ReadOnly));
    // The entry is compared as text, so the ".." has to go: "/build/tests/../quorbelle" becomes
    // "/build/quorbelle".
    const QString executable =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../quorbelle"));
    EXPECT_TRUE(autostart.readAll().contains(("Exec=\"" + executable + "\"\n").toUtf8()));
}

TEST_F(AppStartTest, ASecondStartHandsOverAndLeavesOneIcon)
{
    app.seedSignedUpDevice();
    app.start();
    ASSERT_EQ(app.waitForDockedIcons(), 1);

    QProcess& second = app.start();
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(app.process(0).state(), QProcess::Running);
    // Asks for two icons but expects one: a second icon gets half a second to appear.
    EXPECT_EQ(app.waitForDockedIcons(2, 500ms), 1);
}

TEST_F(AppStartTest, WithoutATrayTheUserIsToldOnceAndAnotherStartBringsTheWindow)
{
    // The server must exist and the fixture's tray must be gone before the launch, which is when
    // the missing tray is noticed.
    FakeNotificationServer server;
    tray.stop();
    app.seedSignedUpDevice();
    app.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.notifications().isEmpty(); }, 10000));
    const FakeNotificationServer::Notification notice = server.notifications().first();
    EXPECT_EQ(notice.appName, QStringLiteral("Quorbelle"));
    EXPECT_EQ(notice.summary, QStringLiteral("Quorbelle has no tray icon"));
    EXPECT_TRUE(notice.body.contains(QStringLiteral("start Quorbelle again"))) << notice.body.toStdString();

    // The user closes the window the launch opened: the tray cannot bring it back, a new start does.
    ASSERT_TRUE(waitForMainWindow());
    press({QStringLiteral("Alt_L"), QStringLiteral("F4")});
    // Each try looks for the window for up to 200 ms, and the first one that fails ends the wait.
    // Without it, the check after the second start could be met by the window that is still
    // closing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !waitForMainWindow(200ms); }, 5000));
    QProcess& second = app.start();
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(waitForMainWindow());
    const QString screenshots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(screenshots);
    QTest::qWait(1500); // the window paints a while after it takes the focus
    QGuiApplication::primaryScreen()->grabWindow(0).save(screenshots + QStringLiteral("/about-without-tray.png"));

    // Told once: neither the second start nor the first's later icon refreshes tell again.
    EXPECT_EQ(server.notifications().size(), 1);
}

TEST_F(AppStartTest, ASilentBackendStillDocksTheIconAtOnce)
{
    Response silence;
    silence.noAnswer = true;
    // The fixture already gave this route an answer, so the silence is set for it by name as well
    // as in the fallback.
    backend.on("POST", "/api/v1/auth/check-device", silence);
    backend.setFallback([silence](const FakeBackend::Request&) { return silence; });
    app.seedSignedUpDevice();
    app.start();

    EXPECT_EQ(app.waitForDockedIcons(1, 5s), 1);
    EXPECT_TRUE(waitForRequestsUnder("/api/v1/auth/check-device", 1));
}

TEST_F(AppStartTest, LogsTheSettingsItRejectsWithoutTheirSecrets)
{
    app.start({{QStringLiteral("QUORBELLE_ANALYTICS_URL"), QStringLiteral("http://analytics.example.com")},
               {QStringLiteral("QUORBELLE_ANALYTICS_KEY"), QStringLiteral("a-secret-key")}});

    const QStringList log = app.logOnceItHolds(QStringLiteral("QUORBELLE_ANALYTICS_URL"));
    EXPECT_EQ(log.filter(QStringLiteral("🚀 App starting up...")).size(), 1);
    // Both filters must match the same line, so a mention of the setting at another level is not
    // counted. The key is then looked for in the whole log, not just in this warning.
    const QStringList rejected =
        log.filter(QStringLiteral("[WARNING]")).filter(QStringLiteral("QUORBELLE_ANALYTICS_URL"));
    EXPECT_EQ(rejected.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("a-secret-key")).isEmpty());
}
