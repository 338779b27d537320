/*
 * Starts the built application as a child process against a fake backend and judges it from
 * outside, by the requests the backend receives and the lines in the log file. The backend listens
 * before the process starts, because its address is passed in the environment. Both observations
 * are polled for up to ten seconds, as the child works at its own pace.
 */
#include "FakeBackend.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using Response = FakeBackend::Response;

// The built application, started the way scripts/run-app starts it: its settings in the
// environment, the backend on loopback.
class AppStartTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(backend.listen()); }

    void TearDown() override
    {
        app.kill();
        // The child must have ended before the backend it talks to and the process object are
        // destroyed.
        app.waitForFinished();
    }

    void start(const QList<QPair<QString, QString>>& settings)
    {
        // The child inherits the test program's environment; a setting given here replaces an
        // inherited one of the same name.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : settings) {
            environment.insert(name, value);
        }
        app.setProcessEnvironment(environment);
        app.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../quorbelle"), {});
        ASSERT_TRUE(app.waitForStarted());
    }

    // The lines of the day's log file, once one of them contains `text`.
    QStringList logOnceItHolds(const QString& text)
    {
        QStringList lines;
        QTest::qWaitFor(
            [&] {
                const QDir logs(TestEnvironment::home() + QStringLiteral("/.quorbelle/logs"));
                // Before a log file exists the name is empty and the path is the folder itself,
                // which cannot be opened as a file, so the list stays empty until a later poll.
                QFile file(logs.filePath(logs.entryList(QDir::Files).value(0)));
                lines = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))
                                                       : QStringList();
                return !lines.filter(text).isEmpty();
            },
            10000);
        // After a timeout these are the lines read last, so the caller's own checks report what is
        // absent.
        return lines;
    }

    FakeBackend backend;
    QProcess app;
};

TEST_F(AppStartTest, StartsSyncsItsConfigurationAndLogsTheSettingsItRejects)
{
    backend.on("PUT", "/api/v1/config/user", Response::json(200, "{}"));
    start({{QStringLiteral("QUORBELLE_BACKEND_URL"), backend.apiURL().toString()},
           {QStringLiteral("QUORBELLE_ANALYTICS_URL"), QStringLiteral("http://analytics.example.com")},
           {QStringLiteral("QUORBELLE_ANALYTICS_KEY"), QStringLiteral("a-secret-key")}});

    // The start-up sync: the backend has no configuration yet (404), so it gets the local one.
    QList<FakeBackend::Request> sync;
    QTest::qWaitFor(
        [&] {
            // Rebuilt on each poll, so that a request seen in two polls is counted once.
            sync.clear();
            for (const FakeBackend::Request& request : backend.requests()) {
                if (request.path().startsWith("/api/v1/config/user")) {
                    sync << request;
                }
            }
            return sync.size() >= 2;
        },
        10000);
    // The wait accepts two or more; this also catches a third request that came in with them.
    ASSERT_EQ(sync.size(), 2);
    EXPECT_EQ(sync.at(0).method, "GET");
    EXPECT_TRUE(sync.at(0).path().startsWith("/api/v1/config/user/"));
    EXPECT_EQ(sync.at(1).method, "PUT");

    const QStringList log = logOnceItHolds(QStringLiteral("✅ Backend config updated from local"));
    EXPECT_EQ(log.filter(QStringLiteral("🚀 App starting up...")).size(), 1);
    const QStringList rejected =
        log.filter(QStringLiteral("[WARNING]")).filter(QStringLiteral("QUORBELLE_ANALYTICS_URL"));
    // The analytics address is plain http on a host other than this computer, so it is rejected,
    // with a single warning that names the setting.
    EXPECT_EQ(rejected.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
    // The key's value must stay out of the log even though settings are reported there.
    EXPECT_TRUE(log.filter(QStringLiteral("a-secret-key")).isEmpty());
}
