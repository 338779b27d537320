#include "popup/HintPopupController.h"

#include "HintPopupControllerTestBed.h"
#include "QtPrinters.h"
#include "TaskOutcome.h"

#include "core/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

class HintPopupControllerToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bed.focus(mail, 77);
        bed.windows.focusedWindows = {{501, 77}, {502, 88}};
        bed.windows.windowFrames = {{77, WindowFrame{QRect(100, 50, 1800, 700), false}},
                                    {88, WindowFrame{QRect(0, 0, 1920, 1050), true}}};
    }
    HintPopupViewModel& model() { return controller.viewModel(); }
    void open(bool reset = true) { runTask(controller.showWindowAsync(reset, std::nullopt)); }
    void close() { runTask(controller.closeWindowAsync()); }

    HintPopupControllerTestBed bed;
    HintPopupController controller{bed.services(), bed.popup.services()};
    const RunningApplication mail = HintPopupTestBed::application(QStringLiteral("Mail"), QStringLiteral("org.mail"), 501);
    const RunningApplication notes =
        HintPopupTestBed::application(QStringLiteral("Notes"), QStringLiteral("org.notes"), 502);
};

} // namespace

TEST_F(HintPopupControllerToolsTest, DockingNarrowsTheWindowsTheUserGoesToAndUndockingPutsEverythingBack)
{
    open();
    const QRect undockedFrame = bed.panel->currentFrame;
    const QSize undockedMinimum = bed.panel->minimum;
    const QSize undockedMaximum = bed.panel->maximum;

    controller.toggleSnapRightEdge(HintPopupController::dockedDefaultWidth, true);
    EXPECT_TRUE(model().isSnappedRight());
    EXPECT_EQ(bed.panel->currentFrame, QRect(1520, 0, 400, 1050));
    EXPECT_EQ(bed.panel->minimum, QSize(150, 1050));
    EXPECT_EQ(bed.panel->maximum, QSize(1920, 1050));
    EXPECT_EQ(bed.windows.windowFrames.value(77).rect, QRect(100, 50, 1420, 700));

    // Another application in front while docked: its window is narrowed too, maximised or not.
    bed.focus(notes, 88);
    ASSERT_TRUE(HintPopupControllerTestBed::waitUntil([&] { return bed.windows.windowFrames.value(88).rect.width() == 1520; }));
    EXPECT_FALSE(bed.windows.windowFrames.value(88).maximizedHorizontally);

    controller.toggleSnapRightEdge(HintPopupController::dockedDefaultWidth, true);
    EXPECT_FALSE(model().isSnappedRight());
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
    close();
    EXPECT_EQ(bed.popup.spells.bed.defaults.boolValue(HintPopupController::snappedRightKey), true);
    EXPECT_EQ(bed.windows.windowFrames.value(77).rect.width(), 1800) << "restored at closing";

    bed.focus(mail, 77);
    open();
    EXPECT_TRUE(model().isSnappedRight());
    EXPECT_EQ(bed.panel->currentFrame.right(), 1919);
    EXPECT_EQ(bed.panel->currentFrame.height(), 1050);
    EXPECT_EQ(bed.windows.windowFrames.value(77).rect.width(), 1420);
}

TEST_F(HintPopupControllerToolsTest, ReturnOnTheEmptyInputPastesThePreviewBack)
{
    open();
    model().switchToMode(QStringLiteral("Write"));
    model().setIsPreviewEnabled(true);
    model().setHintInput(QStringLiteral("Reply to Anna"));
    model().beginTurn();
    model().appendToLastTurn(QStringLiteral("Here is the reply."), TurnContentKind::response);
    model().appendToLastTurn(QStringLiteral("Dear Anna, thanks!"), TurnContentKind::pastePreview);
    model().finishPreviewUpdate();

    runTask(controller.triggerEnterActionAsync());
    ASSERT_TRUE(HintPopupControllerTestBed::waitUntil([&] { return !controller.pasteBack().isRunning() && !bed.pastedBack.isEmpty(); }));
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
    model().switchToMode(QStringLiteral("Write"));
    model().setIsPreviewEnabled(true);
    model().setHintInput(QStringLiteral("Reply"));
    model().beginTurn();
    model().appendToLastTurn(QStringLiteral("Answer"), TurnContentKind::response);
    model().appendToLastTurn(QStringLiteral("Pasted text"), TurnContentKind::pastePreview);
    model().finishPreviewUpdate();
    bed.pastedLook = Qt::white;

    runTask(controller.triggerEnterActionAsync());
    ASSERT_TRUE(HintPopupControllerTestBed::waitUntil([&] { return model().errorMessage().has_value(); }));
    EXPECT_EQ(model().errorMessage(), QStringLiteral("Paste failed: please re-select the paste area in the target app"));
    EXPECT_TRUE(bed.panel->visible);
    EXPECT_EQ(bed.panel->currentFrame.topLeft(), origin);
    EXPECT_EQ(model().turns().size(), 1) << "the thread comes back with the popup";
}
