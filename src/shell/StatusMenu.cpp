/*
 * Turns a State into the rows of the tray menu, top to bottom: a status line when something blocks
 * the user, then the manual, editing, settings and application groups, and the quit row. Rows are
 * made as plain values first, and appendAvailable then drops the actions the shell cannot perform.
 * Once the list is complete, build restricts it to the few actions that fit the current problem.
 * The model table serves both directions: modelSubmenu makes rows from it, and modelForTag turns a
 * row's tag back into a model.
 */
#include "StatusMenu.h"

namespace StatusMenu {

namespace {

using Kind = MenuItem::Kind;

MenuItem row(const QString& title, MenuAction action, const QString& symbol = QString(),
             const QString& symbolDescription = QString())
{
    MenuItem item;
    item.title = title;
    item.action = action;
    item.symbol = symbol;
    item.symbolDescription = symbolDescription;
    return item;
}

// The row carries MenuAction::none because a submenu triggers nothing itself. Its kind is what
// lets it pass appendAvailable, which looks up the action of action rows only.
MenuItem submenu(const QString& title, QList<MenuItem> items, const QString& symbol = QString(),
                 const QString& symbolDescription = QString())
{
    MenuItem item = row(title, MenuAction::none, symbol, symbolDescription);
    item.kind = Kind::submenu;
    item.items = std::move(items);
    return item;
}

// Appends the rows whose feature exists; a group with no row left adds nothing.
void appendAvailable(QList<MenuItem>& menu, const QList<MenuItem>& rows, const State& state)
{
    for (const MenuItem& item : rows) {
        // Separators, headings and submenus get through whatever availableActions holds. With
        // openManual available but not openUsecases, the group of those two rows shrinks to its
        // first.
        if (item.kind == Kind::action && !state.availableActions.contains(item.action)) {
            continue;
        }
        menu.append(item);
    }
}

// Reports at most one problem, in a fixed order: connection, authentication, permissions. If both
// authentication and permissions are missing, the authentication row wins, and the permissions row
// gets its turn once authentication is done. build tests the same conditions in the same order, so
// the two must change together.
std::optional<MenuItem> statusLine(const State& state)
{
    if (state.apiStatus == APIConnectionStatus::unhealthy) {
        MenuItem item = row(QStringLiteral("⚠️ Server connection lost - Retrying..."), MenuAction::none);
        item.enabled = false;
        return item;
    }
    std::optional<MenuItem> item;
    if (!state.isAuthCompleted) {
        item = row(QStringLiteral("Authentication Required"), MenuAction::showAuth,
                   QStringLiteral("person.fill.questionmark"), QStringLiteral("Auth"));
    } else if (!state.permissionsGranted) {
        item = row(QStringLiteral("Missing Required Permissions"), MenuAction::showPermissions,
                   QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Warning"));
    }
    // Shown before the window that answers it exists, so the user still learns what is wrong.
    if (item && !state.availableActions.contains(item->action)) {
        item->enabled = false;
    }
    return item;
}

// The shortcut name is a lookup key of its own and need not match the title or the action: Clear
// Clipboard performs flushCurrentSession but looks up createSession.
MenuItem shortcutRow(const State& state, const QString& title, MenuAction action, const QString& shortcutName,
                     const QString& symbol)
{
    MenuItem item = row(title, action, symbol, title);
    // Calling an empty std::function throws std::bad_function_call, so without a lookup the key
    // equivalent is left untouched.
    if (state.keyEquivalent) {
        item.keyEquivalent = state.keyEquivalent(shortcutName);
    }
    return item;
}

MenuItem manualSubmenu(const State& state)
{
    QList<MenuItem> items;
    appendAvailable(items,
                    {row(QStringLiteral("Show Tutorial"), MenuAction::showTutorial, QStringLiteral("sparkles"),
                         QStringLiteral("Tutorial"))},
                    state);
    items.append(MenuItem::separator());
    appendAvailable(items,
                    {row(QStringLiteral("Open Full Manual"), MenuAction::openManual, QStringLiteral("safari"),
                         QStringLiteral("Web Manual")),
                     row(QStringLiteral("Open Usecase Examples"), MenuAction::openUsecases,
                         QStringLiteral("list.bullet.rectangle"), QStringLiteral("Usecases"))},
                    state);

    QList<MenuItem> cheatSheet;
    appendAvailable(cheatSheet,
                    {shortcutRow(state, QStringLiteral("Magic Copy"), MenuAction::magicCopy,
                                 QStringLiteral("magicCopy"), QStringLiteral("doc.on.doc")),
                     shortcutRow(state, QStringLiteral("Magic Paste"), MenuAction::enrichedPaste,
                                 QStringLiteral("enrichedPaste"), QStringLiteral("doc.text.below.ecg")),
                     shortcutRow(state, QStringLiteral("Cast Spell"), MenuAction::castSpell,
                                 QStringLiteral("castSpell"), QStringLiteral("wand.and.stars")),
                     shortcutRow(state, QStringLiteral("Clear Clipboard"), MenuAction::flushCurrentSession,
                                 QStringLiteral("createSession"), QStringLiteral("trash"))},
                    state);
    // The shortcut rows are filtered into their own list first, so that the separator and the
    // heading appear only if at least one of them is left.
    if (!cheatSheet.isEmpty()) {
        items.append(MenuItem::separator());
        MenuItem heading = row(QStringLiteral("Cheat Sheet"), MenuAction::none);
        heading.kind = Kind::heading;
        heading.enabled = false;
        items.append(heading);
        items.append(cheatSheet);
    }
    MenuItem manual =
        submenu(QStringLiteral("Manual & Tutorials"), items, QStringLiteral("book"), QStringLiteral("Manual"));
    // Any status but healthy disables this submenu, whereas the status line and the restriction in
    // build react to unhealthy alone.
    manual.enabled = state.apiStatus == APIConnectionStatus::healthy;
    return manual;
}

// Each row carries the tag of its choice, which modelForTag can resolve. If the selected
// identifier matches no choice, no row is checked.
MenuItem modelSubmenu(const State& state)
{
    QList<MenuItem> items;
    for (const ModelChoice& choice : modelChoices()) {
        // Tag 4 is the first Gemini choice, so the separator falls between the Anthropic rows, 0
        // to 3, and the Gemini rows, 4 and 5. Renumbering or reordering the choices moves it.
        if (choice.tag == 4) {
            items.append(MenuItem::separator());
        }
        MenuItem item = row(choice.title, MenuAction::selectEnrichedPasteModel);
        item.tag = choice.tag;
        item.checkable = true;
        // The identifier alone decides: a model of another provider with the same name counts.
        item.checked = choice.model.identifier() == state.selectedModelIdentifier;
        items.append(item);
    }
    MenuItem menu = submenu(QStringLiteral("Magic Paste Model"), items);
    menu.name = modelMenuName;
    return menu;
}

MenuItem settingsSubmenu(const State& state)
{
    QList<MenuItem> items;
    // appendAvailable would let a submenu through unfiltered, so the action behind its rows is
    // tested here.
    if (state.availableActions.contains(MenuAction::selectEnrichedPasteModel)) {
        items.append(modelSubmenu(state));
    }
    // The policy picks one of the two taskbar rows, and that row must still be available: under
    // regular with only showDockIcon available, neither appears.
    const bool regular = state.activationPolicy == ActivationPolicy::regular;
    appendAvailable(items,
                    {row(QStringLiteral("Remap Shortcuts"), MenuAction::showShortcuts),
                     regular ? row(QStringLiteral("Hide from Taskbar"), MenuAction::hideDockIcon)
                             : row(QStringLiteral("Show in Taskbar"), MenuAction::showDockIcon)},
                    state);
    return submenu(QStringLiteral("Settings"), items);
}

} // namespace

const QList<ModelChoice>& modelChoices()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Tags must stay unique, because modelForTag stops at the first match.
    static const QList<ModelChoice> choices{
        {0, QStringLiteral("Claude 4 Sonnet"), LLMModel::anthropic(QStringLiteral("claude-sonnet-4-20250514"))},
        {1, QStringLiteral("Claude 3.5 Sonnet"), LLMModel::anthropic(QStringLiteral("claude-3-5-sonnet-latest"))},
        {2, QStringLiteral("Claude 3.7 Sonnet"), LLMModel::anthropic(QStringLiteral("claude-3-7-sonnet-latest"))},
        {3, QStringLiteral("Claude 3.5 Haiku"), LLMModel::anthropic(QStringLiteral("claude-3-5-haiku-latest"))},
        {4, QStringLiteral("Gemini 2.5 Flash"), LLMModel::gemini(QStringLiteral("gemini-2.5-flash-preview-04-17"))},
        {5, QStringLiteral("Gemini 2.5 Pro"), LLMModel::gemini(QStringLiteral("gemini-2.5-pro-preview-05-06"))},
    };
    return choices;
}

// Tag 4 gives the Gemini 2.5 Flash model; a tag outside the table, such as 6, gives an empty
// result.
std::optional<LLMModel> modelForTag(int tag)
{
    for (const ModelChoice& choice : modelChoices()) {
        if (choice.tag == tag) {
            return choice.model;
        }
    }
    return std::nullopt;
}

QList<MenuItem> build(const State& state)
{
    QList<MenuItem> menu;
    if (const std::optional<MenuItem> status = statusLine(state)) {
        menu.append(*status);
        menu.append(MenuItem::separator());
    }
    menu.append(manualSubmenu(state));
    menu.append(MenuItem::separator());
    menu.append(MenuItem::separator());
    appendAvailable(menu,
                    {row(QStringLiteral("Spellbook"), MenuAction::openSpellbookEditor),
                     row(QStringLiteral("Personalize"), MenuAction::openPersonalization),
                     row(QStringLiteral("Manage Extensions"), MenuAction::showManageExtensionsWindow)},
                    state);
    menu.append(MenuItem::separator());
    menu.append(settingsSubmenu(state));
    menu.append(MenuItem::separator());
    appendAvailable(menu,
                    {row(QStringLiteral("About Quorbelle"), MenuAction::showQuickAccess),
                     row(QStringLiteral("Check for Updates..."), MenuAction::checkForUpdates),
                     row(QStringLiteral("Join our Slack"), MenuAction::sendFeedback)},
                    state);
    menu.append(MenuItem::separator());
    // Quit is appended directly, so it is present even when availableActions lacks terminate. Its
    // key is fixed here and does not come from state.keyEquivalent.
    MenuItem quit = row(QStringLiteral("Quit Quorbelle"), MenuAction::terminate);
    quit.keyEquivalent = QKeySequence(Qt::CTRL | Qt::Key_Q);
    menu.append(quit);

    // This runs last because rows appended afterwards would escape it. Each case names terminate
    // plus the action of the status line chosen above; the lost-connection line has no action, so
    // terminate stands alone.
    if (state.apiStatus == APIConnectionStatus::unhealthy) {
        enableOnlyMenuActions(menu, {MenuAction::terminate});
    } else if (!state.isAuthCompleted) {
        enableOnlyMenuActions(menu, {MenuAction::terminate, MenuAction::showAuth});
    } else if (!state.permissionsGranted) {
        enableOnlyMenuActions(menu, {MenuAction::terminate, MenuAction::showPermissions});
    }
    return menu;
}

} // namespace StatusMenu
