/*
 * Checks the spell list as drawn on an X11 display: a fake backend's answer is loaded by the view
 * model, the view draws the model, and pointer events travel back through the view to the model,
 * the backend or the test's own recorders. The answer must be set before the model is built, and
 * the first load must end before the view is made; show() keeps that order. Loads, hovers and
 * clicks take effect through the event loop, so the tests poll for them before they compare
 * widgets, log lines and recorded calls.
 */
#include "paste/SpellbookView.h"

#include "SpellbookTestBed.h"
#include "X11TestPointer.h"

#include "core/ResourceManager.h"
#include "paste/SpellNameLabel.h"
#include "paste/SpellbookButton.h"
#include "paste/SpellbookViewModel.h"
#include "ui/SpellbookStyle.h"

#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;
using Spell = SpellbookTestBed::Spell;

class SpellbookViewDesktopTest : public ::testing::Test {
protected:
    // A real model over the FakeBackend, its first load ended, drawn by a view on the display.
    void show(const QList<Spell>& spells)
    {
        // Set before the model exists, because the model's first load asks for the list without a
        // further call from here.
        spellbook.answer(spells);
        model = std::make_unique<SpellbookViewModel>(nullptr, spellbook.services());
        ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !model->isLoadingSpells(); }));
        showView();
    }
    void showView()
    {
        // A pointer left over the place by an earlier test would hover a row as the view opens,
        // and a button's hover text moves its neighbours while a click is on its way.
        pointer.moveTo(QPoint(0, 0));
        view = std::make_unique<SpellbookView>(*model, resources);
        // The fixed width makes the layout tests repeatable: it is too narrow for a long name
        // beside three buttons.
        view->resize(320, view->sizeHint().height());
        view->move(40, 40);
        view->show();
        // The pointer acts on what is on the display, so a click sent before the window is exposed
        // would miss it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    static QPoint centreOf(const QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }
    // `row` must be the index of a row that was made; a huge list has fewer rows than spells.
    SpellbookButton* button(int row, SpellbookRow::Button which) const { return view->rows().at(row)->button(which); }
    void settle()
    {
        // The condition is never true, so this handles events for the whole 50 ms. It goes before
        // a check that something did not happen.
        BackendTestBed::waitUntil([] { return false; }, 50ms);
    }

    SpellbookTestBed spellbook;
    // Takes its logger from the test bed, so spellbook has to be declared above it.
    ResourceManager resources{QStringLiteral(QUORBELLE_TEST_RESOURCE_DIR), spellbook.bed.log.logger()};
    std::unique_ptr<SpellbookViewModel> model;
    // Declared after the model it refers to, so it is destroyed first.
    std::unique_ptr<SpellbookView> view;
    X11TestPointer pointer;
};

TEST_F(SpellbookViewDesktopTest, WithoutSpellsOnlyTheCaptionAndTheMessageShow)
{
    // An empty answer still ends the load, so this is the state after loading and not the one
    // during it.
    show({});
    EXPECT_TRUE(view->caption()->isVisible());
    EXPECT_EQ(view->caption()->text(), QStringLiteral("Spellbook: apply or cast reusable text templates"));
    EXPECT_TRUE(view->emptyMessage()->isVisible());
    EXPECT_EQ(view->emptyMessage()->text(),
              QStringLiteral("No spells found. Create some with Spellbook in the Quorbelle tray menu."));
    EXPECT_FALSE(view->list()->isVisible());
    EXPECT_FALSE(view->bottomBar()->isVisible());
}

TEST_F(SpellbookViewDesktopTest, WhileLoadingTheRefreshButtonSpinsAndIgnoresClicks)
{
    show({{"One", true, "2025-03-01T09:00:00Z"}});
    // Set after show(), so only the refresh is slow. The 1500 ms keep the load open while the
    // second click is made and checked.
    spellbook.answerLater({{"One", true, "2025-03-01T09:00:00Z"}}, 1500ms);
    pointer.click(centreOf(view->refreshButton()));
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return model->isLoadingSpells(); }));
    EXPECT_TRUE(view->refreshButton()->isBusy());
    EXPECT_FALSE(view->refreshButton()->isEnabled());

    pointer.click(centreOf(view->refreshButton()));
    // Gives the second click time to arrive; without it the count below could pass before the
    // click was handled.
    settle();
    EXPECT_EQ(spellbook.bed.log.linesContaining(QStringLiteral("SpellbookViewModel: Manual refresh requested")).size(),
              1);
    // The limit has to be longer than the 1500 ms for which the answer is held back.
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !model->isLoadingSpells(); }, 5s));
    EXPECT_FALSE(view->refreshButton()->isBusy());
    EXPECT_TRUE(view->refreshButton()->isEnabled());
    // One request for the first load and one for the first click; a second click that got through
    // would make it 3.
    EXPECT_EQ(spellbook.listRequests(), 2);
}

TEST_F(SpellbookViewDesktopTest, HoveringARowsCastButtonShowsItsTextForThatRowOnly)
{
    show({{"First", true, "2025-03-02T09:00:00Z"}, {"Second", false, "2025-03-01T09:00:00Z"}});
    pointer.moveTo(centreOf(button(0, SpellbookRow::Button::cast)));
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return model->hoveredCastSpellName() == QStringLiteral("First"); }));
    // The model knows of the hover before the text has fully appeared, so the opacity gets a wait
    // of its own.
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return button(0, SpellbookRow::Button::cast)->textOpacity() == 1.0; }));
    EXPECT_EQ(button(0, SpellbookRow::Button::cast)->tint(), SpellbookStyle::castPurple());
    EXPECT_EQ(button(1, SpellbookRow::Button::cast)->textOpacity(), 0.0);
    EXPECT_EQ(button(1, SpellbookRow::Button::cast)->tint(), SpellbookStyle::secondary());
    // The hover belongs to one button and not to the whole row: the view button beside it keeps
    // its text hidden.
    EXPECT_EQ(button(0, SpellbookRow::Button::view)->textOpacity(), 0.0);

    // Measured from the view's own size, so the pointer ends 60 pixels beyond its right and lower
    // edges: at a width of 320, x is 380 within the view.
    pointer.moveTo(view->mapToGlobal(QPoint(view->width() + 60, view->height() + 60)));
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !model->hoveredCastSpellName(); }));
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return button(0, SpellbookRow::Button::cast)->textOpacity() == 0.0; }));
    EXPECT_EQ(button(0, SpellbookRow::Button::cast)->tint(), SpellbookStyle::secondary());
}

TEST_F(SpellbookViewDesktopTest, TheListStaysAHundredPixelsHighAndScrolls)
{
    QList<Spell> many;
    for (int i = 0; i < 12; ++i) {
        many.append({QStringLiteral("Spell %1").arg(i), i % 2 == 0, QStringLiteral("2025-03-01T09:00:00Z")});
    }
    show(many);
    // Twelve spells are below the limit on shown rows, so each gets a row and the extra height has
    // to be scrolled.
    EXPECT_EQ(view->rows().size(), 12);
    EXPECT_EQ(view->list()->height(), SpellbookView::listHeight);
    // A maximum above 0 means that the rows are taller than the visible part of the list.
    EXPECT_GT(view->list()->verticalScrollBar()->maximum(), 0);

    // The wheel scrolls the rows within the list.
    pointer.wheel(centreOf(view->list()), 3);
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return view->list()->verticalScrollBar()->value() > 0; }));
    EXPECT_EQ(view->list()->height(), SpellbookView::listHeight);
}

// Twenty thousand spells open as quickly as a few: the list makes rows for the first ones and
// ends with how many more there are.
TEST_F(SpellbookViewDesktopTest, AHugeListShowsItsFirstSpellsAndCountsTheRest)
{
    QList<Spell> many;
    for (int i = 0; i < 20000; ++i) {
        many.append({QStringLiteral("Spell %1").arg(i), true, QStringLiteral("2025-03-01T09:00:00Z")});
    }
    show(many);
    // The limit follows from the note checked below: 20000 spells less the 19800 it counts leaves
    // 200 rows.
    ASSERT_EQ(view->rows().size(), SpellbookViewModel::shownSpellLimit);
    // The spells share one date, so the test expects them in the order in which they were
    // answered.
    EXPECT_EQ(view->rows().first()->spell().name, QStringLiteral("Spell 0"));
    EXPECT_EQ(view->list()->height(), SpellbookView::listHeight);

    view->list()->verticalScrollBar()->setValue(view->list()->verticalScrollBar()->maximum());
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return view->moreSpellsNote()->isVisible(); }));
    EXPECT_EQ(view->moreSpellsNote()->text(), QStringLiteral("19800 more spells. Open Spellbook to see them all."));
    // isVisible() is also true for a widget scrolled out of sight. Mapping the note into the
    // viewport's coordinates shows that part of it really is within the visible area.
    EXPECT_TRUE(view->list()->viewport()->rect().intersects(
        QRect(view->moreSpellsNote()->mapTo(view->list()->viewport(), QPoint()), view->moreSpellsNote()->size())));

    // Rows still work as in a short list.
    view->list()->verticalScrollBar()->setValue(0);
    // The list had to go back to the top first, as the pointer can only hit a row that is scrolled
    // into view.
    pointer.click(centreOf(button(0, SpellbookRow::Button::cast)));
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return spellbook.casts.size() == 1; }));
    EXPECT_EQ(spellbook.casts.first().name, QStringLiteral("Spell 0"));
}

TEST_F(SpellbookViewDesktopTest, NamesShowAsPlainTextCutAtTheirEndWithTheButtonsWhole)
{
    show({{"<b>x</b>", true, "2025-03-02T09:00:00Z"},
          {"A spell with a very long name that cannot possibly fit beside its three buttons", true,
           "2025-03-01T09:00:00Z"}});
    // The tags appear as typed; read as rich text, the name would be a bold "x".
    EXPECT_EQ(view->rows().at(0)->nameLabel()->shownText(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(view->rows().at(0)->dot()->toolTip(), QStringLiteral("Active spell"));

    const SpellbookRow* longRow = view->rows().at(1);
    EXPECT_TRUE(longRow->nameLabel()->shownText().endsWith(QStringLiteral("…")));
    // One line of text and two spare pixels: a name that wrapped onto a second line would be
    // taller.
    EXPECT_LE(longRow->nameLabel()->height(), longRow->nameLabel()->fontMetrics().height() + 2);
    for (auto which : {SpellbookRow::Button::view, SpellbookRow::Button::apply, SpellbookRow::Button::cast}) {
        const SpellbookButton* shown = longRow->button(which);
        // The name has to give way and not the buttons: each keeps at least the width it asks for
        // and lies wholly inside the row.
        EXPECT_GE(shown->width(), shown->sizeHint().width());
        EXPECT_TRUE(longRow->rect().contains(shown->geometry()));
    }
}

TEST_F(SpellbookViewDesktopTest, ClicksReachTheRightOperations)
{
    show({{"Q&A", true, "2025-03-02T09:00:00Z"}, {"Other", false, "2025-03-01T09:00:00Z"}});
    QList<SpellSummary> applied;
    model->onAddContextItem = [&](const SpellSummary& spell) { applied.append(spell); };
    QStringList pages;
    // Reads the page at the moment it is opened, so the tests below compare what it holds and not
    // where it was written.
    spellbook.workspace.whenFileOpened = [&](const QString& path) {
        QFile page(path);
        if (page.open(QIODevice::ReadOnly)) {
            pages << QString::fromUtf8(page.readAll());
        }
    };

    pointer.click(centreOf(button(0, SpellbookRow::Button::view)));
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return pages.size() == 1; }));
    // The "&" has to be encoded as %26; left as it is, it would end the value and the name would
    // arrive as "Q".
    EXPECT_TRUE(pages.last().contains(QStringLiteral("action=\"https://app.example.com/spellbook?name=Q%26A\"")));

    // The second row holds the inactive spell, so this and the cast below also show that an
    // inactive spell can be used.
    pointer.click(centreOf(button(1, SpellbookRow::Button::apply)));
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return applied.size() == 1; }));
    EXPECT_EQ(applied.first().name, QStringLiteral("Other"));

    pointer.click(centreOf(button(1, SpellbookRow::Button::cast)));
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return spellbook.casts.size() == 1; }));
    EXPECT_EQ(spellbook.casts.first(), (PromptOverride{QStringLiteral("Other"), QString(), QString()}));

    pointer.click(centreOf(view->openSpellbookButton()));
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return pages.size() == 2; }));
    // The closing quote right after the path matters: this button opens the page without a name,
    // unlike a row's view button.
    EXPECT_TRUE(pages.last().contains(QStringLiteral("action=\"https://app.example.com/spellbook\"")));

    pointer.click(centreOf(view->refreshButton()));
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return spellbook.listRequests() == 2; }));
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return !model->isLoadingSpells(); }));
    // The counts are compared once more at the end, to show that opening the page and refreshing
    // neither applied nor cast a spell.
    EXPECT_EQ(applied.size(), 1);
    EXPECT_EQ(spellbook.casts.size(), 1);
}
