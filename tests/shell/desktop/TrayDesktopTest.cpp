#include "../ShellTestBed.h"

#include "TestTray.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

QString windowClass()
{
    return QCoreApplication::applicationName().toLower();
}

// Runs the event loop for a while, for checks that something does not happen.
void keepRunning(std::chrono::milliseconds period)
{
    QTest::qWait(int(period.count()));
}

} // namespace

TEST(TrayDesktopTest, TheIconDocksAndItsMenuOpensOnlyOnceBuilt)
{
    TestTray::Host tray;
    ASSERT_TRUE(tray.isRunning());
    // The device check never answers, so the launch task builds no menu; nor does a time-out mark
    // the backend unreachable (which rebuilds it) while the slow tray docks the icon.
    ShellTestBed shell(/*signedUp=*/true, std::chrono::minutes(2));
    FakeBackend::Response silence;
    silence.noAnswer = true;
    shell.bed.backend.on("POST", "/api/v1/auth/check-device", silence);
    auto delegate = shell.makeDelegate();
    delegate->applicationDidFinishLaunching();

    QList<QRect> icons;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(icons = TestTray::dockedIcons(windowClass())).isEmpty(); }, 5000));
    ASSERT_EQ(icons.size(), 1);

    // A click before the first rebuild opens nothing.
    ASSERT_TRUE(TestTray::click(icons.first().center()));
    keepRunning(300ms);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Afterwards a left click opens the real menu, and its rows work.
    delegate->rebuildMenu();
    ASSERT_TRUE(TestTray::click(icons.first().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() != nullptr; }, 5000));
    QMenu* menu = delegate->statusItem()->menu();
    EXPECT_EQ(QApplication::activePopupWidget(), menu);
    if (!qEnvironmentVariableIsEmpty("QUORBELLE_TEST_SCREENSHOT")) {
        menu->grab().save(qEnvironmentVariable("QUORBELLE_TEST_SCREENSHOT"));
    }
    QAction* slack = ShellTestBed::row(menu, QStringLiteral("Join our Slack"));
    ASSERT_NE(slack, nullptr);
    ASSERT_TRUE(TestTray::click(menu->mapToGlobal(menu->actionGeometry(slack).center())));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shell.workspace.openedUrls.isEmpty(); }, 5000));
    EXPECT_EQ(shell.workspace.openedUrls.value(0), shell.settings.communityInviteURL());
}
