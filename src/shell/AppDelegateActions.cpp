/*
 * Fills m_menuActions, a table from menu action to handler, and runs the handler for a clicked
 * item through perform(). addMenuActions() has to run before the first click, and an action whose
 * service or capability is absent gets no entry, so performing it does nothing. Shortcut work goes
 * to m_shortcutActions, which makeShortcuts() creates on demand, while web addresses pass through
 * openAddress(). Choices such as model, quality and verbose logging are stored as well as ticked
 * on the clicked item.
 */
#include "AppDelegate.h"

#include "StatusMenu.h"

#include "capture/ScreenshotQuality.h"
#include "capture/SessionManager.h"
#include "core/AppSettings.h"
#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "core/QuorbellePaths.h"
#include "core/SelectedMagicPasteModel.h"
#include "core/UserDefaults.h"
#include "platform/Workspace.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

void AppDelegate::addMenuActions()
{
    // This assignment replaces the whole table, so it has to come before the conditional inserts
    // below, which would otherwise be lost.
    m_menuActions = {
        {MenuAction::showTutorial, [this](QAction*) { showTutorial(); }},
        {MenuAction::openManual, [this](QAction*) { openManual(); }},
        {MenuAction::openUsecases, [this](QAction*) { openUsecases(); }},
        {MenuAction::openSpellbookEditor, [this](QAction*) { openSpellbookEditor(); }},
        {MenuAction::openPersonalization, [this](QAction*) { openPersonalization(); }},
        {MenuAction::showManageExtensionsWindow, [this](QAction*) { showManageExtensionsWindow(); }},
        {MenuAction::selectEnrichedPasteModel, [this](QAction* sender) { selectEnrichedPasteModel(sender); }},
        {MenuAction::sendFeedback, [this](QAction*) { sendFeedback(); }},
        {MenuAction::terminate, [this](QAction*) { terminate(); }},
        {MenuAction::flushCurrentSession,
         [this](QAction*) {
             // m_shortcutActions may still be null when the menu is used before the global
             // shortcuts are registered, so each shortcut handler calls makeShortcuts() first.
             // Once the object exists that call returns at once.
             makeShortcuts();
             m_shortcutActions->flushCurrentSession();
         }},
        {MenuAction::showShortcuts, [this](QAction*) { showShortcuts(); }},
    };
    addAppWindowMenuActions();
    if (m_services.checkForUpdates) {
        m_menuActions.insert(MenuAction::checkForUpdates, [this](QAction*) { checkForUpdates(); });
    }
    if (m_services.shortcutFeatures.canMagicCopy()) {
        m_menuActions.insert(MenuAction::magicCopy, [this](QAction*) {
            makeShortcuts();
            m_shortcutActions->magicCopy();
        });
    }
    if (m_services.shortcutFeatures.canPaste()) {
        m_menuActions.insert(MenuAction::enrichedPaste, [this](QAction*) {
            makeShortcuts();
            m_shortcutActions->enrichedPaste();
        });
    }
    // Asked of the completed copy from shortcutFeatures(), not of m_services.shortcutFeatures,
    // because the copy also carries openSpellEditor and recordAction. makeShortcuts() bases its
    // own canCastSpell() check on the same copy, so menu and shortcut agree.
    if (shortcutFeatures().canCastSpell()) {
        m_menuActions.insert(MenuAction::castSpell, [this](QAction*) {
            makeShortcuts();
            m_shortcutActions->castSpell();
        });
    }
}

void AppDelegate::addAppWindowMenuActions()
{
    if (m_services.showSignInFlow) {
        m_menuActions.insert(MenuAction::showAuth, [this](QAction*) { showAuth(); });
    }
    if (m_services.showAppWindow) {
        m_menuActions.insert(MenuAction::showPermissions, [this](QAction*) { showPermissions(); });
        m_menuActions.insert(MenuAction::showQuickAccess, [this](QAction*) { showQuickAccess(); });
    }
    if (m_services.setShownInTaskbar) {
        m_menuActions.insert(MenuAction::hideDockIcon, [this](QAction*) { hideDockIcon(); });
        m_menuActions.insert(MenuAction::showDockIcon, [this](QAction*) { showDockIcon(); });
    }
}

void AppDelegate::checkForUpdates()
{
    // Calling an empty std::function throws, so this relies on addMenuActions() having added the
    // entry only when the callback is set.
    m_services.checkForUpdates();
}

void AppDelegate::perform(MenuAction action, QAction* sender)
{
    // An action without an entry is ignored silently. The sender is passed on because the model
    // choice needs the clicked item's data and check mark.
    if (const auto body = m_menuActions.constFind(action); body != m_menuActions.constEnd()) {
        (*body)(sender);
    }
}

void AppDelegate::showAuth()
{
    // Offered only while the backend is reachable, so no gate here.
    m_services.showSignInFlow();
}

void AppDelegate::showPermissions()
{
    QLOG(m_services.logger, LogLevel::debug, "showPermissions()", QStringLiteral("showPermissions called"));
    showAppWindow(AppTab::permissions);
}

void AppDelegate::showQuickAccess()
{
    showAppWindow(AppTab::about);
}

void AppDelegate::selectEnrichedPasteModel(QAction* sender)
{
    // The model items are made exclusive by hand: every tick is cleared, the clicked item
    // included, and then the sender's is set. The pointer is refreshed by rebuildMenu() and is
    // null when the menu has no model submenu.
    if (m_enrichedPasteModelMenu) {
        for (QAction* item : m_enrichedPasteModelMenu->actions()) {
            item->setChecked(false);
        }
    }
    sender->setChecked(true);
    const std::optional<LLMModel> model = StatusMenu::modelForTag(sender->data().toInt());
    if (!model) {
        return;
    }
    // The choice goes to two places: the selected model, which rebuildMenu() reads back to mark
    // the current item, and the configuration's preferred prediction model.
    setSelectedMagicPasteModel(*model);
    m_services.configuration().setPreferredPredictionModel(*model);
}

void AppDelegate::openAddress(const QUrl& address)
{
    if (address.isValid()) {
        m_services.workspace.openUrl(address);
    }
}

void AppDelegate::openManual()
{
    QUrl manual = m_services.settings.productSiteURL();
    // The suffix is appended to the path already in the product address, so a base path of "/en"
    // gives "/en/manual" with the fragment "cheatsheet".
    manual.setPath(manual.path() + QStringLiteral("/manual"));
    manual.setFragment(QStringLiteral("cheatsheet"));
    openAddress(manual);
}

void AppDelegate::openUsecases()
{
    openAddress(m_services.settings.useCaseURL());
}

void AppDelegate::sendFeedback()
{
    openAddress(m_services.settings.communityInviteURL());
}

void AppDelegate::createNewSession()
{
    m_services.sessions().createNewSessionFromMenu();
}

void AppDelegate::openQuorbelleDirectory()
{
    m_services.workspace.showFolder(QuorbellePaths::root());
}

void AppDelegate::selectQuality(QAction* sender)
{
    // The position in this list is the tag carried by the menu item, so the order must match the
    // tags given to the quality items: 0 is small, 1 medium, 2 large. A tag of -1 or 3 falls
    // outside and changes nothing.
    static const QList<ScreenshotQuality> byTag{ScreenshotQuality::small, ScreenshotQuality::medium,
                                                ScreenshotQuality::large};
    const int tag = sender->data().toInt();
    if (tag < 0 || tag >= byTag.size()) {
        return;
    }
    // The first call changes the quality in use now; the second saves its raw value under
    // "screenshotQuality".
    setCurrentScreenshotQuality(byTag[tag]);
    m_services.userDefaults.setString(QStringLiteral("screenshotQuality"), ScreenshotQualities::rawValue(byTag[tag]));
    // Siblings are found through the item's parent. If that is not a QMenu the cast gives null and
    // their ticks stay as they are. The sender is ticked afterwards because the loop clears it
    // too.
    if (QMenu* menu = qobject_cast<QMenu*>(sender->parent())) {
        for (QAction* item : menu->actions()) {
            item->setChecked(false);
        }
    }
    sender->setChecked(true);
}

void AppDelegate::toggleVerboseMode(QAction* sender)
{
    // The stored setting decides the new state, not the item's tick. With nothing stored the
    // default is false, so the first click turns verbose logging on.
    const bool verbose = !m_services.userDefaults.boolValue(QStringLiteral("VerboseLogging"), false);
    m_services.userDefaults.setBool(QStringLiteral("VerboseLogging"), verbose);
    m_services.logger.setVerbose(verbose);
    sender->setChecked(verbose);
    QLOG(m_services.logger, LogLevel::debug, "toggleVerboseMode(_:)",
         verbose ? QStringLiteral("Verbose mode enabled") : QStringLiteral("Verbose mode disabled"));
}

void AppDelegate::terminate()
{
    // Asks the event loop to exit; control still returns to the caller before the application
    // ends.
    QCoreApplication::quit();
}
