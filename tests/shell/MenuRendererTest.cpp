/*
 * Renders a heading and an ordinary row into a menu, then checks the heading's label, its colours,
 * and that triggering it leaves the choice callback uncalled.
 */
#include "shell/MenuRenderer.h"

#include <QLabel>
#include <QWidgetAction>
#include <gtest/gtest.h>

TEST(MenuRendererTest, AHeadingIsSmallTextInTheSecondaryColourAndChoosesNothing)
{
    MenuItem heading;
    heading.kind = MenuItem::Kind::heading;
    heading.title = QStringLiteral("Cheat Sheet & more");
    heading.enabled = false;
    MenuItem row;
    row.title = QStringLiteral("Magic Copy");
    row.action = MenuAction::magicCopy;
    int chosen = 0;
    const std::unique_ptr<QMenu> menu =
        MenuRenderer::render({heading, row}, [&](const MenuItem&, QAction*) { ++chosen; });

    ASSERT_EQ(menu->actions().size(), 2);
    auto* action = qobject_cast<QWidgetAction*>(menu->actions().first());
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->isEnabled());
    // A single & in an action's text marks a mnemonic, so the title is doubled there, while the
    // plain-text label below keeps it as written.
    EXPECT_EQ(action->text(), QStringLiteral("Cheat Sheet && more"));
    auto* label = qobject_cast<QLabel*>(action->defaultWidget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Cheat Sheet & more"));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->font().pointSize(), 11);
    const QColor secondary = menu->palette().color(QPalette::Active, QPalette::PlaceholderText);
    // The heading is disabled, so its label may be drawn from the Disabled colour group; both
    // groups must therefore give the same secondary colour.
    EXPECT_EQ(label->palette().color(QPalette::Disabled, QPalette::WindowText), secondary);
    EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), secondary);
    EXPECT_NE(secondary, menu->palette().color(QPalette::Active, QPalette::Text));

    // trigger() does nothing on a disabled action, so the two triggers add up to 1.
    action->trigger();
    menu->actions().last()->trigger();
    EXPECT_EQ(chosen, 1);
}
