#include "../ShellTestBed.h"

#include "TestTray.h"

#include "core/services/APIConnectionStatus.h"
#include "platform/WindowSystem.h"
#include "shell/MissingTrayNotice.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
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

// What the X screen shows in `area`, given in the screen's pixels (twice Qt's at scale 2).
QImage onScreen(const QRect& area)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRectF logical(QPointF(area.topLeft()) / screen->devicePixelRatio(),
                         QSizeF(area.size()) / screen->devicePixelRatio());
    const QRect grabbed = logical.toAlignedRect();
    return screen->grabWindow(0, grabbed.x(), grabbed.y(), grabbed.width(), grabbed.height()).toImage();
}

qreal luminance(const QColor& colour)
{
    return 0.2126 * colour.redF() + 0.7152 * colour.greenF() + 0.0722 * colour.blueF();
}

// The share of the pixels that stand out from the panel's colour.
qreal standingOut(const QImage& shown, const QColor& panel)
{
    int distinct = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            distinct += std::abs(luminance(shown.pixelColor(x, y)) - luminance(panel)) > 0.2 ? 1 : 0;
        }
    }
    return qreal(distinct) / (shown.width() * shown.height());
}

// The display's window system: the shell asks the real desktop whether it shows a tray.
WindowSystem& desktopWindows()
{
    return WindowSystem::shared();
}

// Launches a signed-up shell whose device check never answers, so the launch task builds no menu
// and nothing redraws the icon behind the test's back; nor does a time-out mark the backend
// unreachable (which rebuilds it) while the slow tray docks the icon. `shell` needs a long
// request time-out.
std::unique_ptr<AppDelegate> launchWithSilentBackend(ShellTestBed& shell)
{
    FakeBackend::Response silence;
    silence.noAnswer = true;
    shell.bed.backend.on("POST", "/api/v1/auth/check-device", silence);
    shell.desktopWindows = &desktopWindows();
    auto delegate = shell.makeDelegate();
    delegate->applicationDidFinishLaunching();
    return delegate;
}

// The icons of this process docked in the tray, once there is one.
QList<QRect> dockedIcons()
{
    QList<QRect> icons;
    if (!QTest::qWaitFor([&] { return !(icons = TestTray::dockedIcons(windowClass())).isEmpty(); }, 5000)) {
        return {};
    }
    return icons;
}

qsizetype missingTrayNotices(const ShellTestBed& shell)
{
    qsizetype notices = 0;
    for (const UserNotifications::Request& request : shell.userNotifications.addedRequests) {
        notices += request.title == MissingTrayNotice::title ? 1 : 0;
    }
    return notices;
}

} // namespace

TEST(TrayDesktopTest, TheIconDocksAndItsMenuOpensOnlyOnceBuilt)
{
    TestTray::Host tray;
    ASSERT_TRUE(tray.isRunning());
    ShellTestBed shell(/*signedUp=*/true, std::chrono::minutes(2));
    auto delegate = launchWithSilentBackend(shell);
    const QList<QRect> icons = dockedIcons();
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

TEST(TrayDesktopTest, EveryStateOfTheIconReadsOnALightAndADarkPanel)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QImage healthy = statusBarIcon(APIConnectionStatus::healthy);
    const std::pair<const char*, StatusIcon> states[] = {
        {"healthy", StatusIcon::decide(true, healthy, 0)},
        {"unreachable", StatusIcon::decide(true, statusBarIcon(APIConnectionStatus::unhealthy), 0)},
        {"count", StatusIcon::decide(true, healthy, 12)},
        {"recording", {StatusIcon::recordingSymbol(), QString()}},
        {"permission", StatusIcon::decide(false, healthy, 0)},
    };
    for (const auto& [panelName, panel] :
         {std::pair{"light", TestTray::Host::Panel::themed}, std::pair{"dark", TestTray::Host::Panel::dark}}) {
        SCOPED_TRACE(panelName);
        TestTray::Host tray(panel);
        ASSERT_TRUE(tray.isRunning());
        ShellTestBed shell(/*signedUp=*/true, std::chrono::minutes(2));
        auto delegate = launchWithSilentBackend(shell);
        ASSERT_FALSE(dockedIcons().isEmpty());

        for (const auto& [stateName, state] : states) {
            SCOPED_TRACE(stateName);
            delegate->statusItem()->show(state);
            keepRunning(300ms);
            // A panel that sizes itself to its icons may still move the icon after it docked: its
            // place is read with each look. The mark is round: the icon's corner shows the panel.
            QRect icon;
            qreal standing = 0;
            QTest::qWaitFor(
                [&] {
                    icon = TestTray::dockedIcons(windowClass()).value(0);
                    if (icon.isEmpty()) {
                        return false;
                    }
                    const QImage shown = onScreen(icon);
                    standing = standingOut(shown, shown.pixelColor(0, 0));
                    return standing > 0.15;
                },
                3000);
            EXPECT_GT(standing, 0.15);
            onScreen(icon.adjusted(-24, -8, 8, 8))
                .scaled(icon.adjusted(-24, -8, 8, 8).size() * 8)
                .save(folder + QStringLiteral("/tray-%1-%2.png").arg(panelName, stateName));
        }
    }
}

TEST(TrayDesktopTest, ATrayThatGoesAwayIsToldOfAndOneThatComesBackIsUsed)
{
    auto tray = std::make_unique<TestTray::Host>();
    ASSERT_TRUE(tray->isRunning());
    ShellTestBed shell(/*signedUp=*/true, std::chrono::minutes(2));
    auto delegate = launchWithSilentBackend(shell);
    ASSERT_FALSE(dockedIcons().isEmpty());
    EXPECT_TRUE(delegate->statusItem()->isInTray());
    EXPECT_EQ(missingTrayNotices(shell), 0);

    // The panel quits; the icon's next drawing (at the latest the 30 s refresh) notices it.
    const auto refreshedUntil = [&](const std::function<bool()>& holds) {
        return QTest::qWaitFor(
            [&] {
                delegate->refreshStatusBarIcon();
                return holds();
            },
            5000);
    };
    tray->stop();
    EXPECT_TRUE(refreshedUntil([&] { return !delegate->statusItem()->isInTray(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return missingTrayNotices(shell) == 1; }, 5000));

    // It comes back: the icon docks again and the About tab's line goes.
    tray = std::make_unique<TestTray::Host>();
    EXPECT_TRUE(refreshedUntil([&] { return delegate->statusItem()->isInTray(); }));
    EXPECT_FALSE(dockedIcons().isEmpty());
    EXPECT_EQ(missingTrayNotices(shell), 1);

    // And goes away again, more than once: each time the icon is no longer taken for docked, and
    // the user, told once per run, is not told again.
    for (int loss = 2; loss <= 4; ++loss) {
        SCOPED_TRACE(loss);
        tray->stop();
        EXPECT_TRUE(refreshedUntil([&] { return !delegate->statusItem()->isInTray(); }));
        tray = std::make_unique<TestTray::Host>();
        EXPECT_TRUE(refreshedUntil([&] { return delegate->statusItem()->isInTray(); }));
        EXPECT_FALSE(dockedIcons().isEmpty());
    }
    EXPECT_EQ(missingTrayNotices(shell), 1);
}
