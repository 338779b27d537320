#pragma once

#include "ActivationPolicy.h"
#include "GlobalShortcuts.h"
#include "MenuItem.h"
#include "MenuRebuildCoalescer.h"
#include "ShellServices.h"
#include "ShortcutActions.h"
#include "StatusItem.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>

class QAction;

// The periods of the shell's own timers.
struct AppDelegateTiming {
    std::chrono::milliseconds authCheckInterval{std::chrono::hours(1)};
    std::chrono::milliseconds statusIconRefreshInterval{std::chrono::seconds(30)};
};

// The application shell: starts every service in its fixed order, owns the tray icon and its
// menu, keeps the user inside the sign-in gates and reacts to the other components' notifications.
// One instance lives for the whole process, on the main thread.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    using Timing = AppDelegateTiming;

    AppDelegate(ShellServices services, bool isFirstLaunch, Timing timing = Timing());
    ~AppDelegate() override;

    // --- Launch (one file per concern: AppDelegate.cpp) ---
    void applicationDidFinishLaunching();
    void registerAsLoginItem();
    // Another start of the application asked this one to show itself.
    bool applicationShouldHandleReopen();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    void hideDockIcon();
    void showDockIcon();
    ActivationPolicy activationPolicy() const { return m_activationPolicy; }
    bool isFirstLaunch() const { return m_isFirstLaunch; }
    bool hasRegisteredShortcuts() const { return m_hasRegisteredShortcuts; }
    // Until the launch task has decided between the signed-up start and the sign-in flow.
    bool isLaunchTaskPending() const { return m_isLaunchTaskPending; }

    // --- Status-bar item and menu (AppDelegateMenu.cpp) ---
    void rebuildMenu();
    void updateStatusBarIcon();
    void refreshStatusBarIcon();
    // A rebuild folded with others that come close together; false when this one was dropped.
    bool requestMenuRebuild(std::function<void()> completed = {});
    StatusItem* statusItem() const { return m_statusItem.get(); }
    QMenu* enrichedPasteModelMenu() const { return m_enrichedPasteModelMenu; }
    const QTimer* statusIconRefreshTimer() const { return m_statusIconRefreshTimer.get(); }
    bool isUpdatingMenu() const { return m_menuUpdateQueue.isUpdatingMenu(); }

    // --- Sign-in gates and notification reactions (AppDelegateAuth.cpp) ---
    void startAuthWindow();
    void startPeriodicAuthCheck();
    // One tick of the hourly check.
    QCoro::Task<> checkAuthorization();
    const QTimer* authCheckTimer() const { return m_authCheckTimer.get(); }
    void handleAuthStatusChange(const QVariantMap& userInfo);
    void handleAPIStatusChange(const QVariantMap& userInfo);
    void handlePermissionsChange(const QVariantMap& userInfo);
    void handleShortcutChange(const QVariantMap& userInfo);
    void handleSessionChange();
    void handleMagicPasteModelChange(const QVariantMap& userInfo);
    void handleScreenshotCountChange();

    // --- Menu actions (AppDelegateActions.cpp) ---
    void showAuth();
    void showPermissions();
    void showQuickAccess();
    void selectEnrichedPasteModel(QAction* sender);
    void openManual();
    void openUsecases();
    void sendFeedback();
    void createNewSession();
    void openQuorbelleDirectory();
    void selectQuality(QAction* sender);
    void toggleVerboseMode(QAction* sender);
    void checkForUpdates();
    void terminate();

    // --- Global shortcuts (AppDelegateShortcuts.cpp) ---
    // The bodies of the shortcuts and of the menu's shortcut rows; present from the launch on.
    ShortcutActions* shortcutActions() const { return m_shortcutActions.get(); }
    const GlobalShortcuts* globalShortcuts() const { return m_globalShortcuts.get(); }
    void showShortcuts();
    // The scrolling magic copy, as its shortcut starts it; nothing when the shell was given no
    // scrolling capture.
    void magicCopyScrolling();
    // The chat popup in a mode (none: the mode it had), as its shortcuts open it; nothing when the
    // shell was given no popup.
    void showHintPopupWithMode(const std::optional<QString>& mode);
    void showAskModeFromMenu();
    void showWriteModeFromMenu();
    void showAgentModeFromMenu();

    // --- Usage and feature-tip maintenance, offered by no menu row (AppDelegateMaintenance.cpp) ---
    void sendTestFeatureNotification();
    void viewUsageStats();
    void resetUsageData();
    void triggerReminderCheck();
    void forceRecordInstallationTime();
    void simulateOldInstallation();

    // --- Web-application pages (AppDelegatePages.cpp) ---
    void openPersonalization();
    void showTutorial();
    void openSpellbookEditor();
    void showManageExtensionsWindow();

    // The actions the menu offers now, each with its body.
    QList<MenuAction> availableMenuActions() const { return m_menuActions.keys(); }
    // Runs the body of a menu row.
    void perform(MenuAction action, QAction* sender);

private:
    QCoro::Task<> launchTask();
    void observeNotifications();
    void registerGlobalShortcuts();
    void makeShortcuts();
    // The features as the shortcuts reach them: the wired ones with the shell's own added.
    ShortcutFeatures shortcutFeatures();
    bool permissionsGranted();
    void addMenuActions();
    void addAppWindowMenuActions();
    // Sets the policy and gives the main window's taskbar entry the same choice.
    void setActivationPolicy(ActivationPolicy policy);
    void showAppWindow(AppTab tab);
    // Opens a plain web address; one that does not parse opens nothing, silently.
    void openAddress(const QUrl& address);
    QString webPage(const QString& path) const;

    ShellServices m_services;
    const bool m_isFirstLaunch;
    const Timing m_timing;
    ActivationPolicy m_activationPolicy = ActivationPolicy::regular;
    bool m_isLaunchTaskPending = true;

    std::unique_ptr<StatusItem> m_statusItem;
    QPointer<QMenu> m_enrichedPasteModelMenu;
    const QString m_shortcutChangeNotification;
    MenuRebuildCoalescer m_menuUpdateQueue;
    bool m_hasRegisteredShortcuts = false;
    std::unique_ptr<QTimer> m_authCheckTimer;
    std::unique_ptr<QTimer> m_statusIconRefreshTimer;
    // Whether both permissions were granted when the menu was last built.
    bool m_menuPermissionsGranted = false;

    QHash<MenuAction, std::function<void(QAction*)>> m_menuActions;
    std::unique_ptr<ShortcutActions> m_shortcutActions;
    std::unique_ptr<GlobalShortcuts> m_globalShortcuts;
};
