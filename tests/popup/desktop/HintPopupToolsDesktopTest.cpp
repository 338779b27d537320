/*
 * Runs the popup on a live desktop beside windows of other programs and checks what pasting back,
 * docking to the right edge and closing the large preview do to those windows and to the keyboard
 * focus. A test starts its target windows before it opens the popup, because the popup serves the
 * window in front at that moment. Actions start from key presses or controller calls and finish
 * later, so results are awaited with waitUntil. Frames are read afresh from the window system,
 * while the fixture's bed records overlay steps, toasts and tracked pastes.
 */
#include "ContextTarget.h"
#include "HintPopupControllerDesktopFixture.h"
#include "X11TestWindows.h"

#include "popup/HintPopupViewModel.h"
#include "popup/LargePreviewView.h"
#include "popup/PreviewPasteBack.h"
#include "popup/RightEdgeDocking.h"

#include <QApplication>

namespace {

// The popup's paste-back, docking and large preview with other applications' windows.
class HintPopupToolsDesktopTest : public HintPopupControllerDesktopFixture {
protected:
    HintPopupViewModel& model() { return controller->viewModel(); }
    // Opens the popup over the window in front, away from where the targets are, with an
    // answered turn whose preview is `preview`.
    void openWithPreview(const QString& preview)
    {
        // The window system moves the pointer and QCursor learns of it later, so the wait keeps
        // open() from running with the pointer still at its old place.
        pointer.moveTo(QPoint(1100, 600));
        ASSERT_TRUE(waitUntil([&] { return QCursor::pos() == QPoint(1100, 600); }));
        open();
        HintPopupControllerTestBed::answerWithPreview(model(), preview);
    }
    bool pasteBackEnded()
    {
        // False when the paste-back still runs as the wait gives up. It is also true when none was
        // started, so callers look for the paste's effects as well.
        return waitUntil([&] { return !controller->pasteBack().isRunning(); });
    }
    bool overlayIsHidden() const
    {
        // Compares two counts, so it holds when as many overlays were hidden as shown, and also at
        // 0 and 0 when a paste ended before an overlay came up.
        return bed.steps.count(QStringLiteral("overlay shown")) == bed.steps.count(QStringLiteral("overlay hidden"));
    }
    RunningApplication applicationOf(qint64 processIdentifier)
    {
        return X11TestWindows::application(processIdentifier);
    }
    // A window without a frame gives a default WindowFrame, which lets the waits below go on
    // polling instead of throwing on an empty optional.
    WindowFrame frameOf(quint64 window) { return WindowSystem::shared().windowFrame(window).value_or(WindowFrame{}); }
    RightEdgeDocking::PanelGeometry popupGeometry() const
    {
        // The size limits are part of the geometry, so comparing two of these also notices an
        // undocking that restores the place but leaves other limits on the window.
        return {popupWindow()->geometry(), popupWindow()->minimumSize(), popupWindow()->maximumSize()};
    }
};

} // namespace

TEST_F(HintPopupToolsDesktopTest, ReturnOnTheEmptyInputPastesThePreviewIntoTheServedFieldOnce)
{
    TypingTarget target;
    ASSERT_TRUE(target.start());
    ASSERT_TRUE(X11TestWindows::focusIsOn(target.windowId()));
    openWithPreview(QStringLiteral("Dear Anna, thanks!"));

    press(QStringLiteral("Return"));
    // A second acceptance while the first is on its way, as the send button would make it.
    controller->triggerEnterActionAsync();

    ASSERT_TRUE(target.waitForText(QStringLiteral("Dear Anna, thanks!"))) << target.text().toStdString();
    ASSERT_TRUE(pasteBackEnded());
    // waitForText returns at the first match, when a second paste could still be on its way.
    // Compared again after the paste-back has ended, the text proves there was one.
    EXPECT_EQ(target.text(), QStringLiteral("Dear Anna, thanks!")) << "pasted once";
    EXPECT_FALSE(popupWindow()->isVisible());
    EXPECT_TRUE(X11TestWindows::focusIsOn(target.windowId()));
    EXPECT_EQ(bed.pastesTracked.size(), 1);
    EXPECT_TRUE(overlayIsHidden());
}

TEST_F(HintPopupToolsDesktopTest, AWindowWithoutAFieldGetsThePopupBackWhereItWasWithTheBanner)
{
    ContextTarget target({QStringLiteral("--colour"), QStringLiteral("green"), QStringLiteral("--rect"),
                          QStringLiteral("100,120,600,400")});
    ASSERT_TRUE(target.start());
    openWithPreview(QStringLiteral("Nowhere to go"));
    // Taken before Return, because the paste hides the popup and the corner it comes back to is
    // measured against this one.
    const QPoint origin = popupWindow()->geometry().topLeft();

    press(QStringLiteral("Return"));
    // The failure is known only once the paste has been tried and given up, so this wait has a
    // limit of its own, eight seconds.
    ASSERT_TRUE(waitUntil([&] { return model().errorMessage().has_value(); }, std::chrono::milliseconds(8000)));
    EXPECT_EQ(model().errorMessage(), PreviewPasteBack::pasteFailedText);
    // Both halves are asked together: a popup that is visible but not yet at its old corner keeps
    // the wait going.
    EXPECT_TRUE(waitUntil([&] { return popupWindow()->isVisible() && popupWindow()->geometry().topLeft() == origin; }));
    EXPECT_EQ(model().turns().size(), 1) << "the thread comes back with the popup";
    EXPECT_TRUE(pasteBackEnded());
    EXPECT_TRUE(overlayIsHidden());
}

TEST_F(HintPopupToolsDesktopTest, ATargetThatQuitCancelsThePasteAndKeepsThePopup)
{
    TypingTarget target;
    ASSERT_TRUE(target.start());
    ASSERT_TRUE(X11TestWindows::focusIsOn(target.windowId()));
    openWithPreview(QStringLiteral("Too late"));
    // Killed after the popup has opened over it, so the popup still holds it as its target and
    // finds it gone when the preview is accepted.
    target.kill();

    press(QStringLiteral("Return"));
    // This failure comes as a toast and not as the model's error message. The assertion stops the
    // test on an empty list, from which first() could not be read.
    ASSERT_TRUE(waitUntil([&] { return !bed.toasts.toasts().isEmpty(); }));
    EXPECT_EQ(bed.toasts.toasts().first().message, PreviewPasteBack::notAvailableText);
    EXPECT_TRUE(popupWindow()->isVisible());
    EXPECT_TRUE(popupWindow()->isActiveWindow());
    EXPECT_TRUE(bed.pastesTracked.isEmpty()) << "no analytics";
    EXPECT_FALSE(controller->pasteBack().isRunning());
    EXPECT_TRUE(overlayIsHidden());
}

TEST_F(HintPopupToolsDesktopTest, DockingNarrowsTheServedAndAMaximisedWindowAndUndockingPutsAllBack)
{
    TypingTarget other;
    ASSERT_TRUE(other.start());
    const quint64 otherWindow = other.windowId();
    // Maximised before the second window starts, so that the later one ends up in front and
    // becomes the window the popup serves.
    X11TestWindows::maximize(otherWindow);
    const QRect visible = WindowSystem::shared().mainScreenVisibleFrame().value();
    const WindowFrame maximized{visible, true};
    ASSERT_TRUE(waitUntil([&] { return frameOf(otherWindow) == maximized; }));

    ContextTarget wide({QStringLiteral("--colour"), QStringLiteral("green"), QStringLiteral("--rect"),
                        QStringLiteral("100,120,1500,600")});
    ASSERT_TRUE(wide.start());
    const RunningApplication served = applicationOf(wide.processIdentifier());
    const quint64 servedWindow = WindowSystem::shared().focusedWindowOf(served).value_or(0);
    ASSERT_TRUE(X11TestWindows::focusIsOn(servedWindow));
    const WindowFrame servedFrame = frameOf(servedWindow);

    pointer.moveTo(QPoint(300, 300));
    open();
    const RightEdgeDocking::PanelGeometry undocked = popupGeometry();
    // The expected places come from RightEdgeDocking's own functions: the test checks that the
    // windows arrive there, not the arithmetic.
    const QRect docked = RightEdgeDocking::dockFrame(visible, undocked.frame.width(), 200);
    const QRect strip = RightEdgeDocking::strip(visible, docked.width());

    controller->toggleSnapRightEdge(HintPopupController::dockedDefaultWidth, true);
    EXPECT_TRUE(waitUntil([&] { return !controller->isPanelMoving() && popupWindow()->geometry() == docked; }))
        << popupWindow()->geometry().x() << "," << popupWindow()->geometry().width();
    // QRect::right() is the last column inside the rectangle. With a strip that starts at x 1520,
    // a window filling the space beside it has right() at 1519.
    EXPECT_TRUE(waitUntil([&] { return frameOf(servedWindow).rect.right() == strip.left() - 1; }));
    EXPECT_EQ(frameOf(servedWindow).rect.topLeft(), servedFrame.rect.topLeft());

    // The user goes to the maximised window: it is narrowed out of its maximisation.
    ASSERT_TRUE(WindowSystem::shared().activate(applicationOf(other.processIdentifier()), otherWindow));
    // The width is the distance between two left edges: a visible area from x 0 and a strip from x
    // 1520 leave 1520 columns. The flag must be false too, as the window is no longer maximised.
    EXPECT_TRUE(waitUntil([&] {
        return frameOf(otherWindow) ==
               WindowFrame{QRect(visible.topLeft(), QSize(strip.left() - visible.left(), visible.height())), false};
    }));

    // The same call undocks, since it toggles. It comes after the wait for isPanelMoving() to end,
    // so it does not cut into the first slide.
    controller->toggleSnapRightEdge(HintPopupController::dockedDefaultWidth, true);
    EXPECT_TRUE(waitUntil([&] { return !controller->isPanelMoving() && popupGeometry() == undocked; }))
        << popupWindow()->geometry().x() << "," << popupWindow()->geometry().width();
    EXPECT_TRUE(waitUntil([&] { return frameOf(servedWindow) == servedFrame; }));
    EXPECT_TRUE(waitUntil([&] { return frameOf(otherWindow) == maximized; }));
    EXPECT_FALSE(bed.popup.spells.bed.defaults.numbersValue(HintPopupController::windowSizeKey).has_value())
        << "the docking moves are not the user's resizing";
}

TEST_F(HintPopupToolsDesktopTest, APopupClosedDockedPutsTheWindowBackAndOpensDockedAtOnce)
{
    ContextTarget wide({QStringLiteral("--colour"), QStringLiteral("green"), QStringLiteral("--rect"),
                        QStringLiteral("100,120,1500,600")});
    ASSERT_TRUE(wide.start());
    const quint64 servedWindow =
        WindowSystem::shared().focusedWindowOf(applicationOf(wide.processIdentifier())).value_or(0);
    ASSERT_TRUE(X11TestWindows::focusIsOn(servedWindow));
    const WindowFrame servedFrame = frameOf(servedWindow);
    const QRect visible = WindowSystem::shared().mainScreenVisibleFrame().value();

    open();
    controller->toggleSnapRightEdge(HintPopupController::dockedDefaultWidth, true);
    // Any narrowing will do here. It shows that docking has reached the served window, so that
    // Escape has something to put back.
    ASSERT_TRUE(waitUntil([&] { return frameOf(servedWindow).rect.width() < servedFrame.rect.width(); }));
    press(QStringLiteral("Escape"));
    ASSERT_TRUE(waitUntil([&] { return !popupWindow()->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return frameOf(servedWindow) == servedFrame; }));
    ASSERT_TRUE(X11TestWindows::focusIsOn(servedWindow));

    // At once: the toolkit still takes the popup for the focused window it was a moment ago.
    open();
    // Asked directly after open(), because a wait would also pass if a slide had been shown and
    // had ended. The geometry below is awaited, as the window system applies it later.
    EXPECT_FALSE(controller->isPanelMoving()) << "docked again without the move shown";
    EXPECT_TRUE(waitUntil([&] { return popupWindow()->geometry() == RightEdgeDocking::dockFrame(visible, 400, 200); }));
    EXPECT_TRUE(waitUntil([&] { return frameOf(servedWindow).rect.width() < servedFrame.rect.width(); }));
    press(QStringLiteral("Escape"));
    // The full frame after a second round shows that docking again did not take the narrowed frame
    // for the one to restore.
    EXPECT_TRUE(waitUntil([&] { return frameOf(servedWindow) == servedFrame; }));
}

TEST_F(HintPopupToolsDesktopTest, ClosingTheLargePreviewGivesTheKeyboardBackToThePopup)
{
    TypingTarget target;
    ASSERT_TRUE(target.start());
    open();

    // The file need not exist: the test is about the preview's window and the focus, not about its
    // content.
    largePreview.showPreview(QStringLiteral("/nonexistent/capture.txt"));
    // Escape goes to the active window, so the preview has to be active first or the key would
    // close the popup instead.
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == largePreview.previewPanel(); }));
    press(QStringLiteral("Escape"));
    EXPECT_TRUE(waitUntil([&] { return !largePreview.previewPanel() && popupWindow()->isActiveWindow(); }));
    EXPECT_TRUE(popupWindow()->isVisible()) << "that Escape was the preview's";

    // Closing the popup closes an open preview with it.
    largePreview.showPreview(QStringLiteral("/nonexistent/capture.txt"));
    ASSERT_TRUE(waitUntil([&] { return largePreview.previewPanel() != nullptr; }));
    // Called on the controller, since an Escape pressed now could go to the preview alone, as
    // above.
    controller->closeAction();
    EXPECT_TRUE(waitUntil([&] { return !largePreview.previewPanel() && !popupWindow()->isVisible(); }));
    EXPECT_TRUE(X11TestWindows::focusIsOn(target.windowId()));
}
