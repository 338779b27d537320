#include "popup/HintPopupWindow.h"

#include "HintPopupTestBed.h"
#include "fakes/FakeWorkspace.h"

#include "core/ResourceManager.h"
#include "popup/CustomTextField.h"
#include "popup/HintPopupViewModel.h"
#include "popup/HistorySectionView.h"
#include "popup/PopupBanner.h"

#include <QCoreApplication>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A window over a view model whose controller is the fake host (or none), as the controller
// builds it.
class HintPopupWindowTest : public ::testing::Test {
protected:
    explicit HintPopupWindowTest(bool withController = true)
        : model(withController ? &bed.host : nullptr, bed.services())
    {
    }
    HintPopupWindow& window()
    {
        if (!m_window) {
            m_window = std::make_unique<HintPopupWindow>(
                model, [this] { ++closes; }, [this] { ++enterActions; },
                HintPopupWindowServices{workspace, bed.pasteboard, resources, bed.config, bed.spells.bed.log.logger()});
        }
        return *m_window;
    }
    void settle() { QCoreApplication::processEvents(); }
    void streamTurn(const QString& query)
    {
        model.setHintInput(query);
        model.beginTurn();
    }

    HintPopupTestBed bed;
    HintPopupViewModel model;
    FakeWorkspace workspace;
    ResourceManager resources{QStringLiteral(QUORBELLE_TEST_RESOURCE_DIR), bed.spells.bed.log.logger()};
    int closes = 0;
    int enterActions = 0;

private:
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
    EXPECT_FALSE(window().sendButton()->isEnabled());
    model.setHintInput(QStringLiteral("question"));
    EXPECT_TRUE(window().sendButton()->isEnabled());
    EXPECT_EQ(window().sendButton()->toolTip(), QStringLiteral("Send message to Quorbelle (↩︎)"));
    window().sendButton()->click();
    EXPECT_EQ(enterActions, 1);

    streamTurn(QStringLiteral("question"));
    EXPECT_TRUE(window().stopButton()->isVisibleTo(&window()));
    EXPECT_FALSE(window().sendButton()->isVisibleTo(&window()));
    window().stopButton()->click();
    EXPECT_FALSE(model.turns().last().isStreaming);
    EXPECT_FALSE(window().stopButton()->isVisibleTo(&window()));
}

TEST_F(HintPopupWindowTest, BannersShowTheirMessagesErrorAboveWarningAndGoWithThem)
{
    model.setErrorMessage(QStringLiteral("**Error:** it failed"));
    model.setWarningMessage(QStringLiteral("careful"));
    EXPECT_FALSE(window().errorBanner()->isHidden());
    EXPECT_EQ(window().errorBanner()->text(), QStringLiteral("Error: it failed"));
    EXPECT_FALSE(window().warningBanner()->isHidden());
    window().resize(400, 500);
    window().show();
    settle();
    EXPECT_LT(window().errorBanner()->mapTo(&window(), QPoint()).y(), window().warningBanner()->mapTo(&window(), QPoint()).y());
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
    EXPECT_EQ(window().pillTexts(),
              (QStringList{"web search", "Selected Text: 2 lines", "Spell: Polish"}));
    EXPECT_EQ(window().webSearchSwitch(), nullptr);

    // The selection pill's close button.
    QList<QToolButton*> closes = window().findChildren<QToolButton*>(QStringLiteral("pillClose"));
    ASSERT_EQ(closes.size(), 3);
    closes.at(1)->click();
    EXPECT_EQ(model.initialUserSelection(), std::nullopt);
    EXPECT_EQ(window().pillTexts(), (QStringList{"web search", "Spell: Polish"}));
}

TEST_F(HintPopupWindowTest, ShowingFocusesTheInputAndFitsTheHeightAfterTheLayoutPass)
{
    window().show();
    window().activateWindow();
    EXPECT_TRUE(bed.host.heightFits.isEmpty());
    settle();
    settle();
    EXPECT_EQ(bed.host.heightFits, QList<bool>{true});
    EXPECT_EQ(model.selectedMagicPasteModel(), bed.config.preferredPredictionModel());
    model.setShowSpells(true);
    model.setShowMagicClipboard(true);
    settle();
    EXPECT_EQ(bed.host.heightFits, (QList<bool>{true, true})) << "one fit for both changes";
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
    ASSERT_TRUE(window().sendButton()->isEnabled());
    window().sendButton()->click();
    window().closeButton()->click();
    EXPECT_EQ(enterActions, 0);
    EXPECT_EQ(closes, 0);
}

} // namespace
