#include "AppTestBed.h"
#include "FakeNotificationServer.h"
#include "QtPrinters.h"
#include "core/UserDefaults.h"

#include <QDateTime>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

TEST(FeatureTipsEndToEnd, TheFirstCheckSendsTheMagicCopyTipAndLearnMoreOpensTheUserNotes)
{
    FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    AppTestBed::answerLaunch(backend);
    FakeNotificationServer server;
    AppLauncher app(backend);
    app.seedSignedUpDevice();
    UserDefaults defaults(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                          QStringLiteral("/Quorbelle/Quorbelle.conf"));
    defaults.setDouble(QStringLiteral("usage_installation_time"),
                       QDateTime::currentMSecsSinceEpoch() / 1000.0 - 4 * 3600);
    // The application reads it as it starts.
    defaults.flush();
    const QString userNotes = QStringLiteral("https://docs.example.com/user-notes");

    app.start({{QStringLiteral("QUORBELLE_USER_NOTES_URL"), userNotes}});

    // The first check comes 30 s after start.
    // The test display has no tray host, and the app says so once: the tip is the other notice.
    const auto firstTip = [&]() -> std::optional<FakeNotificationServer::Notification> {
        for (const FakeNotificationServer::Notification& sent : server.notifications()) {
            if (sent.summary != QStringLiteral("Quorbelle has no tray icon")) {
                return sent;
            }
        }
        return std::nullopt;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstTip().has_value(); }, 45000));
    const FakeNotificationServer::Notification tip = *firstTip();
    EXPECT_EQ(tip.appName, QStringLiteral("Quorbelle"));
    EXPECT_EQ(tip.summary, QStringLiteral("💡 Quorbelle Tip"));
    EXPECT_EQ(tip.body,
              QStringLiteral("Did you know you can use Alt+C and Alt+V magically transform data across apps?"));
    EXPECT_TRUE(tip.actions.contains(QStringLiteral("LEARN_MORE_ACTION")));

    // The server's answer to Notify may still be on its way to the application, which takes only
    // answers for notifications it knows: the user clicks again until the page opens.
    const bool opened = QTest::qWaitFor(
        [&] {
            server.invokeAction(tip.id, QStringLiteral("LEARN_MORE_ACTION"));
            return QTest::qWaitFor([&] { return app.xdgOpen().arguments().contains(userNotes); }, 500);
        },
        15000);
    EXPECT_TRUE(opened) << app.xdgOpen().arguments().join(QLatin1Char(' ')).toStdString();
}
