/*
 * Drives a real popup window without a user: tests press keys and click buttons on its widgets,
 * then look at the view model, the fake host and what the test beds recorded, or change the model
 * and look at the widgets. The window is built on the first call of window() and kept for the rest
 * of the test. Work that the window puts off runs when settle() lets the pending events through,
 * so checks on such work come after it. A second fixture repeats the setup with no controller
 * behind the model.
 */
#include "popup/HintPopupWindow.h"

#include "HintPopupWindowTestBed.h"
#include "ShownText.h"

#include "paste/SpellbookView.h"
#include "popup/ClipboardContextSectionView.h"
#include "popup/ContextThumbnailView.h"
#include "popup/CustomTextField.h"
#include "popup/FooterMenuButton.h"
#include "popup/FooterSectionView.h"
#include "popup/HintPopupViewModel.h"
#include "popup/HintTitleBarAccessoryView.h"
#include "popup/HistorySectionView.h"
#include "popup/PopupBanner.h"

#include <QCoreApplication>
#include <QLayout>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A window over a view model whose controller is the fake host (or none), as the controller
// builds it.
class HintPopupWindowTest : public ::testing::Test {
protected:
    // bed is declared ahead of model, so the host whose address is passed here already exists.
    // Passing false gives the model a null controller.
    explicit HintPopupWindowTest(bool withController = true)
        : model(withController ? &bed.host : nullptr, bed.services())
    {
    }
    // Building late lets a test prepare the model or the bed before the window first reads them;
    // later calls return the same window.
    HintPopupWindow& window()
    {
        if (!m_window) {
            m_window = std::make_unique<HintPopupWindow>(
                model, [this] { ++closes; }, [this] { ++enterActions; }, windowBed.services());
        }
        return *m_window;
    }
    void settle() { QCoreApplication::processEvents(); }
    // Leaves a turn streaming, since nothing here ends it. The input becomes the turn's query, so
    // it has to be set before beginTurn().
    void streamTurn(const QString& query)
    {
        model.setHintInput(query);
        model.beginTurn();
    }

    HintPopupTestBed bed;
    HintPopupViewModel model;
    HintPopupWindowTestBed windowBed{bed};
    int closes = 0;
    int enterActions = 0;

private:
    // As the last member it is destroyed first, while the model, the beds and the counters its
    // callbacks write to still exist.
    std::unique_ptr<HintPopupWindow> m_window;
};

TEST_F(HintPopupWindowTest, TheInputAndTheViewModelFollowEachOther)
{
    QTest::keyClicks(window().inputField(), QStringLiteral("hello"));
    EXPECT_EQ(model.hintInput(), QStringLiteral("hello"));
    model.setHintInput(QStringLiteral("from elsewhere"));
    EXPECT_EQ(window().inputField()->text(), QStringLiteral("from elsewhere"));
}

TEST_F(HintPopupWindowTest, UpRecallsTheViewModelsEarlierQuestions)
{
    bed.hintHistory.record(QStringLiteral("earlier question"));
    window().inputField()->setFocus();
    QTest::keyClick(window().inputField(), Qt::Key_Up);
    EXPECT_EQ(model.hintInput(), QStringLiteral("earlier question"));
    EXPECT_EQ(window().inputField()->text(), QStringLiteral("earlier question"));
}

TEST_F(HintPopupWindowTest, SendRunsTheEnterActionAndStopReplacesItWhileAnAnswerStreams)
{
    model.switchToMode(HintPopupViewModel::askMode);
    // In ask mode an empty input leaves nothing to send. The button follows the change of input
    // below at once, with no settle() in between.
    EXPECT_FALSE(window().sendButton()->isEnabled());
    model.setHintInput(QStringLiteral("question"));
    EXPECT_TRUE(window().sendButton()->isEnabled());
    EXPECT_EQ(shownText(window().sendButton()->toolTip()), QStringLiteral("Send message to Quorbelle (↩︎)"));
    window().sendButton()->click();
    EXPECT_EQ(enterActions, 1);

    // The enter callback only counts, so the click above began no turn; one is begun by hand here.
    streamTurn(QStringLiteral("question"));
    // The window is never shown in this test, so isVisible() would be false for both buttons.
    // isVisibleTo() tells whether a button would show if the window did.
    EXPECT_TRUE(window().stopButton()->isVisibleTo(&window()));
    EXPECT_FALSE(window().sendButton()->isVisibleTo(&window()));
    window().stopButton()->click();
    EXPECT_FALSE(model.turns().last().isStreaming);
    EXPECT_FALSE(window().stopButton()->isVisibleTo(&window()));
}

TEST_F(HintPopupWindowTest, BannersShowTheirMessagesErrorAboveWarningAndGoWithThem)
{
    model.setErrorMessage(QStringLiteral("**Error:** <b>it</b> failed"));
    model.setWarningMessage(QStringLiteral("careful"));
    EXPECT_FALSE(window().errorBanner()->isHidden());
    EXPECT_EQ(window().errorBanner()->text(), QStringLiteral("**Error:** <b>it</b> failed")) << "shown as written";
    EXPECT_FALSE(window().warningBanner()->isHidden());
    // The banners get their final positions only once the window is shown and laid out. mapTo()
    // then puts both in window coordinates, where the smaller y is the higher one.
    window().resize(400, 500);
    window().show();
    settle();
    EXPECT_LT(window().errorBanner()->mapTo(&window(), QPoint()).y(),
              window().warningBanner()->mapTo(&window(), QPoint()).y());
    model.setErrorMessage(std::nullopt);
    EXPECT_TRUE(window().errorBanner()->isHidden());
}

// The selection makes the popup a follow-up; no event is processed after it, so the transcript's
// page is never made here (it belongs to the desktop tests).
TEST_F(HintPopupWindowTest, PillsShowWebSearchTheSelectionAndThePinnedSpell)
{
    EXPECT_NE(window().webSearchSwitch(), nullptr);
    window().webSearchSwitch()->click();
    settle();
    EXPECT_TRUE(model.webSearchEnabled());
    model.updateInitialSelection(QStringLiteral("two\nlines"));
    SpellSummary spell;
    spell.name = QStringLiteral("Polish");
    model.addContextItem(spell);
    // The selection holds one line break and so counts as 2 lines. In a follow-up the web search
    // pill stays, but its switch is no longer offered.
    EXPECT_EQ(window().pillTexts(), (QStringList{"web search", "Selected Text: 2 lines", "Spell: Polish"}));
    EXPECT_EQ(window().webSearchSwitch(), nullptr);

    // The selection pill's close button.
    QList<QToolButton*> closes = window().findChildren<QToolButton*>(QStringLiteral("pillClose"));
    // The buttons are found in the order of the pills, so index 1 belongs to the selection. The
    // size is asserted first because at(1) needs it. This local list hides the fixture's counter
    // of the same name.
    ASSERT_EQ(closes.size(), 3);
    closes.at(1)->click();
    EXPECT_EQ(model.initialUserSelection(), std::nullopt);
    EXPECT_EQ(window().pillTexts(), (QStringList{"web search", "Spell: Polish"}));
}

TEST_F(HintPopupWindowTest, ShowingFocusesTheInputAndFitsTheHeightAfterTheLayoutPass)
{
    window().show();
    window().activateWindow();
    // show() by itself asks for no fit. Two rounds of events follow, so that work queued during
    // the first round gets its turn as well.
    EXPECT_TRUE(bed.host.heightFits.isEmpty());
    settle();
    settle();
    EXPECT_EQ(bed.host.heightFits, QList<bool>{true});
    EXPECT_EQ(model.selectedMagicPasteModel(), bed.config.preferredPredictionModel());
    model.setShowSpells(true);
    model.setShowMagicClipboard(true);
    settle();
    EXPECT_EQ(bed.host.heightFits, (QList<bool>{true, true})) << "one fit for both changes";

    // What fills the lower panel arrives later, and is fitted only while its part is shown.
    model.updateCurrentSessionContextPaths({QStringLiteral("/captures/a.png")});
    settle();
    EXPECT_EQ(bed.host.heightFits.size(), 3) << "the session's captures";
    // Hiding the strip changes the height and makes the fourth fit. The captures that arrive
    // afterwards add none, so the count stays at 4 and does not reach 5.
    model.setShowMagicClipboard(false);
    settle();
    model.updateCurrentSessionContextPaths({QStringLiteral("/captures/b.png")});
    settle();
    EXPECT_EQ(bed.host.heightFits.size(), 4) << "hidden strip: only its own switch was fitted";
}

TEST_F(HintPopupWindowTest, TheTitleBarsRestoreLooksAtTheControllersKeptConversationAtEveryOpening)
{
    HintTitleBarAccessoryView* bar = window().titleBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(window().findChild<HintTitleBarAccessoryView*>() == bar) << "the bar is part of the window";
    EXPECT_EQ(window().closeButton()->toolTip(), QStringLiteral("Esc to close"));
    window().show();
    EXPECT_FALSE(bar->restoreButton()->isVisible()) << "nothing kept yet";
    // The restore button is brought up to date when the window opens, so the window is hidden here
    // and shown again once the host holds a snapshot.
    window().hide();

    model.setHintInput(QStringLiteral("Earlier question"));
    model.beginTurn();
    // Taken before the reset, while the model still holds the turn that the restore button has to
    // bring back.
    bed.host.kept = model.makeSnapshot();
    model.resetState();
    window().show();
    EXPECT_TRUE(bar->restoreButton()->isVisible());
    bar->restoreButton()->click();
    EXPECT_TRUE(model.isShowingLastPaste());
    ASSERT_EQ(model.turns().size(), 1);
    EXPECT_EQ(model.turns().first().query, QStringLiteral("Earlier question"));

    bar->dockButton()->click();
    EXPECT_EQ(bed.host.dockToggles, (QList<FakeHintPopupHost::DockToggle>{{200, true}})) << "docks 200 wide, animated";
}

TEST_F(HintPopupWindowTest, TheLowerPanelShowsThePartsTheUserTurnedOn)
{
    struct Case {
        bool clipboard;
        bool spells;
        bool panel;
        bool divider;
    };
    // One window serves all four cases, so each starts from the state the previous one left. The
    // divider is expected only when there are two parts to separate.
    for (const Case& c : {Case{false, false, false, false}, Case{true, false, true, false},
                          Case{false, true, true, false}, Case{true, true, true, true}}) {
        SCOPED_TRACE(testing::Message() << "clipboard " << c.clipboard << ", spells " << c.spells);
        model.setShowMagicClipboard(c.clipboard);
        model.setShowSpells(c.spells);
        EXPECT_EQ(window().lowerPanel()->isVisibleTo(&window()), c.panel);
        EXPECT_EQ(window().clipboardSection()->isVisibleTo(&window()), c.clipboard);
        EXPECT_EQ(window().spellbookView()->isVisibleTo(&window()), c.spells);
        const int parts = window().lowerPanel()->layout()->count();
        int shown = 0;
        // Counting every widget of the layout also catches a stray one: with both parts on, 1 + 1
        // and 1 for the divider make 3; with a single part on, the count is 1.
        for (int i = 0; i < parts; ++i) {
            shown += window().lowerPanel()->layout()->itemAt(i)->widget()->isVisibleTo(&window()) ? 1 : 0;
        }
        EXPECT_EQ(shown, int(c.clipboard) + int(c.spells) + int(c.divider));
    }

    // The options menu of the title bar is what turns them on.
    model.setShowMagicClipboard(false);
    QMenu* options = window().titleBar()->optionsMenu();
    // The menu is never opened, so the signal that opening would send is raised by hand before the
    // actions are read. The first action then turns the clipboard, just switched off, on again.
    Q_EMIT options->aboutToShow();
    options->actions().first()->trigger();
    EXPECT_TRUE(window().clipboardSection()->isVisibleTo(&window()));
}

TEST_F(HintPopupWindowTest, ThePlacedSectionsReachTheSessionThePreviewTheModesAndTheExtensionsPage)
{
    model.setShowMagicClipboard(true);
    model.updateCurrentSessionContextPaths({QStringLiteral("/captures/a.png"), QStringLiteral("/captures/b.txt")});
    ClipboardContextSectionView* strip = window().clipboardSection();
    const QList<ContextThumbnailView*> tiles = strip->tiles();
    ASSERT_EQ(tiles.size(), 2);
    // Tiles run from the last path to the first, so b.txt is the first tile and a.png the last.
    EXPECT_EQ(tiles.first()->path(), QStringLiteral("/captures/b.txt"));

    ASSERT_TRUE(tiles.first()->isSelected()) << "new captures are picked";
    tiles.first()->selectionButton()->click();
    EXPECT_FALSE(model.selectedContextPaths().contains(QStringLiteral("/captures/b.txt")));
    // The tiles are asked for again, so this check does not rest on a pointer taken before the
    // click.
    EXPECT_FALSE(strip->tiles().first()->isSelected());
    tiles.last()->previewButton()->click();
    EXPECT_EQ(windowBed.previews, QStringList{QStringLiteral("/captures/a.png")});
    strip->clearClipboardButton()->click();
    EXPECT_EQ(windowBed.newSessions, 1);
    EXPECT_EQ(model.contextPaths().size(), 2) << "the new session's files come through the shell";

    const QList<QAction*> modes = window().footer()->modePicker()->menu()->actions();
    ASSERT_EQ(modes.size(), 3);
    modes.at(2)->trigger();
    EXPECT_EQ(model.currentMode(), HintPopupViewModel::agentMode);

    QMenu* options = window().titleBar()->optionsMenu();
    Q_EMIT options->aboutToShow();
    // The item is found by its title, whatever its place in the menu. If no title matched, no
    // address would be opened and the comparison below would fail.
    for (QAction* action : options->actions()) {
        if (action->text() == HintTitleBarAccessoryView::manageExtensionsItem) {
            action->trigger();
        }
    }
    EXPECT_EQ(windowBed.workspace.openedUrls,
              QList<QUrl>{QUrl(QStringLiteral("https://app.example.com/extensions?device_id=device-7"))});
}

class HintPopupWindowWithoutControllerTest : public HintPopupWindowTest {
protected:
    HintPopupWindowWithoutControllerTest()
        : HintPopupWindowTest(false)
    {
    }
};

TEST_F(HintPopupWindowWithoutControllerTest, SendAndCloseDoNothing)
{
    model.switchToMode(HintPopupViewModel::agentMode);
    // Asserted so that a disabled button cannot be the reason why the click has no effect. In
    // agent mode it is enabled although no input was set.
    ASSERT_TRUE(window().sendButton()->isEnabled());
    window().sendButton()->click();
    window().closeButton()->click();
    EXPECT_EQ(enterActions, 0);
    EXPECT_EQ(closes, 0);
    window().show();
    EXPECT_FALSE(window().titleBar()->restoreButton()->isVisible());
    // No expectation follows: the test passes by getting through this click with a null
    // controller.
    window().titleBar()->dockButton()->click();
}

} // namespace
