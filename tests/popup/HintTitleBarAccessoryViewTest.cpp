/*
 * Checks the title bar in two steps. The first tests call its static functions, which work out the
 * restore button's state, the option rows and the extensions address from plain arguments, so no
 * widget is needed. The fixture's tests then click a live bar joined to a view model, a fake
 * workspace and counters. The kept conversation lives in the fixture and reaches the bar through a
 * callback, so a test sets it and then calls refresh(). Resets of the thread come after the click
 * that asks for them and are waited for.
 */
#include "HintPopupTestBed.h"
#include "TypingTarget.h"
#include "fakes/FakeWorkspace.h"

#include "popup/HintPopupViewModel.h"
#include "popup/HintTitleBarAccessoryView.h"

#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

using Accessory = HintTitleBarAccessoryView;

TEST(HintTitleBarAccessoryView, TheRestoreButtonFollowsTheKeptConversation)
{
    struct Case {
        bool hasSnapshot;
        bool showing;
        bool hovered;
        Accessory::RestoreButton expected;
    };
    // Without a snapshot the button is hidden and disabled. With one it is blue while hovered or
    // while the kept conversation is showing; in the latter case it stays visible but is disabled,
    // as there is nothing more to restore.
    const QList<Case> cases = {
        {false, false, false, {false, false, false, QStringLiteral("show previous")}},
        {true, false, false, {true, true, false, QStringLiteral("show previous")}},
        {true, false, true, {true, true, true, QStringLiteral("show previous")}},
        {true, true, false, {true, false, true, QStringLiteral("showing previous")}},
    };
    for (const Case& each : cases) {
        const Accessory::RestoreButton state =
            Accessory::restoreButtonState(each.hasSnapshot, each.showing, each.hovered);
        EXPECT_EQ(state.visible, each.expected.visible);
        EXPECT_EQ(state.enabled, each.expected.enabled);
        EXPECT_EQ(state.blue, each.expected.blue);
        EXPECT_EQ(state.toolTip, each.expected.toolTip);
    }
}

TEST(HintTitleBarAccessoryView, OnlyWriteModeOffersThePreviewOption)
{
    for (const QString& mode : {QStringLiteral("Write"), QStringLiteral("Ask"), QStringLiteral("Agent")}) {
        QStringList titles;
        // The three flags are, in order, the ticks of the clipboard, the spells and the preview,
        // as the checks at the end of this test show: true, false, true.
        for (const Accessory::OptionItem& item : Accessory::optionItems(mode, true, false, true)) {
            titles << item.title;
        }
        QStringList expected = {QStringLiteral("Show Magic Clipboard"), QStringLiteral("Show Spells"),
                                QStringLiteral("Manage Extensions")};
        if (mode == QStringLiteral("Write")) {
            expected << QStringLiteral("Show Preview Before Paste");
        }
        EXPECT_EQ(titles, expected) << mode.toStdString();
    }
    // Write mode is used because only there does a fourth item exist for at(3) to read.
    const QList<Accessory::OptionItem> items = Accessory::optionItems(QStringLiteral("Write"), true, false, true);
    EXPECT_EQ(items.at(0).checked, true);
    EXPECT_EQ(items.at(1).checked, false);
    EXPECT_FALSE(items.at(2).checked);
    EXPECT_EQ(items.at(3).checked, true);
}

TEST(HintTitleBarAccessoryView, TheExtensionsPageIsOpenedOnlyForAnAddress)
{
    const QUrl webapp(QStringLiteral("https://app.example.com"));
    EXPECT_EQ(Accessory::manageExtensionsUrl(webapp, QStringLiteral("0A1B-22")),
              QUrl(QStringLiteral("https://app.example.com/extensions?device_id=0A1B-22")));
    // An id with spaces gives no address, and neither does an empty base address, even with a
    // well-formed id.
    EXPECT_FALSE(Accessory::manageExtensionsUrl(webapp, QStringLiteral("bad id with spaces")));
    EXPECT_FALSE(Accessory::manageExtensionsUrl(QUrl(), QStringLiteral("0A1B")));
}

class HintTitleBarAccessoryViewTest : public ::testing::Test {
protected:
    // The callbacks capture the fixture and read its fields when called, so a snapshot assigned
    // after the bar was built is still found.
    Accessory::Services services()
    {
        return Accessory::Services{
            .workspace = workspace,
            .lastSnapshot = [this] { return lastSnapshot; },
            .toggleSnapRightEdge = [this] { ++dockToggles; },
            .deviceId = [] { return QStringLiteral("device-7"); },
            .webappURL = QUrl(QStringLiteral("https://app.example.com")),
        };
    }

    HintPopupTestBed bed;
    HintPopupViewModel model{&bed.host, bed.services()};
    FakeWorkspace workspace;
    std::optional<HintPopupSnapshot> lastSnapshot;
    int dockToggles = 0;
    int closes = 0;
    // Declared last because its initializer uses the model and, through services(), the workspace.
    // It is also destroyed first, before the fields its callbacks refer to.
    Accessory bar{model, [this] { ++closes; }, services()};
};

TEST_F(HintTitleBarAccessoryViewTest, RestoresTheKeptConversationAndStartsANewThread)
{
    EXPECT_TRUE(bar.restoreButton()->isHidden());
    model.setHintInput(QStringLiteral("Earlier question"));
    model.beginTurn();
    // The snapshot has to be taken before startNewThread(), while the turn is still in the model.
    lastSnapshot = model.makeSnapshot();
    model.startNewThread();
    bar.refresh();
    EXPECT_FALSE(bar.restoreButton()->isHidden());
    EXPECT_EQ(bar.restoreButton()->toolTip(), QStringLiteral("show previous"));

    bar.restoreButton()->click();
    EXPECT_TRUE(model.isShowingLastPaste());
    EXPECT_EQ(model.turns().size(), 1);
    EXPECT_FALSE(bar.restoreButton()->isEnabled());
    EXPECT_EQ(bar.restoreButton()->toolTip(), QStringLiteral("showing previous"));

    bar.newThreadButton()->click();
    // The reset follows the click.
    EXPECT_EQ(model.turns().size(), 1);
    // Asserted, because the checks after it describe the state once the reset has run.
    ASSERT_TRUE(waitUntil([&] { return model.turns().isEmpty(); }));
    EXPECT_FALSE(model.isShowingLastPaste());
    EXPECT_EQ(bar.restoreButton()->toolTip(), QStringLiteral("show previous"));
    EXPECT_EQ(closes, 0);
}

TEST_F(HintTitleBarAccessoryViewTest, TheDockButtonAndTheOptionsActOnTheirTargets)
{
    bar.dockButton()->click();
    EXPECT_EQ(dockToggles, 1);

    // Raises aboutToShow before each search, so the items are read as they would be at an opening
    // in the current mode. It returns true after triggering the item with this title and false
    // when there is none.
    const auto choose = [&](const QString& title) {
        Q_EMIT bar.optionsMenu()->aboutToShow();
        for (QAction* action : bar.optionsMenu()->actions()) {
            if (action->text() == title) {
                action->trigger();
                return true;
            }
        }
        return false;
    };
    // The value is read first and its opposite expected, so the test holds whatever the default
    // is.
    const bool clipboard = model.showMagicClipboard();
    ASSERT_TRUE(choose(QStringLiteral("Show Magic Clipboard")));
    EXPECT_EQ(model.showMagicClipboard(), !clipboard);
    const bool spells = model.showSpells();
    ASSERT_TRUE(choose(QStringLiteral("Show Spells")));
    EXPECT_EQ(model.showSpells(), !spells);
    ASSERT_TRUE(choose(QStringLiteral("Manage Extensions")));
    EXPECT_EQ(workspace.openedUrls,
              QList<QUrl>{QUrl(QStringLiteral("https://app.example.com/extensions?device_id=device-7"))});

    // Turning the preview off empties a thread that has turns.
    model.setIsPreviewEnabled(true);
    model.setHintInput(QStringLiteral("Question"));
    model.beginTurn();
    ASSERT_TRUE(choose(QStringLiteral("Show Preview Before Paste")));
    EXPECT_FALSE(model.isPreviewEnabled());
    EXPECT_TRUE(waitUntil([&] { return model.turns().isEmpty(); }));

    // The mode changes while the bar lives on; the next search must no longer find the preview
    // option.
    model.switchToMode(QStringLiteral("Ask"));
    EXPECT_FALSE(choose(QStringLiteral("Show Preview Before Paste")));
}
