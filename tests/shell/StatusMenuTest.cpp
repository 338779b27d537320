/*
 * Checks the tray menu as data, without showing any widget. A state goes into the builder, and the
 * returned rows are flattened to one string, so a single comparison covers titles, order,
 * enabling, check marks and nesting. Most tests start from a state without problems and change
 * only what they are about. Expected strings must be updated whenever a row is added, moved or
 * renamed.
 */
#include "shell/StatusMenu.h"

#include <gtest/gtest.h>

namespace {

// Passed as the available actions, this is the full feature set. Leaving an action out can remove
// its row or disable it, depending on the row.
const QSet<MenuAction> everyAction{
    MenuAction::showAuth,
    MenuAction::showPermissions,
    MenuAction::showTutorial,
    MenuAction::openManual,
    MenuAction::openUsecases,
    MenuAction::magicCopy,
    MenuAction::enrichedPaste,
    MenuAction::castSpell,
    MenuAction::flushCurrentSession,
    MenuAction::openSpellbookEditor,
    MenuAction::openPersonalization,
    MenuAction::showManageExtensionsWindow,
    MenuAction::selectEnrichedPasteModel,
    MenuAction::showShortcuts,
    MenuAction::hideDockIcon,
    MenuAction::showDockIcon,
    MenuAction::showQuickAccess,
    MenuAction::checkForUpdates,
    MenuAction::sendFeedback,
    MenuAction::terminate,
};

// The rows as "title", "title (off)", "title [x]" (checked) or "-"; a submenu's rows follow in braces.
QString describe(const QList<MenuItem>& items)
{
    QStringList rows;
    for (const MenuItem& item : items) {
        if (item.kind == MenuItem::Kind::separator) {
            rows << QStringLiteral("-");
            continue;
        }
        QString row = item.title;
        if (!item.enabled) {
            row += QStringLiteral(" (off)");
        }
        if (item.checked) {
            row += QStringLiteral(" [x]");
        }
        // A key goes after the off and check marks and before a submenu's braces, as in "Cast
        // Spell Alt+Shift+X".
        if (!item.keyEquivalent.isEmpty()) {
            row += QStringLiteral(" ") + item.keyEquivalent.toString();
        }
        if (item.kind == MenuItem::Kind::submenu) {
            // The recursion uses the same separator inside the braces, so nested menus of any
            // depth read like the top level.
            row += QStringLiteral(" {") + describe(item.items) + QStringLiteral("}");
        }
        rows << row;
    }
    return rows.join(QStringLiteral(" | "));
}

// The problem-free starting state: signed up, permissions granted and a known model selected. The
// connection status, activation policy and key lookup keep the defaults of State unless a test
// sets them.
StatusMenu::State fine(QSet<MenuAction> available = everyAction)
{
    StatusMenu::State state;
    state.isAuthCompleted = true;
    state.permissionsGranted = true;
    state.selectedModelIdentifier = QStringLiteral("claude-sonnet-4-20250514");
    state.availableActions = std::move(available);
    return state;
}

} // namespace

TEST(StatusMenuTest, TheWholeMenuWhenEveryFeatureExists)
{
    StatusMenu::State state = fine();
    // The lookup is by shortcut name, and an empty sequence leaves the row without a key. Only
    // castSpell gets one here, so the Ctrl+Q of the Quit row comes from the builder itself.
    state.keyEquivalent = [](const QString& name) {
        return name == QLatin1String("castSpell") ? QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_X) : QKeySequence();
    };
    // With no problem there is no status line, and the menu begins with the manual. The Cheat
    // Sheet row is disabled even though every action is available.
    EXPECT_EQ(describe(StatusMenu::build(state)).toStdString(),
              "Manual & Tutorials {Show Tutorial | - | Open Full Manual | Open Usecase Examples | - | "
              "Cheat Sheet (off) | Magic Copy | Magic Paste | Cast Spell Alt+Shift+X | Clear Clipboard} | - | - | "
              "Spellbook | Personalize | Manage Extensions | - | "
              "Settings {Magic Paste Model {Claude 4 Sonnet [x] | Claude 3.5 Sonnet | Claude 3.7 Sonnet | "
              "Claude 3.5 Haiku | - | Gemini 2.5 Flash | Gemini 2.5 Pro} | Remap Shortcuts | Hide from Taskbar} | - | "
              "About Quorbelle | Check for Updates... | Join our Slack | - | Quit Quorbelle Ctrl+Q");
}

TEST(StatusMenuTest, StatusLineAndRestrictionFollowTheFirstProblem)
{
    // Lacks, among others, the sign-in, permission and update actions. The About and update rows
    // then disappear, whereas the status lines remain as disabled text.
    const QSet<MenuAction> someActions{MenuAction::showTutorial,
                                       MenuAction::openManual,
                                       MenuAction::openUsecases,
                                       MenuAction::openSpellbookEditor,
                                       MenuAction::openPersonalization,
                                       MenuAction::showManageExtensionsWindow,
                                       MenuAction::selectEnrichedPasteModel,
                                       MenuAction::sendFeedback,
                                       MenuAction::terminate};
    const struct {
        const char* name;
        APIConnectionStatus status;
        bool signedUp;
        bool permissions;
        QSet<MenuAction> available;
        const char* topLevel;
    } cases[] = {
        {"unreachable", APIConnectionStatus::unhealthy, false, false, everyAction,
         "⚠️ Server connection lost - Retrying... (off) | - | Manual & Tutorials (off) | - | - | Spellbook (off) | "
         "Personalize (off) | Manage Extensions (off) | - | Settings (off) | - | About Quorbelle (off) | "
         "Check for Updates... (off) | Join our Slack (off) | - | Quit Quorbelle"},
        // Not signed up outranks a missing permission.
        {"not signed up", APIConnectionStatus::healthy, false, false, everyAction,
         "Authentication Required | - | Manual & Tutorials (off) | - | - | Spellbook (off) | Personalize (off) | "
         "Manage Extensions (off) | - | Settings (off) | - | About Quorbelle (off) | Check for Updates... (off) | "
         "Join our Slack (off) | - | Quit Quorbelle"},
        {"permission missing", APIConnectionStatus::healthy, true, false, everyAction,
         "Missing Required Permissions | - | Manual & Tutorials (off) | - | - | Spellbook (off) | Personalize (off) | "
         "Manage Extensions (off) | - | Settings (off) | - | About Quorbelle (off) | "
         "Check for Updates... (off) | Join our Slack (off) | - | Quit Quorbelle"},
        {"all fine", APIConnectionStatus::healthy, true, true, everyAction,
         "Manual & Tutorials | - | - | Spellbook | Personalize | Manage Extensions | - | Settings | - | "
         "About Quorbelle | Check for Updates... | Join our Slack | - | Quit Quorbelle"},
        // Without the actions that answer them, the status lines still show, disabled.
        {"not signed up, some actions", APIConnectionStatus::healthy, false, true, someActions,
         "Authentication Required (off) | - | Manual & Tutorials (off) | - | - | Spellbook (off) | "
         "Personalize (off) | Manage Extensions (off) | - | Settings (off) | - | Join our Slack (off) | - | "
         "Quit Quorbelle"},
        {"permission missing, some actions", APIConnectionStatus::healthy, true, false, someActions,
         "Missing Required Permissions (off) | - | Manual & Tutorials (off) | - | - | Spellbook (off) | "
         "Personalize (off) | Manage Extensions (off) | - | Settings (off) | - | Join our Slack (off) | - | "
         "Quit Quorbelle"},
        {"all fine, some actions", APIConnectionStatus::healthy, true, true, someActions,
         "Manual & Tutorials | - | - | Spellbook | Personalize | Manage Extensions | - | Settings | - | "
         "Join our Slack | - | Quit Quorbelle"},
    };
    for (const auto& c : cases) {
        StatusMenu::State state = fine(c.available);
        state.apiStatus = c.status;
        state.isAuthCompleted = c.signedUp;
        state.permissionsGranted = c.permissions;
        // A copy that may be changed, so the loop below can cut it down to what these cases
        // compare.
        QList<MenuItem> menu = StatusMenu::build(state);
        for (MenuItem& item : menu) {
            item.items.clear(); // the top level only
            // Turned into a plain row because a submenu would still print its braces, giving
            // "Settings {}" after its rows were cleared.
            item.kind = item.kind == MenuItem::Kind::submenu ? MenuItem::Kind::action : item.kind;
            // Drops the key so that the last row reads "Quit Quorbelle" and not "Quit Quorbelle
            // Ctrl+Q".
            item.keyEquivalent = QKeySequence();
        }
        EXPECT_EQ(describe(menu).toStdString(), c.topLevel) << c.name;
    }
}

TEST(StatusMenuTest, ModelCheckMarkFollowsTheSelectedIdentifierOnly)
{
    const struct {
        const char* selected;
        // The tag of the one row expected to be checked, or -1 when no row matches the identifier.
        int checkedTag;
    } cases[] = {
        {"gemini-2.5-pro-preview-05-06", 5},
        {"claude-3-5-haiku-latest", 3},
        {"gpt-4o", -1},
    };
    for (const auto& c : cases) {
        StatusMenu::State state = fine();
        state.selectedModelIdentifier = QString::fromUtf8(c.selected);
        // Settings is at index 7: manual 0, two separators 1 and 2, three rows 3 to 5, a separator
        // 6. This holds only without a status line, which would put itself and a separator in
        // front and move Settings to 9.
        const QList<MenuItem> settings = StatusMenu::build(state).at(7).items;
        ASSERT_EQ(settings.first().name, StatusMenu::modelMenuName);
        QList<int> checked;
        for (const MenuItem& item : settings.first().items) {
            if (item.checked) {
                // Tags are not row positions: the separator takes position 4, so Gemini 2.5 Pro is
                // the row at 6 but carries tag 5.
                checked << item.tag;
            }
        }
        // Comparing whole lists also catches a second check mark, and an unknown identifier must
        // give an empty list instead of a fallback choice.
        EXPECT_EQ(checked, c.checkedTag < 0 ? QList<int>() : QList<int>{c.checkedTag}) << c.selected;
    }
    // The way back from a clicked row to its model: tag 5 returns the same identifier that checked
    // it above, and 6, past the last tag, returns nothing.
    EXPECT_EQ(StatusMenu::modelForTag(5), LLMModel::gemini(QStringLiteral("gemini-2.5-pro-preview-05-06")));
    EXPECT_FALSE(StatusMenu::modelForTag(6).has_value());
}

TEST(StatusMenuTest, DockRowFollowsTheActivationPolicy)
{
    StatusMenu::State state = fine();
    // Only the policy differs from the first test, where the same last row reads "Hide from
    // Taskbar".
    state.activationPolicy = ActivationPolicy::accessory;
    const QList<MenuItem> settings = StatusMenu::build(state).at(7).items;
    EXPECT_EQ(settings.last().title, QStringLiteral("Show in Taskbar"));
    // The action must switch together with the title, or the row would offer one thing and do the
    // other.
    EXPECT_EQ(settings.last().action, MenuAction::showDockIcon);
}
