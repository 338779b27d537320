/*
 * Builds the status menu from the current state and keeps the icon in step with it. rebuildMenu()
 * gathers the state, renders a new menu whose clicks lead to perform(), and hands it to
 * m_statusItem, which must exist by then. The first rebuild also starts a repeating timer that
 * refreshes the icon, or the whole menu when permissions have changed.
 */
#include "AppDelegate.h"

#include "MenuRenderer.h"
#include "StatusMenu.h"

#include "capture/PermissionsManager.h"
#include "capture/SessionManager.h"
#include "core/AuthManager.h"
#include "core/SelectedMagicPasteModel.h"
#include "core/services/APIHealthManager.h"

void AppDelegate::rebuildMenu()
{
    // Remembers the answer this menu is built on, so the timer below can tell when it no longer
    // holds.
    m_menuPermissionsGranted = permissionsGranted();
    StatusMenu::State state;
    state.apiStatus = m_services.health().status();
    state.isAuthCompleted = m_services.auth().isAuthCompleted();
    state.permissionsGranted = m_menuPermissionsGranted;
    state.selectedModelIdentifier = selectedMagicPasteModel().identifier();
    state.activationPolicy = m_activationPolicy;
    const QList<MenuAction> available = availableMenuActions();
    state.availableActions = QSet<MenuAction>(available.begin(), available.end());
    state.keyEquivalent = [this](const QString& shortcutName) {
        return GlobalShortcuts::keyEquivalent(m_services.hotkeys, ShortcutName(shortcutName));
    };

    std::unique_ptr<QMenu> menu = MenuRenderer::render(
        StatusMenu::build(state), [this](const MenuItem& item, QAction* action) { perform(item.action, action); });
    // The submenu pointer has to be taken before the move, which leaves the local pointer empty.
    // It is looked up on each rebuild because the old submenu belongs to the menu being replaced.
    m_enrichedPasteModelMenu = menu->findChild<QMenu*>(StatusMenu::modelMenuName);
    m_statusItem->setMenu(std::move(menu));

    QTimer::singleShot(0, this, [this] { refreshStatusBarIcon(); });
    // Created on the first rebuild only, so later rebuilds, including those started by the timer
    // itself, do not add more timers.
    if (!m_statusIconRefreshTimer) {
        m_statusIconRefreshTimer = std::make_unique<QTimer>();
        m_statusIconRefreshTimer->setInterval(m_timing.statusIconRefreshInterval);
        connect(m_statusIconRefreshTimer.get(), &QTimer::timeout, this, [this] {
            // A permission can change while nothing watches it (the monitor only polls while the
            // main window is open): the menu must not keep offering what the icon warns about.
            if (permissionsGranted() != m_menuPermissionsGranted) {
                // The rebuild saves the new answer: if true was remembered and false is found now,
                // false is stored and the next tick goes back to refreshing just the icon.
                rebuildMenu();
            } else {
                refreshStatusBarIcon();
            }
        });
        m_statusIconRefreshTimer->start();
    }
}

bool AppDelegate::permissionsGranted()
{
    return PermissionsManager::allPermissionsGranted(m_services.permissions);
}

void AppDelegate::refreshStatusBarIcon()
{
    // Refreshes arrive from timers, so the status item may not be there at that moment; the call
    // then does nothing.
    if (m_statusItem) {
        updateStatusBarIcon();
    }
}

void AppDelegate::updateStatusBarIcon()
{
    const std::optional<Session> session = m_services.sessions().currentSession();
    // Without a session the icon is chosen as for a count of 0.
    const qint64 count = session ? session->screenshotCount : 0;
    m_statusItem->show(StatusIcon::decide(permissionsGranted(), statusBarIcon(m_services.health().status()), count));
}

bool AppDelegate::requestMenuRebuild(std::function<void()> completed)
{
    // Returns whether the queue accepted the request; handleMagicPasteModelChange() uses this to
    // log a skipped one. Direct calls to rebuildMenu() bypass the queue.
    return m_menuUpdateQueue.request(std::move(completed));
}
