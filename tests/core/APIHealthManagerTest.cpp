/*
 * Drives the health monitor with marks and probes and compares what comes out: the statuses it
 * posts, the recovery callbacks it runs and the life of its probe timer. The fixture supplies a
 * probe whose outcome follows a flag, so a test can hold the monitor unreachable and then let it
 * recover. One test uses a client request to a local fake backend as the probe instead. The last
 * test stands apart and measures the status icons pixel by pixel.
 */
#include "core/services/APIHealthManager.h"
#include "CapturedLog.h"
#include "FakeBackend.h"
#include "QtPrinters.h"
#include "core/NotificationCenter.h"
#include "core/NotificationNames.h"
#include "core/services/APIClient.h"
#include "core/services/NetworkSession.h"
#include "core/services/TransportError.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

class APIHealthManagerTest : public ::testing::Test {
protected:
    APIHealthManagerTest()
    {
        notifications.observe(
            NotificationNames::apiConnectionStatusDidChange, &context, [this](const QVariantMap& userInfo) {
                posted << toString(userInfo.value(QStringLiteral("status")).value<APIConnectionStatus>());
            });
        monitor.addOnHealthyCallback([this] { ++recoveries; });
    }

    // The exception does not leave the call itself: as this is a coroutine, it is kept in the
    // returned task and comes out where the task is awaited. Failed and successful probes both
    // count.
    QCoro::Task<> probe()
    {
        ++probes;
        if (probeFails) {
            throw TransportError(QNetworkReply::ConnectionRefusedError, QStringLiteral("Connection refused"));
        }
        co_return;
    }

    CapturedLog log;
    NotificationCenter notifications;
    QObject context;
    QStringList posted;
    int recoveries = 0;
    int probes = 0;
    bool probeFails = true;
    // Declared last because it takes the log and notifications above it and its probe uses the
    // counters: they exist before it and outlive it on teardown.
    APIHealthManager monitor{log.logger(), notifications, [this] { return probe(); }, 20ms};
};

TEST_F(APIHealthManagerTest, MarksChangeTheStatusOnlyWhenItDiffers)
{
    struct Case {
        QString marks;
        QStringList posted;
        int recoveries;
        bool probing; // once the deferred reactions have run
    };
    const Case cases[] = {
        {"", {}, 0, false},
        {"healthy", {}, 0, false},
        {"unhealthy,unhealthy", {"unhealthy"}, 0, true},
        // Changed back before the reaction ran: no probe is left running.
        {"unhealthy,healthy", {"unhealthy", "healthy"}, 1, false},
        {"unhealthy,healthy,unhealthy,healthy", {"unhealthy", "healthy", "unhealthy", "healthy"}, 2, false},
        {"unhealthy,healthy,healthy,unhealthy", {"unhealthy", "healthy", "unhealthy"}, 1, true},
    };
    for (const Case& c : cases) {
        // With an hour between probes the timer cannot tick during a case, so only the marks move
        // the status. The fixture's own monitor is never marked here, so posted holds entries of
        // fresh alone.
        APIHealthManager fresh(
            log.logger(), notifications, [this] { return probe(); }, 1h);
        fresh.addOnHealthyCallback([this] { ++recoveries; });
        posted.clear();
        recoveries = 0;
        // Everything but healthy falls to markUnhealthy, so blank parts have to be skipped. In
        // unhealthy,healthy,healthy,unhealthy the second healthy changes nothing, which gives
        // three posts and one recovery.
        for (const QString& mark : c.marks.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            mark == QStringLiteral("healthy") ? fresh.markHealthy() : fresh.markUnhealthy();
        }
        // Posted synchronously, before the event loop turns.
        EXPECT_EQ(posted, c.posted) << c.marks.toStdString();
        EXPECT_EQ(recoveries, c.recoveries) << c.marks.toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(fresh.healthCheckTimer() != nullptr, c.probing) << c.marks.toStdString();
        EXPECT_EQ(fresh.status(), c.posted.isEmpty() || c.posted.last() == QStringLiteral("healthy")
                                      ? APIConnectionStatus::healthy
                                      : APIConnectionStatus::unhealthy);
    }
}

TEST_F(APIHealthManagerTest, ProbesOnlyWhileUnreachableAndRunsTheCallbacksOnEachRecovery)
{
    EXPECT_EQ(monitor.healthCheckTimer(), nullptr);
    for (int recovery = 1; recovery <= 2; ++recovery) {
        probeFails = true;
        monitor.markUnhealthy();
        // Three probes show that failures keep the timer going. qWaitFor runs the event loop
        // meanwhile, which the timer needs in order to fire.
        ASSERT_TRUE(QTest::qWaitFor([&] { return probes >= 3; }, 5000));
        EXPECT_EQ(monitor.status(), APIConnectionStatus::unhealthy);
        ASSERT_NE(monitor.healthCheckTimer(), nullptr);
        EXPECT_EQ(monitor.healthCheckTimer()->interval(), 20);

        probeFails = false;
        ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.healthCheckTimer() == nullptr; }, 5000));
        EXPECT_EQ(monitor.status(), APIConnectionStatus::healthy);
        EXPECT_EQ(recoveries, recovery);
        const int probesWhenRecovered = probes;
        // 100ms spans five 20ms intervals, so a timer that survived the recovery would raise the
        // count.
        QTest::qWait(100);
        EXPECT_EQ(probes, probesWhenRecovered);
        // Without the reset, the second round would meet probes >= 3 with the first round's count
        // and prove nothing.
        probes = 0;
    }
    // Four posts for two rounds: the repeated probe failures in between post nothing.
    EXPECT_EQ(posted, QStringList({"unhealthy", "healthy", "unhealthy", "healthy"}));
    EXPECT_FALSE(log.linesContaining(QStringLiteral("[ERROR]"))
                     .filter(QStringLiteral("❌ Health check failed: Connection refused"))
                     .isEmpty());
    EXPECT_FALSE(
        log.linesContaining(QStringLiteral("⏰ Starting health check timer with 0.02 second interval")).isEmpty());
}

TEST_F(APIHealthManagerTest, TheDeviceCheckIsTheProbe)
{
    FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    const auto network = NetworkSession::make();
    // Wired as in the application: the client marks the monitor whose probe is the client's device check.
    APIClient* client = nullptr;
    // The monitor and the client need each other, so the lambda captures the pointer by reference
    // and reads it only when a probe runs. It must be set before markUnhealthy below, or a probe
    // would go through a null pointer.
    APIHealthManager health(
        log.logger(), notifications,
        [&client]() -> QCoro::Task<> { co_await client->checkDevice(QStringLiteral("ID")); }, 20ms);
    APIClient api(log.logger(), backend.apiURL(), health, *network);
    client = &api;

    backend.on("POST", "/api/v1/auth/check-device", FakeBackend::Response::json(500, "{}"));
    health.markUnhealthy();
    // Probes follow one another quickly: the backend can see the next one before this process
    // has logged the first one's failure, so wait for the line itself.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !log.linesContaining(QStringLiteral("❌ Health check failed: serverError(\"Server returned 500\")"))
                        .isEmpty();
        },
        5000));
    EXPECT_EQ(health.status(), APIConnectionStatus::unhealthy);

    // Any status text counts as an answer.
    backend.on("POST", "/api/v1/auth/check-device", FakeBackend::Response::json(200, R"({"status":"whatever"})"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return health.healthCheckTimer() == nullptr; }, 5000));
    EXPECT_EQ(health.status(), APIConnectionStatus::healthy);
}

TEST(StatusBarIcon, DimmedWhenUnreachable)
{
    const QImage healthy = statusBarIcon(APIConnectionStatus::healthy);
    const QImage unhealthy = statusBarIcon(APIConnectionStatus::unhealthy);
    EXPECT_EQ(healthy.deviceIndependentSize().toSize(), QSize(16, 16));
    EXPECT_EQ(unhealthy.deviceIndependentSize().toSize(), QSize(18, 14));
    EXPECT_EQ(unhealthy.text(QStringLiteral("Description")), QStringLiteral("Quorbelle Status"));

    const auto strongestAlpha = [](const QImage& image) {
        int strongest = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
            }
        }
        return strongest;
    };
    EXPECT_EQ(strongestAlpha(healthy), 255);
    // Half of 255 is 127.5; the tolerance accepts 126 to 130.
    EXPECT_NEAR(strongestAlpha(unhealthy), 128, 2);
}
