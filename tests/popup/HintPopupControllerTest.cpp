/*
 * Drives the popup through opening, following the front window, resizing, closing and reopening,
 * and compares the controller's state with what the fake desktop recorded. A test first sets the
 * bed's input, such as the front window, the selection or the session paths, because the opening
 * is what captures it. State carries over within a test: a close keeps a thread that has turns, a
 * resize stores the size, and a later opening can draw on both. Where a request is not awaited,
 * the test waits for a visible result before it checks anything.
 */
#include "popup/HintPopupController.h"

#include "HintPopupControllerFixture.h"
#include "QtPrinters.h"

#include "core/UserDefaults.h"
#include "paste/SpellbookViewModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using HintPopupControllerTest = HintPopupControllerFixture;

} // namespace

TEST_F(HintPopupControllerTest, OpensBesideThePointerOverTheWindowInFront)
{
    bed.popup.selection = QStringLiteral("picked text");
    bed.sessionPaths = {QStringLiteral("/s/a.png")};
    controller.presentPopup(QStringLiteral("Ask"), true);
    // The request above is not awaited, so the session paths arriving in the model mark the point
    // from which the opening can be checked.
    ASSERT_TRUE(HintPopupControllerTestBed::waitUntil([&] { return !model().contextPaths().isEmpty(); }));

    ASSERT_NE(bed.panel, nullptr);
    EXPECT_TRUE(bed.panel->visible);
    EXPECT_EQ(controller.originatingApp()->id, 77u);
    EXPECT_EQ(model().originatingAppName(), QStringLiteral("Mail"));
    EXPECT_EQ(model().currentMode(), u"Ask");
    EXPECT_EQ(model().initialUserSelection(), QStringLiteral("picked text"));
    // Comparing the whole list proves a single read, made for Mail and not repeated.
    EXPECT_EQ(bed.popup.selectionReads, QStringList{QStringLiteral("Mail")});
    EXPECT_EQ(bed.panel->currentFrame, QRect(500, 420, 400, 200)) << "a selection came: 200 high, 20 below the pointer";
    EXPECT_EQ(bed.panel->minimum, QSize(300, 120));
    EXPECT_TRUE(controller.isKeyMonitorRegistered());
    EXPECT_TRUE(controller.isObservingFrontmostApp());
    EXPECT_EQ(model().contextPaths(), bed.sessionPaths);
}

TEST_F(HintPopupControllerTest, WithoutASelectionOnlyTheWidthCanChange)
{
    open();
    EXPECT_EQ(bed.panel->currentFrame.size(), QSize(400, 120));
    EXPECT_EQ(bed.panel->minimum, QSize(300, 120));
    // Equal minimum and maximum heights, 120 and 120, pin the height, while the width may still
    // run from 300 to 1920.
    EXPECT_EQ(bed.panel->maximum, QSize(1920, 120));

    model().updateInitialSelection(QStringLiteral("now there is something to show"));
    EXPECT_EQ(bed.panel->maximum, QSize(1920, 1080)) << "a conversation frees the height";
}

// The window holds a frame within its limits: the fitted height must fit them, whether the height
// was fixed or the user chose one.
TEST_F(HintPopupControllerTest, TheLowerPanelIsNeverCutOffByAFixedOrAChosenHeight)
{
    open();
    // The height is pinned at 120 at this point, so fitting 466 means moving the pin itself:
    // minimum and maximum height both become 466. A new frame alone would lie outside its limits.
    bed.panel->fittingHeight = 466;
    bed.panel->minimumContentHeight = 466;
    controller.adjustHeightToContent(true);
    EXPECT_EQ(bed.panel->currentFrame.size(), QSize(400, 466)) << "past the fixed 120";
    EXPECT_EQ(bed.panel->minimum, QSize(300, 466));
    EXPECT_EQ(bed.panel->maximum, QSize(1920, 466)) << "still only the width can change";

    // The user's drag ends at a height of 300. The selection set next unpins the height, so from
    // here on the chosen 300 competes with what the content needs.
    bed.panel->onResizeEnded(QSize(400, 300));
    model().updateInitialSelection(QStringLiteral("a follow-up"));
    bed.panel->fittingHeight = 954;
    bed.panel->minimumContentHeight = 674;
    // False asks for the user's height, not for the fitting 954. The larger of the chosen 300 and
    // the required 674 wins, and the 300 stays remembered: once 200 is enough, the same call gives
    // 300 again.
    controller.adjustHeightToContent(false);
    EXPECT_EQ(bed.panel->currentFrame.height(), 674) << "the user's 300 would cut the spells off";
    EXPECT_EQ(bed.panel->minimum, QSize(300, 674)) << "nor can a drag squeeze them";
    EXPECT_EQ(controller.lastAutoAdjustedHeight(), 300) << "the user's choice is kept for when less is shown";
    bed.panel->minimumContentHeight = 200;
    controller.adjustHeightToContent(false);
    EXPECT_EQ(bed.panel->currentFrame.height(), 300);
}

TEST_F(HintPopupControllerTest, AskingAgainWhileOpenOnlyBringsItForward)
{
    open();
    model().setHintInput(QStringLiteral("typing"));
    // If the second request counted as a new opening, it would capture this window 88; the 77
    // expected below shows that it does not.
    bed.focus(notes, 88);
    bed.sessionPaths = {QStringLiteral("/s/b.png")};
    bed.panel->active = false;

    controller.presentPopup(QStringLiteral("Agent"), true);
    // The new path serves as the signal that the second request has reached the model.
    ASSERT_TRUE(HintPopupControllerTestBed::waitUntil([&] { return !model().contextPaths().isEmpty(); }));

    EXPECT_TRUE(bed.panel->active);
    EXPECT_EQ(model().hintInput(), QStringLiteral("typing")) << "not reset";
    EXPECT_EQ(controller.originatingApp()->id, 77u) << "not recaptured";
    EXPECT_EQ(model().currentMode(), u"Agent") << "the mode still switches";
}

TEST_F(HintPopupControllerTest, OurOwnWindowIsNeverTheOneServed)
{
    // The application carries the bed's own process id. Nothing was served before, so the result
    // is no window at all, unlike a switch to our window while the popup is open, which keeps the
    // previous one.
    RunningApplication ours = HintPopupTestBed::application(QStringLiteral("Quorbelle"), QString(), bed.ownPid);
    bed.focus(ours, 5);
    open();
    EXPECT_EQ(controller.originatingApp(), std::nullopt);
    EXPECT_EQ(model().originatingAppName(), std::nullopt);
}

TEST_F(HintPopupControllerTest, FollowsTheWindowsTheUserGoesToButNotOurs)
{
    open();
    bed.focus(HintPopupTestBed::application(QStringLiteral("Quorbelle"), QString(), bed.ownPid), 5);
    bed.windows.announceActivation();
    EXPECT_EQ(controller.originatingApp()->id, 77u);

    // An application without a bundle identifier still has a process and a window, so the switch
    // to 88 has to work without it.
    RunningApplication unnamed = notes;
    unnamed.bundleIdentifier.reset();
    bed.focus(unnamed, 88);
    bed.windows.announceActivation();
    EXPECT_EQ(controller.originatingApp()->id, 88u);
    EXPECT_EQ(model().originatingAppName(), QStringLiteral("Notes"));

    EXPECT_TRUE(bed.windows.isWatchingActivations);
    close();
    EXPECT_FALSE(controller.isObservingFrontmostApp());
    EXPECT_FALSE(controller.isKeyMonitorRegistered());
    EXPECT_FALSE(bed.windows.isWatchingActivations) << "a closed popup leaves the desktop unwatched";
    // Even an activation announced after the close must not bring a window back into service.
    bed.focus(mail, 99);
    bed.windows.announceActivation();
    EXPECT_EQ(controller.originatingApp(), std::nullopt) << "a closed popup follows nothing";
}

TEST_F(HintPopupControllerTest, WhereActivationsAreNotAnnouncedThePopupKeepsItsWindow)
{
    // The popup still opens without announcements: it stays with the window captured at the
    // opening, reports that it is not observing, and leaves a log line that says why.
    bed.windows.announcesActivations = false;
    open();
    EXPECT_FALSE(controller.isObservingFrontmostApp());
    EXPECT_EQ(controller.originatingApp()->id, 77u);
    EXPECT_FALSE(
        bed.popup.spells.bed.log.linesContaining(QStringLiteral("does not announce window activations")).isEmpty());
}

TEST_F(HintPopupControllerTest, ClosingHandsTheKeyboardBackAndKeepsAConversationForLater)
{
    open();
    close();
    EXPECT_FALSE(bed.panel->visible);
    EXPECT_EQ(controller.lastSnapshot(), std::nullopt) << "no turns, nothing kept";
    EXPECT_EQ(controller.originatingApp(), std::nullopt);
    // Exactly one window is brought forward again. This is an ASSERT because first() on an empty
    // list is undefined.
    ASSERT_EQ(bed.windows.activations.size(), 1);
    EXPECT_EQ(bed.windows.activations.first().second, 77u);
    EXPECT_TRUE(bed.steps.contains(QStringLiteral("cancelActiveStream")));
    EXPECT_EQ(bed.popup.spells.bed.defaults.boolValue(HintPopupController::snappedRightKey), false);

    open();
    // A thread needs a turn to be kept, so one is built by hand, in the order beginTurn, response
    // text, finishPreviewUpdate.
    model().setHintInput(QStringLiteral("q"));
    model().beginTurn();
    model().appendToLastTurn(QStringLiteral("answer"), TurnContentKind::response);
    model().finishPreviewUpdate();
    close();
    ASSERT_TRUE(controller.lastSnapshot());
    EXPECT_EQ(controller.lastSnapshot()->turns.size(), 1);

    // This opening resets the thread, so it closes without turns. The snapshot must survive that,
    // or a brief look at the popup would cost the user the conversation.
    open();
    close();
    EXPECT_EQ(controller.lastSnapshot()->turns.size(), 1) << "an empty thread keeps the earlier conversation";

    // Without a reset the kept snapshot fills the model, and its one turn is back.
    open(false);
    EXPECT_TRUE(model().isShowingLastPaste());
    EXPECT_EQ(model().turns().size(), 1);
}

// Reopened without a reset (the paste-back's reopening, or a kept conversation already shown), the
// popup serves the window now in front: its name, its address and whether it is a spreadsheet.
TEST_F(HintPopupControllerTest, AReopeningWithoutResetServesTheWindowNowInFront)
{
    const RunningApplication sheets =
        HintPopupTestBed::application(QStringLiteral("Browser"), QStringLiteral("org.browser"), 503);
    const QString sheetURL = QStringLiteral("https://sheets.example.com/spreadsheets/d/1");
    bed.popup.browserURLs.insert(QStringLiteral("Browser"), sheetURL);
    // The arrange step has to leave the popup open, since the loop closes it before it switches to
    // the browser's window.
    struct Case {
        const char* label;
        // What the popup shows before it closes for the last time.
        std::function<void()> arrange;
    };
    // The order matters: the first case needs a controller that has kept no conversation yet, and
    // the second leaves one behind, which the paste after the loop uses.
    const Case cases[] = {
        {"nothing kept", [&] { open(); }},
        {"the kept conversation already shown",
         [&] {
             open();
             HintPopupControllerTestBed::answerWithPreview(model(), QStringLiteral("<b>Total</b>"));
             close();
             open(false);
             ASSERT_TRUE(model().isShowingLastPaste());
         }},
    };
    for (const Case& c : cases) {
        bed.focus(mail, 77);
        c.arrange();
        close();
        // The switch happens while the popup is closed and is not announced, so the reopening has
        // to find window 91 by itself.
        bed.focus(sheets, 91);

        open(false);

        EXPECT_EQ(controller.originatingApp()->id, 91u) << c.label;
        EXPECT_EQ(model().originatingAppName(), QStringLiteral("Browser")) << c.label;
        EXPECT_EQ(model().originatingAppBundleId(), QStringLiteral("org.browser")) << c.label;
        EXPECT_EQ(model().originatingAppUrl(), sheetURL) << c.label;
        EXPECT_TRUE(model().isSpreadsheetApp()) << c.label;
        close();
    }

    // The answer goes into the spreadsheet as plain text, never as markup.
    open(false);
    // Emptied first, so that whatever is read afterwards was put there by the paste action.
    bed.popup.pasteboard.content = {};
    runTask(model().handleAgentPasteAction(0));
    EXPECT_EQ(bed.popup.pasteboard.html(), std::nullopt);
    EXPECT_EQ(bed.popup.pasteboard.text(), QStringLiteral("<b>Total</b>"));
}

// The selection read may send the copy chord to the front window: nothing may open a second panel
// or close before the first one is up.
TEST_F(HintPopupControllerTest, AnOpeningUnderWayAbsorbsOthersAndACloseWaitsForIt)
{
    bool released = false;
    HintPopupServices slowSelection = bed.popup.services();
    // The flag holds the read open, polled every 5 ms, which keeps the opening suspended for as
    // long as the test wants. It is captured by reference and declared before the controller, so
    // it outlives it.
    slowSelection.selectedText = [&](std::optional<RunningApplication>) -> QCoro::Task<std::optional<QString>> {
        while (!released) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        }
        co_return std::nullopt;
    };
    HintPopupController slow(bed.services(), slowSelection);
    // All three requests arrive while the selection read is pending: the first starts the opening,
    // the one for Agent joins it without switching the mode, and the close waits behind it.
    slow.presentPopup(true);
    slow.presentPopup(QStringLiteral("Agent"), true);
    slow.closeWindowAsync();
    // These 20 ms of event loop give a second opening or an early close time to happen. The
    // counters are connected after them but before the release, so a popup shown or closed too
    // early would go uncounted and fail the test.
    QTest::qWait(20);
    EXPECT_EQ(slow.viewModel().currentMode(), u"Write") << "the second request joined the first";
    int shown = 0;
    int closed = 0;
    QObject::connect(&slow, &HintPopupController::popupShown, [&] { ++shown; });
    QObject::connect(&slow, &HintPopupController::popupClosed, [&] { ++closed; });
    released = true;
    ASSERT_TRUE(HintPopupControllerTestBed::waitUntil([&] { return closed == 1; }));
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(bed.panel->visible);
}

TEST_F(HintPopupControllerTest, TheUsersSizeIsKeptAndTheHeightFitsOnRequest)
{
    open();
    // Width and height are stored in this order, and the height also becomes the one that later
    // fits go back to.
    bed.panel->onResizeEnded(QSize(520, 300));
    EXPECT_EQ(bed.popup.spells.bed.defaults.numbersValue(HintPopupController::windowSizeKey),
              (QList<double>{520, 300}));
    EXPECT_EQ(controller.lastAutoAdjustedHeight(), 300);

    // The frame gets the chosen size with its top at 20, and the minimum height of 120 leaves room
    // for the fit to 180.
    bed.panel->currentFrame = QRect(10, 20, 520, 300);
    bed.panel->minimum = QSize(300, 120);
    bed.panel->fittingHeight = 180;
    // True fits the content, from 300 down to 180; false returns to the user's 300. Both move the
    // bottom edge, since the corner stays at 10, 20.
    controller.adjustHeightToContent(true);
    EXPECT_EQ(bed.panel->currentFrame, QRect(10, 20, 520, 180)) << "top edge kept";
    controller.adjustHeightToContent(false);
    EXPECT_EQ(bed.panel->currentFrame, QRect(10, 20, 520, 300)) << "back to the user's height";

    bed.panel->currentFrame = QRect(10, 20, 520, 301);
    controller.adjustHeightToContent(false);
    EXPECT_EQ(bed.panel->currentFrame.height(), 301) << "within a point: unchanged";

    // Setting the flag is enough, without a real docking: the content would fit into 180, yet the
    // panel keeps its 301.
    model().setIsSnappedRight(true);
    controller.adjustHeightToContent(true);
    EXPECT_EQ(bed.panel->currentFrame.height(), 301) << "docked: unchanged";

    close();
    // The width now comes from the stored pair; with nothing stored, an opening uses 400.
    open();
    EXPECT_EQ(bed.panel->currentFrame.width(), 520) << "the stored width";
}
