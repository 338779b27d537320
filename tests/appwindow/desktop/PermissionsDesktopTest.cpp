/*
 * Tests the permissions tab in a real window: granted and missing cards, the continue button,
 * keyboard use and the polling that notices changes. Most tests flip flags on the fake probe and
 * wait until the page's next poll shows them. The last one swaps in the real X11 probe and turns
 * the desktop's accessibility bus off and on. Anything that shapes the window, such as timing,
 * services or the factory, must be set before showPermissions(), which makes it.
 */
#include "AccessibilityBus.h"
#include "MainWindowBed.h"

#include "appwindow/PermissionItemView.h"
#include "appwindow/PermissionsContentView.h"
#include "platform/x11/X11Accessibility.h"
#include "platform/x11/X11PermissionProbe.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace std::chrono_literals;

class PermissionsDesktopTest : public MainWindowBed {
protected:
    void SetUp() override
    {
        storeSignUp();
        MainWindowBed::SetUp();
    }

    // Returns null when another page is showing, so callers assert on it before use.
    PermissionsContentView* showPermissions()
    {
        UnifiedAppWindow::show(AppTab::permissions);
        waitUntilShown();
        return qobject_cast<PermissionsContentView*>(view().page());
    }
};

TEST_F(PermissionsDesktopTest, BothGrantedShowGreenCardsAndContinueLeadsToOnboarding)
{
    PermissionsContentView* page = showPermissions();
    ASSERT_NE(page, nullptr);
    for (Permission permission : Permissions::all) {
        EXPECT_TRUE(page->card(permission)->isGranted());
        EXPECT_FALSE(page->card(permission)->enableLabel()->isVisible());
    }
    ASSERT_TRUE(page->continueGroup()->isVisible());

    // A granted card still asks again.
    page->card(Permission::screenRecording)->click();
    // The click must pass the request on even though the permission is already there.
    EXPECT_EQ(fakes.probe.screenRecordingRequests, 1);

    auto* next = page->continueGroup()->findChild<QPushButton*>();
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(window().tabState().selectedTab(), AppTab::onboarding);
    // Neither the card for the other permission nor the continue button may ask for accessibility
    // on the way.
    EXPECT_EQ(fakes.probe.accessibilityRequests, 0);
}

TEST_F(PermissionsDesktopTest, EveryButtonIsPressedByReturnAndSpace)
{
    PermissionsContentView* page = showPermissions();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    auto* next = page->continueGroup()->findChild<QPushButton*>();
    ASSERT_NE(next, nullptr);
    // The continue button has to come last: pressing it changes the tab, and the cards would no
    // longer be there to press.
    const struct {
        QAbstractButton* button;
        Qt::Key key;
        std::function<bool()> pressed;
    } cases[] = {
        {page->card(Permission::accessibility), Qt::Key_Return, [&] { return fakes.probe.accessibilityRequests == 1; }},
        {page->card(Permission::screenRecording), Qt::Key_Space,
         [&] { return fakes.probe.screenRecordingRequests == 1; }},
        {next, Qt::Key_Return, [&] { return window().tabState().selectedTab() == AppTab::onboarding; }},
    };
    for (const auto& c : cases) {
        // Focus is given anew for each case, so the key goes to the button under test and not to
        // the one pressed before.
        c.button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(c.button, c.key);
        EXPECT_TRUE(c.pressed()) << c.button->accessibleName().toStdString() << " " << c.button->text().toStdString();
    }
}

TEST_F(PermissionsDesktopTest, ARevokedPermissionShowsWithinASecondAndHidesContinue)
{
    // Undoes the step pause set in SetUp. This still takes effect because the window has not been
    // made yet.
    timing.authFlow = {};
    adjustServices = [](AppWindowServices& services) { services.permissionPoll = 1s; };
    PermissionsContentView* page = showPermissions();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->continueGroup()->isVisible());

    // Only the flag changes and nothing tells the page, so the card can learn of it only by
    // polling.
    fakes.probe.screenRecording = false;
    const auto revoked = std::chrono::steady_clock::now();
    PermissionItemView* card = page->card(Permission::screenRecording);
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return card->enableLabel()->isVisible(); }, 3s));
    // If the flag falls just after a poll, the next one sees it up to 1000 ms later; the other 200
    // ms leave room for the event loop.
    EXPECT_LE(std::chrono::steady_clock::now() - revoked, 1200ms);
    EXPECT_FALSE(page->continueGroup()->isVisible());
    EXPECT_TRUE(card->reasonLabel()->isVisible());
    EXPECT_EQ(card->reasonLabel()->text(), QStringLiteral("screen reading is off"));
    EXPECT_TRUE(page->card(Permission::accessibility)->isGranted());
    checkScreenshot(QStringLiteral("tab-permissions-missing"));

    fakes.probe.screenRecording = true;
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return card->isGranted(); }, 3s));
    EXPECT_TRUE(page->continueGroup()->isVisible());
}

TEST_F(PermissionsDesktopTest, LeavingTheTabStopsItsPoll)
{
    PermissionsContentView* page = showPermissions();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isPolling());
    // The page outlives the tab change for a moment. That is why isPolling() can still be asked
    // right after it, and why the short wait is needed before the pointer turns null.
    QPointer<PermissionsContentView> left(page);
    window().tabState().setSelectedTab(AppTab::about);
    EXPECT_FALSE(page->isPolling());
    QTest::qWait(10);
    EXPECT_TRUE(left.isNull());

    // Counts what the probe was asked. With the 100 ms interval from PageServices, a poll left
    // running would ask about three times during the wait.
    const int questionsBefore = fakes.probe.questions;
    QTest::qWait(300);
    EXPECT_EQ(fakes.probe.questions, questionsBefore) << "nothing polls while the page is gone";

    window().tabState().setSelectedTab(AppTab::permissions);
    // The page is a new one, and it must start polling by itself.
    auto* again = qobject_cast<PermissionsContentView*>(view().page());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return again->isPolling(); }));
}

TEST_F(PermissionsDesktopTest, ClickingAccessibilityWithTheBusOffSwitchesItOn)
{
    X11Accessibility accessibility;
    X11PermissionProbe probe(X11Connection::shared(), accessibility, QUrl(QStringLiteral("https://example.com/help")));
    // The services hold the probe by reference: made around the real one.
    UnifiedAppWindow::setFactory([&] {
        // Replaces the factory from SetUp for this test, so adjustServices is not applied here. It
        // has to be in place before the window is first shown.
        AppWindowServices services{fakes.log.logger(),
                                   fakes.workspace,
                                   probe,
                                   fakes.notifications,
                                   PageServices::testLinks(),
                                   QStringLiteral("1.16.1"),
                                   {},
                                   {},
                                   {},
                                   {},
                                   100ms,
                                   {}};
        return std::make_unique<UnifiedAppWindow>(*auth, *permissions, bed.defaults, WindowSystem::shared(),
                                                  fakes.log.logger(), services, timing);
    });
    // Turned off before the page appears, so that the card starts out as missing.
    setAccessibilityBusEnabled(false);
    // Switched back on whatever happens here: the other tests need it.
    const std::unique_ptr<void, void (*)(void*)> restore(this, [](void*) { setAccessibilityBusEnabled(true); });
    PermissionsContentView* page = showPermissions();
    ASSERT_NE(page, nullptr);
    PermissionItemView* card = page->card(Permission::accessibility);
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !card->isGranted(); }));
    EXPECT_TRUE(card->reasonLabel()->text().contains(QStringLiteral("AT-SPI")));
    EXPECT_FALSE(page->continueGroup()->isVisible());

    // The click must really switch the bus on; the card turns granted only after the page has
    // asked the real probe again, so this is polled.
    card->click();
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return card->isGranted(); }, 3s));
    EXPECT_TRUE(page->continueGroup()->isVisible());
}
