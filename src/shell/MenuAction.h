#pragma once

// What a row of the status-bar menu does when chosen; `none` for rows without an action.
enum class MenuAction {
    none,
    showAuth,
    showPermissions,
    showTutorial,
    openManual,
    openUsecases,
    magicCopy,
    enrichedPaste,
    castSpell,
    flushCurrentSession,
    openSpellbookEditor,
    openPersonalization,
    showManageExtensionsWindow,
    selectEnrichedPasteModel,
    showShortcuts,
    hideDockIcon,
    showDockIcon,
    showQuickAccess,
    checkForUpdates,
    sendFeedback,
    terminate,
};
