/*
 * Puts two windows beside the popup and checks the actions that reach outside it: docking at the
 * right edge, which narrows other applications' windows, and pasting an answer back into the
 * window being served. Docking is a toggle, so a second call undoes the first. An animated move
 * and a paste-back both carry on after their call, so the tests wait until the panel is still or
 * the paste-back has ended before they compare frames, pasted texts and the bed's recorded steps.
 */
#include "popup/HintPopupController.h"

#include "HintPopupControllerFixture.h"
#include "QtPrinters.h"

#include "core/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

// Two windows on screen: Mail's (77) and a maximised one of Notes (88).
class HintPopupControllerToolsTest : public HintPopupControllerFixture {
protected:
    void SetUp() override
    {
        HintPopupControllerFixture::SetUp();
        // The first map ties a process id to its focused window, 501 to 77 and 502 to 88. The
        // second gives each window its frame and a flag for being maximised horizontally.
        bed.windows.focusedWindows = {{501, 77}, {502, 88}};
        bed.windows.windowFrames = {{77, WindowFrame{QRect(100, 50, 1800, 700), false}},
                                    {88, WindowFrame{QRect(0, 0, 1920, 1050), true}}};
    }
};

} // namespace

TEST_F(HintPopupControllerToolsTest, DockingNarrowsTheWindowsTheUserGoesToAndUndockingPutsEverythingBack)
{
    open();
    // Taken before the docking, because undocking has to restore the frame and both limits
    // exactly.
    const QRect undockedFrame = bed.panel->currentFrame;
    const QSize undockedMinimum = bed.panel->minimum;
    const QSize undockedMaximum = bed.panel->maximum;

    controller.toggleSnapRightEdge(HintPopupController::dockedDefaultWidth, true);
    EXPECT_TRUE(model().isSnappedRight());
    // The move is animated, so the frame is somewhere in between until the panel stops.
    ASSERT_TRUE(HintPopupControllerTestBed::waitUntil([&] { return !controller.isPanelMoving(); }));
    // Of the 1920 across, 400 go to the panel, which puts its left edge at 1520. Mail's window
    // starts at 100 and keeps 1520 - 100 = 1420 of its 1800, so that it ends where the panel
    // begins.
    EXPECT_EQ(bed.panel->currentFrame, QRect(1520, 0, 400, 1050));
    EXPECT_EQ(bed.panel->minimum, QSize(150, 1050));
    EXPECT_EQ(bed.panel->maximum, QSize(1920, 1050));
    EXPECT_EQ(bed.windows.windowFrames.value(77).rect, QRect(100, 50, 1420, 700));

    // Another application in front while docked: its window is narrowed too, maximised or not.
    bed.focus(notes, 88);
    bed.windows.announceActivation();
    // Notes' window starts at 0 and gets the full 1520. It loses its maximised state for that, and
    // undocking gives the state back together with the width.
    EXPECT_EQ(bed.windows.windowFrames.value(88).rect.width(), 1520);
    EXPECT_FALSE(bed.windows.windowFrames.value(88).maximizedHorizontally);

    controller.toggleSnapRightEdge(HintPopupController::dockedDefaultWidth, true);
    EXPECT_FALSE(model().isSnappedRight());
    ASSERT_TRUE(HintPopupControllerTestBed::waitUntil([&] { return !controller.isPanelMoving(); }));
    EXPECT_EQ(bed.panel->currentFrame, undockedFrame);
    EXPECT_EQ(bed.panel->minimum, undockedMinimum);
    EXPECT_EQ(bed.panel->maximum, undockedMaximum);
    EXPECT_EQ(bed.windows.windowFrames.value(77), (WindowFrame{QRect(100, 50, 1800, 700), false}));
    EXPECT_EQ(bed.windows.windowFrames.value(88), (WindowFrame{QRect(0, 0, 1920, 1050), true}));
}

TEST_F(HintPopupControllerToolsTest, APopupClosedDockedOpensDockedAgain)
{
    open();
    controller.toggleSnapRightEdge(HintPopupController::dockedDefaultWidth, true);
    // The close does not wait for the move. The docked state is stored for the next opening, while
    // Mail's window gets its 1800 back, since a closed popup takes no room.
    close();
    EXPECT_EQ(bed.popup.spells.bed.defaults.boolValue(HintPopupController::snappedRightKey), true);
    EXPECT_EQ(bed.windows.windowFrames.value(77).rect.width(), 1800) << "restored at closing";

    bed.focus(mail, 77);
    open();
    EXPECT_TRUE(model().isSnappedRight());
    // QRect::right() is left plus width minus one, so 1919 is the last column of a screen 1920
    // wide.
    EXPECT_EQ(bed.panel->currentFrame.right(), 1919);
    EXPECT_EQ(bed.panel->currentFrame.height(), 1050);
    EXPECT_EQ(bed.windows.windowFrames.value(77).rect.width(), 1420);
}

TEST_F(HintPopupControllerToolsTest, ReturnOnTheEmptyInputPastesThePreviewBack)
{
    open();
    answerWithPreview(QStringLiteral("Dear Anna, thanks!"));

    runTask(controller.triggerEnterActionAsync());
    // The paste-back can outlast the Enter action. Asking for a recorded paste as well keeps the
    // wait from ending at a moment when nothing has started.
    ASSERT_TRUE(HintPopupControllerTestBed::waitUntil(
        [&] { return !controller.pasteBack().isRunning() && !bed.pastedBack.isEmpty(); }));
    EXPECT_EQ(bed.pastedBack, (QList<std::pair<QString, quint64>>{{QStringLiteral("Dear Anna, thanks!"), 77}}));
    EXPECT_FALSE(bed.panel->visible);
    ASSERT_EQ(bed.pastesTracked.size(), 1);
    EXPECT_EQ(bed.pastesTracked.first().source, QStringLiteral("hint_popup_accept_paste_preview"));
    EXPECT_EQ(bed.pastesTracked.first().appName, QStringLiteral("Mail"));
}

TEST_F(HintPopupControllerToolsTest, APasteThatChangedNothingReopensThePopupWhereItWas)
{
    open();
    const QPoint origin = bed.panel->currentFrame.topLeft();
    answerWithPreview(QStringLiteral("Pasted text"));
    // This setting makes the target look unchanged after the paste. The paste-back treats that as
    // a failure and reopens the popup with an error, which is what the wait below looks for.
    bed.pastedLook = Qt::white;

    runTask(controller.triggerEnterActionAsync());
    ASSERT_TRUE(HintPopupControllerTestBed::waitUntil([&] { return model().errorMessage().has_value(); }));
    EXPECT_EQ(model().errorMessage(),
              QStringLiteral("Paste failed: please re-select the paste area in the target app"));
    EXPECT_TRUE(bed.panel->visible);
    EXPECT_EQ(bed.panel->currentFrame.topLeft(), origin);
    EXPECT_EQ(model().turns().size(), 1) << "the thread comes back with the popup";
}

TEST_F(HintPopupControllerToolsTest, ASecondReturnWhileThePreviewIsPastedBackPastesNothingMore)
{
    open();
    answerWithPreview(QStringLiteral("Dear Anna, thanks!"));

    runTask(controller.triggerEnterActionAsync());
    // Sent without waiting for the paste-back, so it meets one that is still running. It is
    // refused with one log line, which leaves a single paste and a single tracked entry.
    runTask(controller.triggerEnterActionAsync());
    ASSERT_TRUE(HintPopupControllerTestBed::waitUntil([&] { return !controller.pasteBack().isRunning(); }));
    EXPECT_EQ(bed.pastedBack, (QList<std::pair<QString, quint64>>{{QStringLiteral("Dear Anna, thanks!"), 77}}));
    EXPECT_EQ(bed.pastesTracked.size(), 1);
    EXPECT_EQ(bed.popup.spells.bed.log.linesContaining(QStringLiteral("A paste-back is running")).size(), 1);
    // Equal counts mean that the refused call left no overlay on the screen.
    EXPECT_EQ(bed.steps.count(QStringLiteral("overlay shown")), bed.steps.count(QStringLiteral("overlay hidden")));
}

TEST_F(HintPopupControllerToolsTest, APasteBackThatCannotStartLeavesThePopupAndTheLargePreviewAsTheyWere)
{
    open();
    answerWithPreview(QStringLiteral("Dear Anna, thanks!"));
    // The target's process is gone before Return is pressed, so the paste-back gives up at its
    // start. Clearing the steps leaves just those that this Return causes.
    bed.windows.ended.insert(mail.processIdentifier);
    bed.steps.clear();

    runTask(controller.triggerEnterActionAsync());
    EXPECT_EQ(bed.toasts.toasts().size(), 1);
    // On an empty list value(0) gives a default toast, so a missing toast fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(bed.toasts.toasts().value(0).message, QStringLiteral("Original app not available. Paste cancelled."));
    EXPECT_TRUE(bed.panel->visible);
    EXPECT_EQ(bed.steps, (QStringList{QStringLiteral("overlay shown"), QStringLiteral("overlay hidden")}))
        << "the large preview stays open";
    EXPECT_TRUE(bed.pastesTracked.isEmpty());
    EXPECT_TRUE(bed.pastedBack.isEmpty());
}

TEST_F(HintPopupControllerToolsTest, DockingEndsOnTheSameFramesWhetherTheMoveIsShownOrNot)
{
    // Both rounds share one controller, so each starts by putting Mail in front and ends undocked
    // and closed; the second then begins where the first did.
    for (const bool withAnimation : {false, true}) {
        SCOPED_TRACE(withAnimation ? "shown" : "at once");
        bed.focus(mail, 77);
        open();
        const RightEdgeDocking::PanelGeometry undocked{bed.panel->currentFrame, bed.panel->minimum, bed.panel->maximum};
        const RightEdgeDocking::PanelGeometry docked{QRect(1520, 0, 400, 1050), QSize(150, 1050), QSize(1920, 1050)};
        const auto geometry = [&] {
            return RightEdgeDocking::PanelGeometry{bed.panel->currentFrame, bed.panel->minimum, bed.panel->maximum};
        };

        // Docked comes first and undocked second, matching what the toggle does on each call.
        for (const RightEdgeDocking::PanelGeometry& end : {docked, undocked}) {
            // Emptied so that the frames counted below belong to this one move.
            bed.panel->frames.clear();
            controller.toggleSnapRightEdge(HintPopupController::dockedDefaultWidth, withAnimation);
            EXPECT_EQ(controller.isPanelMoving(), withAnimation);
            // Checked before any waiting: the other window has its final width, 1420 or 1800, as
            // soon as the call returns, even while the panel is still on its way.
            EXPECT_EQ(bed.windows.windowFrames.value(77).rect.width(), end == docked ? 1420 : 1800)
                << "the window beside the panel is narrowed for where the panel goes";
            ASSERT_TRUE(HintPopupControllerTestBed::waitUntil([&] { return !controller.isPanelMoving(); }));
            EXPECT_EQ(geometry(), end);
            if (withAnimation) {
                EXPECT_GT(bed.panel->frames.size(), 2) << "frames on the way";
            } else {
                // Without animation the panel is given one frame, the final one, with nothing in
                // between.
                EXPECT_EQ(bed.panel->frames, QList<QRect>{end.frame});
            }
        }
        close();
    }
}

TEST_F(HintPopupControllerToolsTest, AMoveCutShortByClosingDoesNotCarryOnIntoTheNextOpening)
{
    open();
    const QRect undockedFrame = bed.panel->currentFrame;
    // Docking at once leaves a single move to cut short, the undocking on the next line, which is
    // still running at the close.
    controller.toggleSnapRightEdge(HintPopupController::dockedDefaultWidth, false);
    controller.toggleSnapRightEdge(HintPopupController::dockedDefaultWidth, true);
    ASSERT_TRUE(controller.isPanelMoving());
    close();
    EXPECT_FALSE(controller.isPanelMoving());
    EXPECT_EQ(bed.panel->currentFrame, undockedFrame) << "the end of the move";

    // The new pointer position puts the next opening at 200 across and 300 + 20 = 320 down. A
    // leftover move would pull the panel away from there.
    bed.pointer = QPoint(200, 300);
    bed.focus(mail, 77);
    open();
    EXPECT_FALSE(controller.isPanelMoving());
    EXPECT_EQ(bed.panel->currentFrame.topLeft(), QPoint(200, 320));
}
