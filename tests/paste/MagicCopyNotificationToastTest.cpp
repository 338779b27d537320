/*
 * Shows real notification panels, drives them by direct calls and synthetic pointer events, then
 * reads the outcome from shared recorders: event names, callbacks, toasts, stored settings and log
 * lines. Panels built in one test write to the same recorders, so counts add up across them unless
 * the test clears a list. The snooze count belongs to the class and outlasts a panel, so the
 * snooze test depends on nothing in the same process having snoozed before it.
 */
#include "paste/MagicCopyNotificationToast.h"

#include "BackendTestBed.h"
#include "CapturedLog.h"
#include "TestEnvironment.h"
#include "fakes/RecordingToastPresenter.h"

#include "core/ResourceManager.h"
#include "core/UserDefaults.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

class MagicCopyNotificationToastTest : public ::testing::Test {
protected:
    // The callbacks capture the fixture, so a panel must not outlive it. The tests keep each panel
    // in a local unique_ptr, which is destroyed before the fixture is.
    std::unique_ptr<MagicCopyNotificationToast>
    shownPanel(std::chrono::milliseconds hideDelay = MagicCopyNotificationToast::autoHideDelay)
    {
        auto panel = std::make_unique<MagicCopyNotificationToast>(
            QStringList{QStringLiteral("Copy this window?")},
            MagicCopyNotificationToast::Services{log.logger(), [this](const QString& event) { events << event; },
                                                 toasts, defaults, resources},
            hideDelay);
        panel->onReject = [this] { callbacks << QStringLiteral("reject"); };
        panel->onSnooze = [this] { callbacks << QStringLiteral("snooze"); };
        panel->show();
        // The platform's own pointer events for the new window come first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        QTest::qWait(20);
        return panel;
    }
    // sendEvent delivers before it returns, so the timer can be checked on the next line. It does
    // not take ownership either, so the event can live on the stack.
    static void pointerEnters(QWidget& panel)
    {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&panel, &enter);
    }
    static void pointerLeaves(QWidget& panel)
    {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&panel, &leave);
    }

    // Members are built in this order: resources is given log.logger(), so log has to be declared
    // before it.
    CapturedLog log;
    QStringList events;
    QStringList callbacks;
    RecordingToastPresenter toasts;
    UserDefaults defaults{TestEnvironment::home() + QStringLiteral("/Quorbelle.conf")};
    ResourceManager resources{QStringLiteral(QUORBELLE_TEST_RESOURCE_DIR), log.logger()};
};

TEST_F(MagicCopyNotificationToastTest, TheThirdSnoozeOfARunDisablesTheNotificationsAndEveryLaterOneAgain)
{
    ASSERT_EQ(MagicCopyNotificationToast::snoozeCount(), 0);
    const RecordingToastPresenter::Toast disabled{QStringLiteral("Notifications permanently disabled"), ToastKind::info,
                                                  5};
    // The rows are successive snoozes, not separate cases. Events are per round because the list
    // is cleared each time, while toasts is a running total: rounds 3 and 4 add one each, giving 1
    // and then 2.
    const struct {
        QStringList events;
        qsizetype toasts;
        bool flagStored;
    } snoozes[] = {
        {{"notification_snoozed"}, 0, false},
        {{"notification_snoozed"}, 0, false},
        {{"notification_snoozed", "notification_permanently_disabled"}, 1, true},
        {{"notification_snoozed", "notification_permanently_disabled"}, 2, true},
    };
    int count = 0;
    for (const auto& snooze : snoozes) {
        ++count;
        events.clear();
        auto panel = shownPanel();
        panel->handleSnooze();
        EXPECT_EQ(MagicCopyNotificationToast::snoozeCount(), count);
        EXPECT_EQ(events, snooze.events) << "snooze " << count;
        EXPECT_EQ(toasts.toasts().size(), snooze.toasts) << "snooze " << count;
        EXPECT_EQ(defaults.boolValue(MagicCopyNotificationToast::permanentlyDisabledKey, false), snooze.flagStored);
        EXPECT_FALSE(panel->isVisible());
    }
    EXPECT_EQ(toasts.toasts().last(), disabled);
    EXPECT_EQ(callbacks, QStringList(4, QStringLiteral("snooze")));
    EXPECT_EQ(log.linesContaining(QStringLiteral("Magic copy notification snoozed")).size(), 4);
    EXPECT_EQ(log.linesContaining(QStringLiteral("Maximum snooze count reached (3). Disabling notifications.")).size(),
              2);
}

TEST_F(MagicCopyNotificationToastTest, RejectingSendsItsEventAndCloses)
{
    auto panel = shownPanel();
    panel->handleReject();
    EXPECT_EQ(events, QStringList{QStringLiteral("notification_rejected")});
    EXPECT_EQ(callbacks, QStringList{QStringLiteral("reject")});
    EXPECT_FALSE(panel->isVisible());
    // Stricter than reading the flag with a default of false, since a stored false would fail here
    // too.
    EXPECT_FALSE(defaults.contains(MagicCopyNotificationToast::permanentlyDisabledKey));
    EXPECT_EQ(log.linesContaining(QStringLiteral("Magic copy notification rejected")).size(), 1);
}

TEST_F(MagicCopyNotificationToastTest, ThePointerGoingInAndOutLeavesOneHidePendingFromTheLastExit)
{
    auto panel = shownPanel();
    EXPECT_EQ(panel->autoHideTimer().interval(), 13000);
    for (int round = 0; round < 3; ++round) {
        pointerEnters(*panel);
        EXPECT_FALSE(panel->autoHideTimer().isActive());
        pointerLeaves(*panel);
    }
    EXPECT_TRUE(panel->autoHideTimer().isActive());
    EXPECT_GT(panel->autoHideTimer().remainingTime(), 12000);
    // While the pointer is over it the panel stays.
    pointerEnters(*panel);
    // The pointer is left inside, so this panel's timer stays stopped and it cannot add an
    // auto-hide line to the count taken for the second panel.
    EXPECT_FALSE(panel->autoHideTimer().isActive());

    auto quick = shownPanel(50ms);
    for (int round = 0; round < 3; ++round) {
        pointerEnters(*quick);
        pointerLeaves(*quick);
    }
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !quick->isVisible(); }));
    // The condition is never true, so this just runs the event loop for 150 ms, three times the
    // hide delay. A hide left over from an earlier exit would fire in that time and raise the log
    // count above 1.
    BackendTestBed::waitUntil([] { return false; }, 150ms);
    EXPECT_EQ(log.linesContaining(QStringLiteral("Magic copy notification auto-hidden")).size(), 1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(events.isEmpty());
}
