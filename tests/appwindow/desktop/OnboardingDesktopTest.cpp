/*
 * Drives the onboarding tutorial in a real window by clicks, keys and drags, and checks both the
 * model behind it and the picture on screen. The fixture signs a user up, shows the onboarding tab
 * and offers helpers that walk to a step and open a demo overlay from its checklist row. Steps and
 * overlays change while a test runs, so the tests ask page() for its widgets again after each
 * change. Slides, video and deletion need the event loop, hence the many waits, while model
 * changes are checked right after the input.
 */
#include "MainWindowBed.h"

#include "appwindow/DemoOverlay.h"
#include "appwindow/HoverableChecklistItem.h"
#include "appwindow/OnboardingButton.h"
#include "appwindow/OnboardingContentView.h"
#include "appwindow/VideoPlayerView.h"
#include "core/ResourceManager.h"
#include "ui/FocusRing.h"

#include <QApplication>

#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVideoSink>
#include <QVideoWidget>

using namespace std::chrono_literals;

namespace {

// Presses at the overlay's middle, moves by each x in turn and releases at the last one.
void drag(DemoOverlay& overlay, const QList<int>& xs)
{
    // Both points are taken once, before the overlay moves. The positions are offsets from this
    // fixed global start, so the overlay following the pointer does not shift the later ones.
    const QPoint start = overlay.rect().center();
    const QPoint globalStart = overlay.mapToGlobal(start);
    const auto send = [&](QEvent::Type type, int dx, Qt::MouseButtons buttons) {
        const QPointF global = globalStart + QPoint(dx, 0);
        // The local position is worked out anew for each event: once the overlay has followed to x
        // = 100, a pointer 100 right of the start is over its middle again.
        QMouseEvent event(type, overlay.mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&overlay, &event);
    };
    send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    for (int dx : xs) {
        send(QEvent::MouseMove, dx, Qt::LeftButton);
    }
    // Uses the last offset, so the list must not be empty.
    send(QEvent::MouseButtonRelease, xs.last(), Qt::NoButton);
}

} // namespace

class OnboardingDesktopTest : public MainWindowBed {
protected:
    void SetUp() override
    {
        // Stored before MainWindowBed::SetUp, so that the AuthManager made there finds a completed
        // sign-up in the defaults.
        storeSignUp();
        // Must be set before the window is shown below, since the factory applies it while making
        // the window.
        adjustServices = [this](AppWindowServices& services) {
            services.resources = &resources;
            services.sendEvent = [this](const QString& event) { events << event; };
        };
        MainWindowBed::SetUp();
        UnifiedAppWindow::show(AppTab::onboarding);
        waitUntilShown();
    }

    OnboardingContentView& page()
    {
        // Looks the page up on each call, because changing tabs replaces it. It works only while
        // the onboarding tab is selected.
        auto* onboarding = qobject_cast<OnboardingContentView*>(view().page());
        EXPECT_NE(onboarding, nullptr);
        return *onboarding;
    }

    void walkTo(OnboardingAction step)
    {
        // Goes forward only, so the step must be the current one or a later one. Clicks from
        // beyond it would reach the summary, where the button finishes the tutorial and moves to
        // the resources tab.
        while (page().model().currentStep() != step) {
            page().primaryButton()->click();
        }
    }

    DemoOverlay& openDemo(int row, OnboardingDemo demo)
    {
        // Does nothing when the step is already shown, which lets a test open several demos in
        // turn. The row and the demo must belong together: 1 is personalize, 2 spellSetup and 3
        // spellCasting.
        walkTo(OnboardingAction::spell_setup);
        page().checklistItems().at(row)->click();
        DemoOverlay* overlay = page().overlay(demo);
        EXPECT_NE(overlay, nullptr);
        // Settled after its slide.
        EXPECT_TRUE(BackendTestBed::waitUntil([&] { return overlay->pos() == QPoint(0, 0); }, 2000ms));
        return *overlay;
    }

    // Declared here but used by the window's pages: TearDown drops the window before this member
    // goes.
    ResourceManager resources{QStringLiteral(QUORBELLE_TEST_RESOURCE_DIR), fakes.log.logger()};
    QStringList events;
};

TEST_F(OnboardingDesktopTest, EachStepAndOverlayOnScreen)
{
    const std::pair<OnboardingAction, QString> steps[] = {
        {OnboardingAction::menu_bar, QStringLiteral("onboarding-1-menu-bar")},
        {OnboardingAction::copy_paste, QStringLiteral("onboarding-2-copy-paste")},
        {OnboardingAction::spell_intro, QStringLiteral("onboarding-3-spell-intro")},
        {OnboardingAction::spell_setup, QStringLiteral("onboarding-4-spell-setup")},
        {OnboardingAction::summary, QStringLiteral("onboarding-5-summary")},
    };
    for (const auto& [step, name] : steps) {
        walkTo(step);
        // Steps without a clip go straight to the screenshot.
        if (VideoPlayerView* video = page().video()) {
            // Waits for at least three frames to arrive, since a player that merely exists may not
            // have drawn yet.
            QSignalSpy frames(video->playerLayer()->videoSink(), &QVideoSink::videoFrameChanged);
            ASSERT_TRUE(BackendTestBed::waitUntil([&] { return frames.size() > 2; }, 3000ms)) << name.toStdString();
            // The picture on screen is the clip's, not black.
            const QRect area(video->mapToGlobal(QPoint(0, 0)), video->size());
            const QImage shown = screenImage(area);
            // Samples every eighth pixel both ways and counts those with a grey value under 16. A
            // video of 400 by 240 gives 50 * 30 = 1500 samples, so the check fails from 750 dark
            // ones on. Dark parts of a clip are thus allowed, as long as they are less than half.
            int dark = 0;
            for (int y = 0; y < shown.height(); y += 8) {
                for (int x = 0; x < shown.width(); x += 8) {
                    dark += qGray(shown.pixel(x, y)) < 16;
                }
            }
            EXPECT_LT(dark, (shown.width() / 8) * (shown.height() / 8) / 2) << name.toStdString() << " video is black";
        }
        checkScreenshot(name);
    }
    // Returns from the summary to the spell setup, since openDemo can only walk forward.
    page().goBack();
    const std::tuple<int, OnboardingDemo, QString> demos[] = {
        {1, OnboardingDemo::personalize, QStringLiteral("onboarding-overlay-personalize")},
        {2, OnboardingDemo::spellSetup, QStringLiteral("onboarding-overlay-spell-setup")},
        {3, OnboardingDemo::spellCasting, QStringLiteral("onboarding-overlay-spell-casting")},
    };
    for (const auto& [row, demo, name] : demos) {
        DemoOverlay& overlay = openDemo(row, demo);
        checkScreenshot(name);

        overlay.backButton()->click();
        // The overlay slides out before it goes; the next demo is opened only once this one is
        // gone.
        ASSERT_TRUE(BackendTestBed::waitUntil([&] { return page().overlay(demo) == nullptr; }, 2000ms));
    }
    checkScreenshot(QStringLiteral("onboarding-4-spell-setup-done"));
}

TEST_F(OnboardingDesktopTest, ClosingTheWindowEndsTheStepsClipAndShowingItAgainStartsTheTutorialAnew)
{
    walkTo(OnboardingAction::copy_paste);
    ASSERT_NE(page().video(), nullptr);
    // A QPointer turns null when the player is deleted, which is how the test sees below that
    // closing the window released it and did not just pause it.
    const QPointer<QMediaPlayer> player = page().video()->player();
    ASSERT_TRUE(BackendTestBed::waitUntil(
        [&] { return player && player->playbackState() == QMediaPlayer::PlayingState; }, 3000ms));

    // A closed window plays nothing and keeps no media pipeline for its next showing.
    window().close();
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return player.isNull(); }, 3000ms)) << "the clip plays on unseen";

    UnifiedAppWindow::show(AppTab::onboarding);
    waitUntilShown();
    EXPECT_EQ(page().model().currentStep(), OnboardingAction::menu_bar);
    ASSERT_NE(page().video(), nullptr);
    // Taken from the page anew, as the first player is gone by now.
    const QPointer<QMediaPlayer> again = page().video()->player();
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return again && again->playbackState() == QMediaPlayer::PlayingState; },
                                          3000ms));
}

TEST_F(OnboardingDesktopTest, TabReachesEveryButtonWithARingAndReturnOrSpacePressesIt)
{
    // Key focus needs an active window; without it focusWidget() may be null and the Tab presses
    // prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    walkTo(OnboardingAction::copy_paste);
    // A new step shows once the event loop turns.
    QTest::qWait(100);
    auto* ring = window().findChild<FocusRing*>();
    ASSERT_NE(ring, nullptr) << "nothing shows the focus";
    // A whole Tab cycle reaches the three navigation buttons, each ringed.
    QList<QWidget*> reached;
    for (int press = 0; press < 30; ++press) {
        // Sends each Tab to the widget that has the focus now, or to the window while none has it,
        // so the presses travel along the chain as a user's would.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == page().backButton() || now == page().primaryButton() || now == page().skipButton()) {
            // Both the target and the visibility are polled, because the ring may follow the focus
            // a little later.
            EXPECT_TRUE(BackendTestBed::waitUntil([&] { return ring->isVisible() && ring->target() == now; }, 2000ms));
            reached << now;
        }
    }
    for (QWidget* button : {static_cast<QWidget*>(page().backButton()), static_cast<QWidget*>(page().primaryButton()),
                            static_cast<QWidget*>(page().skipButton())}) {
        EXPECT_TRUE(reached.contains(button)) << static_cast<QAbstractButton*>(button)->text().toStdString();
    }

    // Return and Space press it; the focus stays on the navigation of the next step.
    const struct {
        Qt::Key key;
        OnboardingAction after;
    } presses[] = {{Qt::Key_Return, OnboardingAction::spell_intro}, {Qt::Key_Space, OnboardingAction::spell_setup}};
    // The presses build on each other: Return leads from copy_paste to spell_intro, and Space from
    // there to spell_setup.
    for (const auto& press : presses) {
        QTest::qWait(100);
        page().primaryButton()->setFocus();
        QTest::keyClick(page().primaryButton(), press.key);
        EXPECT_EQ(page().model().currentStep(), press.after);
        // Asks for the button in each round, since the new step may bring a new one, and that one
        // must have the focus.
        EXPECT_TRUE(BackendTestBed::waitUntil([&] { return page().primaryButton()->hasFocus(); }, 2000ms));
    }

    // Skip Tutorial is a button like Back, not a dimmed one.
    page().goBack();
    EXPECT_EQ(page().skipButton()->currentLook().fill, page().backButton()->currentLook().fill);
    checkScreenshot(QStringLiteral("onboarding-keyboard-focus"));
}

TEST_F(OnboardingDesktopTest, TheDemoOverlayTakesTheKeyboardAndEscapeClosesIt)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    walkTo(OnboardingAction::spell_setup);
    QTest::qWait(100);
    HoverableChecklistItem* item = page().checklistItems().at(2);
    item->setFocus();
    // The key goes to the checklist entry itself, so the overlay is opened without the mouse and
    // has to take the focus over from that entry.
    QTest::keyClick(item, Qt::Key_Return);
    DemoOverlay* overlay = page().overlay(OnboardingDemo::spellSetup);
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isAncestorOf(QApplication::focusWidget()));
    // Tab stays on the overlay's own buttons.
    for (int press = 0; press < 4; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(overlay->isAncestorOf(QApplication::focusWidget()));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The visit counts as soon as Escape is pressed; the overlay itself is gone only after its
    // slide, hence the wait that follows.
    EXPECT_TRUE(page().model().hasVisitedSpellSetup());
    ASSERT_TRUE(
        BackendTestBed::waitUntil([&] { return page().overlay(OnboardingDemo::spellSetup) == nullptr; }, 2000ms));
    // Back on the entry that opened it.
    EXPECT_EQ(QApplication::focusWidget(), page().checklistItems().at(2));
}

// Each step fits the window's usual size: no scroll bar that has nothing to scroll.
TEST_F(OnboardingDesktopTest, NoStepShowsAScrollBarAtTheWindowsUsualSize)
{
    // Relies on the raw values running from 0 to the summary without a gap and in walking order,
    // as walkTo cannot go back.
    for (int index = 0; index <= OnboardingActions::rawValue(OnboardingAction::summary); ++index) {
        const OnboardingAction step = *OnboardingActions::fromRawValue(index);
        walkTo(step);
        // Widgets given to deleteLater stay children of the page until their deletion event is
        // handled. Sending those events now keeps a scroll area left from the previous step out of
        // the search below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(100);
        const QList<QScrollArea*> areas = page().findChildren<QScrollArea*>();
        ASSERT_FALSE(areas.isEmpty());
        for (const QScrollArea* area : areas) {
            const QScrollBar* bar = area->verticalScrollBar();
            EXPECT_FALSE(bar->isVisible())
                << "step " << index << ": a bar over " << bar->maximum() << " pixels, at " << bar->value();
        }
    }
}

TEST_F(OnboardingDesktopTest, ClosingAnOverlayByBackOrDragMarksItsItemDone)
{
    DemoOverlay& personalize = openDemo(1, OnboardingDemo::personalize);
    EXPECT_FALSE(page().model().hasVisitedPersonalize()) << "opening alone does not count";
    personalize.backButton()->click();
    // Closing is what counts, and it counts at the click, before the overlay has slid away.
    EXPECT_TRUE(page().model().hasVisitedPersonalize());
    ASSERT_TRUE(
        BackendTestBed::waitUntil([&] { return page().overlay(OnboardingDemo::personalize) == nullptr; }, 2000ms));
    EXPECT_TRUE(page().checklistItems().at(1)->isCompleted());

    DemoOverlay& casting = openDemo(3, OnboardingDemo::spellCasting);
    // The most that is not past 30 % (exactly 30 % is checked against the pure rule).
    const int thirty = casting.width() * 3 / 10;

    // Left of the start never moves it; up to 30 % springs back.
    drag(casting, {-50});
    EXPECT_EQ(casting.pos().x(), 0);
    // Two moves, so that the release at the limit comes after the overlay has already followed the
    // pointer. Reaching 30 % exactly must not close it.
    drag(casting, {40, thirty});
    EXPECT_FALSE(page().model().hasVisitedSpellCasting());
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return casting.pos() == QPoint(0, 0); }, 2000ms));

    // Right 100, then back left: it keeps 100 until the end.
    const QPoint globalStart = casting.mapToGlobal(casting.rect().center());
    // Sent by hand instead of through drag(), because the offset has to be checked between the
    // moves while the button is still down.
    QMouseEvent press(QEvent::MouseButtonPress, casting.rect().center(), globalStart, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&casting, &press);
    // The second move puts the pointer 20 left of the start, yet both the offset and the position
    // must stay at 100: a pointer left of the start is ignored, not followed back.
    for (int dx : {100, -20}) {
        const QPointF global = globalStart + QPoint(dx, 0);
        QMouseEvent move(QEvent::MouseMove, casting.mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&casting, &move);
        EXPECT_EQ(casting.currentDragOffset(), 100);
        EXPECT_EQ(casting.pos().x(), 100);
    }
    const QPointF end = globalStart + QPoint(-20, 0);
    QMouseEvent release(QEvent::MouseButtonRelease, casting.mapFromGlobal(end), end, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&casting, &release);
    // The offset is cleared at once on release, while the position needs the spring-back animation
    // to return to 0.
    EXPECT_EQ(casting.currentDragOffset(), 0);
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return casting.pos() == QPoint(0, 0); }, 2000ms));
    EXPECT_FALSE(page().model().hasVisitedSpellCasting());

    // One point past 30 % closes it.
    drag(casting, {40, thirty + 1});
    EXPECT_TRUE(page().model().hasVisitedSpellCasting());
    ASSERT_TRUE(
        BackendTestBed::waitUntil([&] { return page().overlay(OnboardingDemo::spellCasting) == nullptr; }, 2000ms));
}

TEST_F(OnboardingDesktopTest, FinishingSendsTheEventCompletesAndShowsResources)
{
    walkTo(OnboardingAction::summary);
    // The last step can go back but has nothing left to skip; the first step, checked at the end,
    // has no way back.
    EXPECT_NE(page().backButton(), nullptr);
    EXPECT_EQ(page().skipButton(), nullptr);
    // Nothing may be sent or stored by merely reaching the summary. This also makes the comparison
    // after the click prove that the event went out exactly once.
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(bed.defaults.boolValue(QStringLiteral("hasCompletedOnboarding"), false));
    page().primaryButton()->click();
    EXPECT_EQ(events, QStringList({QStringLiteral("onboarding_completed")}));
    EXPECT_TRUE(bed.defaults.boolValue(QStringLiteral("hasCompletedOnboarding"), false));
    EXPECT_EQ(window().tabState().selectedTab(), AppTab::resources);

    // Coming back starts again at the first step.
    window().tabState().setSelectedTab(AppTab::onboarding);
    EXPECT_EQ(page().model().currentStep(), OnboardingAction::menu_bar);
    EXPECT_EQ(page().backButton(), nullptr);
}
