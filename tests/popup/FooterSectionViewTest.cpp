/*
 * Checks the popup's footer in two layers. The static helpers, which map a mode to its symbol and
 * shortcut and a generation to its status text, are called directly with tables of inputs. The
 * fixture then builds a real footer on a real view model and checks both directions: triggering a
 * menu entry changes the model, and changing the model updates labels, check marks and the status
 * line.
 */
#include "HintPopupTestBed.h"
#include "LogLines.h"
#include "ShortcutKeysAsShipped.h"
#include "TypingTarget.h"

#include "popup/FooterMenuButton.h"
#include "popup/FooterSectionView.h"
#include "popup/HintPopupViewModel.h"

#include <QLabel>
#include <QMenu>
#include <gtest/gtest.h>

// A mode that is not known, such as "Draw" or an empty name, falls back to the question mark and a
// bare "Alt".
TEST(FooterSectionView, ModesShowTheirSymbolAndShortcut)
{
    const QList<std::tuple<QString, QString, QString>> cases = {
        {QStringLiteral("Write"), QStringLiteral("pencil"), QStringLiteral("Alt+W")},
        {QStringLiteral("Ask"), QStringLiteral("bubble.left"), QStringLiteral("Alt+L")},
        {QStringLiteral("Agent"), QStringLiteral("infinity"), QStringLiteral("Alt+I")},
        {QStringLiteral("Draw"), QStringLiteral("questionmark"), QStringLiteral("Alt")},
        {QString(), QStringLiteral("questionmark"), QStringLiteral("Alt")},
    };
    for (const auto& [mode, symbol, hint] : cases) {
        EXPECT_EQ(FooterSectionView::modeSymbol(mode), symbol) << mode.toStdString();
        EXPECT_EQ(FooterSectionView::modeHint(mode, shortcutKeysAsShipped()), hint) << mode.toStdString();
    }
}

TEST(FooterSectionView, AModesHintIsItsShortcutAsBoundNow)
{
    // Chat Mode remapped, Write Mode cleared.
    const ShortcutText remapped = [](const ShortcutName& name) -> std::optional<QString> {
        if (name == ShortcutName::showChat()) {
            return QStringLiteral("Ctrl+Alt+K");
        }
        return name == ShortcutName::writeMode() ? std::nullopt : shortcutKeysAsShipped()(name);
    };
    EXPECT_EQ(FooterSectionView::modeHint(QStringLiteral("Ask"), remapped), QStringLiteral("Ctrl+Alt+K"));
    // A known mode without a shortcut gets an empty hint, not the bare "Alt" of an unknown mode.
    EXPECT_EQ(FooterSectionView::modeHint(QStringLiteral("Write"), remapped), QString());
    EXPECT_EQ(FooterSectionView::modeHint(QStringLiteral("Agent"), remapped), QStringLiteral("Alt+I"));
}

TEST(FooterSectionView, TheDotsCycleAndTheStatusFollowsTheGeneration)
{
    // Frames are padded to three characters. Text outside the cycle, such as four dots or nothing,
    // starts again at the first frame.
    const QList<std::pair<QString, QString>> dots = {
        {QStringLiteral(".  "), QStringLiteral(".. ")},
        {QStringLiteral(".. "), QStringLiteral("...")},
        {QStringLiteral("..."), QStringLiteral(".  ")},
        {QStringLiteral("...."), QStringLiteral(".  ")},
        {QString(), QStringLiteral(".  ")},
    };
    for (const auto& [now, next] : dots) {
        EXPECT_EQ(FooterSectionView::nextDots(now), next) << now.toStdString();
    }

    const QString thinking = QStringLiteral("thinking...");
    const QString dotsNow = QStringLiteral(".. ");
    struct Case {
        std::optional<QString> generation;
        bool preview;
        std::optional<QString> status;
    };
    // The three dots at the end of the generation text give way to the current frame:
    // "thinking..." with ".. " becomes "thinking.. ". A running generation outranks the preview
    // setting; when idle, only a switched-off preview has something to say.
    const QList<Case> cases = {
        {thinking, true, QStringLiteral("thinking.. ")},
        {thinking, false, QStringLiteral("thinking.. ")},
        {QStringLiteral("generating..."), true, QStringLiteral("generating.. ")},
        {std::nullopt, false, QStringLiteral("preview answer: off")},
        {std::nullopt, true, std::nullopt},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(FooterSectionView::statusText(each.generation, dotsNow, each.preview), each.status);
    }
}

class FooterSectionViewTest : public ::testing::Test {
protected:
    // The order matters: the model is built from the bed and the footer from both, and destruction
    // runs the other way round.
    HintPopupTestBed bed;
    HintPopupViewModel model{&bed.host, bed.services()};
    FooterSectionView footer{model, bed.spells.bed.log.logger(), shortcutKeysAsShipped()};
};

TEST_F(FooterSectionViewTest, ThePickersShowAndChangeTheModeAndTheModel)
{
    // Clears the selection first, so that the picker shows its placeholder and no entry is
    // checked.
    model.setSelectedMagicPasteModel(std::nullopt);
    EXPECT_EQ(footer.modelPicker()->label(), QStringLiteral("Select Model"));
    EXPECT_EQ(footer.modelPicker()->toolTip(), QStringLiteral("Select Magic Paste Model"));

    const QList<QAction*> modes = footer.modePicker()->menu()->actions();
    QStringList titles;
    for (QAction* action : modes) {
        titles << action->text();
    }
    EXPECT_EQ(titles,
              QStringList({QStringLiteral("Write Mode"), QStringLiteral("Ask Mode"), QStringLiteral("Agent Mode")}));
    // Index 1 is Ask Mode. The menu title carries the word "Mode", while the model and the
    // picker's label hold just "Ask".
    modes.at(1)->trigger();
    EXPECT_EQ(model.currentMode(), QStringLiteral("Ask"));
    EXPECT_EQ(footer.modePicker()->label(), QStringLiteral("Ask"));
    EXPECT_EQ(footer.modePicker()->hint(), QStringLiteral("Alt+L"));
    EXPECT_GE(lineOf(logMessages(bed.spells.bed.log.lines()), QStringLiteral("DEBUG Selected mode: Ask")), 0);

    const QList<QAction*> models = footer.modelPicker()->menu()->actions();
    // The checks below pair menu entries with models by position, so both lists must have the same
    // length.
    ASSERT_EQ(models.size(), model.availableMagicPasteModels().size());
    // Collects all checked positions instead of looking for one, so a mark left behind on the
    // previous model would show up as a second index.
    const auto checkedItems = [&models] {
        QList<qsizetype> checked;
        for (qsizetype i = 0; i < models.size(); ++i) {
            if (models[i]->isChecked()) {
                checked << i;
            }
        }
        return checked;
    };
    EXPECT_EQ(checkedItems(), QList<qsizetype>()) << "no model selected";
    models.last()->trigger();
    EXPECT_EQ(model.selectedMagicPasteModel(), model.availableMagicPasteModels().last());
    EXPECT_EQ(footer.modelPicker()->label(), model.availableMagicPasteModels().last().displayName());
    EXPECT_EQ(checkedItems(), QList<qsizetype>({models.size() - 1}));
    model.setSelectedMagicPasteModel(model.availableMagicPasteModels().first());
    EXPECT_EQ(checkedItems(), QList<qsizetype>({0})) << "the mark follows a choice made elsewhere";
}

TEST_F(FooterSectionViewTest, TheStatusRunsItsDotsWhileATurnIsGenerated)
{
    model.setIsPreviewEnabled(false);
    EXPECT_EQ(footer.status()->text(), QStringLiteral("preview answer: off"));
    EXPECT_EQ(footer.status()->toolTip(), QStringLiteral("Your answer will get pasted straight to the app."));
    model.setIsPreviewEnabled(true);
    EXPECT_TRUE(footer.status()->isHidden());

    // beginTurn takes no argument, so the question has to be in the input before it is called.
    model.setHintInput(QStringLiteral("Summarise"));
    model.beginTurn();
    EXPECT_TRUE(footer.isDotAnimationRunning());
    EXPECT_EQ(footer.status()->text(), QStringLiteral("thinking.  "));
    EXPECT_TRUE(footer.status()->toolTip().isEmpty());
    // A running animation is not restarted by further changes.
    EXPECT_TRUE(waitUntil([&] { return footer.animatedDots() == QStringLiteral(".. "); }));
    // The first response text turns "thinking" into "generating" while the frame stays at ".. ",
    // so the animation carries on across the change.
    model.appendToLastTurn(QStringLiteral("Short answer"), TurnContentKind::response);
    EXPECT_EQ(footer.status()->text(), QStringLiteral("generating.. "));

    model.finishPreviewUpdate();
    EXPECT_FALSE(footer.isDotAnimationRunning());
    // The dots rest at "...", whose successor is ".  ", the first frame of the cycle. With the
    // preview on and no turn running, the status is hidden again.
    EXPECT_EQ(footer.animatedDots(), QStringLiteral("..."));
    EXPECT_TRUE(footer.status()->isHidden());
}
