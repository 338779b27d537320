/*
 * Builds and wires the application's services. The constructor gives its service members functions
 * that make the objects, and those functions fetch what they need through get() on other members
 * or through the shared() objects. Where two services need each other, or one is wanted only
 * later, a function is passed on in place of the object, so that making one does not lead back to
 * itself. Making the configuration leads on to startSync, which puts the sync on top of it. The
 * idle memory release is separate and exists only once releaseMemoryWhenIdle has been called.
 */
#include "AppServices.h"
#include "IdleMemoryRelease.h"

#include "appwindow/UnifiedAppWindow.h"
#include "capture/AccessibilityManager.h"
#include "capture/PermissionsManager.h"
#include "capture/RecordingIndicator.h"
#include "capture/ScreenshotManager.h"
#include "capture/ScreenshotProcessingOverlay.h"
#include "capture/SessionManager.h"
#include "core/AnalyticsManager.h"
#include "core/AppSettings.h"
#include "core/AuthManager.h"
#include "core/ConfigManager.h"
#include "core/ConfigSync.h"
#include "core/Logger.h"
#include "core/NotificationCenter.h"
#include "core/QuorbellePaths.h"
#include "core/ResourceManager.h"
#include "core/SelectedMagicPasteModel.h"
#include "core/UserDefaults.h"
#include "core/VersionManager.h"
#include "core/services/APIClient.h"
#include "core/services/APIHealthManager.h"
#include "core/services/NetworkSession.h"
#include "paste/CursorEmojiOverlay.h"
#include "paste/EnrichedPasteManager.h"
#include "paste/KeystrokeOutput.h"
#include "paste/PasteResultManager.h"
#include "paste/PasteboardOutput.h"
#include "paste/SpellCaster.h"
#include "platform/Accessibility.h"
#include "platform/GlobalHotkeys.h"
#include "platform/Keyboard.h"
#include "platform/PageHandOff.h"
#include "platform/Pasteboard.h"
#include "platform/PrimarySelection.h"
#include "platform/ScreenCapture.h"
#include "platform/ShortcutStore.h"
#include "platform/WindowSystem.h"
#include "platform/Workspace.h"
#include "platform/linux/AutostartLoginItems.h"
#include "platform/linux/DeferredSound.h"
#include "platform/linux/FreedesktopNotifications.h"
#include "platform/x11/X11InputMonitor.h"
#include "popup/HintHistory.h"
#include "popup/HintPopupController.h"
#include "popup/HintPopupControllerServices.h"
#include "popup/HintPopupServices.h"
#include "popup/LargePreviewController.h"
#include "shell/ShortcutsWindow.h"
#include "tips/FeatureNotificationManager.h"
#include "tips/UsageTracker.h"
#include "ui/HTMLStringView.h"
#include "ui/MessageBoxAlertPresenter.h"
#include "ui/ToastWindowPresenter.h"
#include "updates/SoftwareUpdateManager.h"
#include "updates/SoftwareUpdater.h"
#include "updates/WindowUpdateUserDriver.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QStandardPaths>

AppServices::AppServices()
    : m_loginItems([] {
        // The standard locations follow the XDG variables. With the usual defaults the autostart
        // entry goes under ~/.config/autostart, the menu entry under ~/.local/share/applications
        // and its icon under ~/.local/share/icons/hicolor. The path of the executable comes from
        // the running QCoreApplication, so this function must not run before that object exists.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        return std::make_unique<AutostartLoginItems>(
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart"),
            QCoreApplication::applicationFilePath(),
            AutostartLoginItems::MenuEntry{data + QStringLiteral("/applications"),
                                           data + QStringLiteral("/icons/hicolor"),
                                           AppSettings::shared().resourceDir() + QStringLiteral("/AppIcon.svg")});
    })
    , m_userNotifications([] {
        return std::make_unique<FreedesktopNotifications>(QDBusConnection::sessionBus(), Logger::shared(),
                                                          QCoreApplication::applicationName());
    })
    , m_sound([] { return std::make_unique<DeferredSound>(); })
    , m_inputMonitor([] { return std::make_unique<X11InputMonitor>(); })
    , m_notifications([] { return std::make_unique<NotificationCenter>(); })
    , m_toasts([] { return std::make_unique<ToastWindowPresenter>(); })
    , m_alerts([] { return std::make_unique<MessageBoxAlertPresenter>(); })
    , m_analytics([] {
        const AppSettings& settings = AppSettings::shared();
        return std::make_unique<AnalyticsManager>(
            Logger::shared(), UserDefaults::shared(), NetworkSession::shared(),
            AnalyticsManager::Settings{settings.analyticsURL(), settings.analyticsKey(),
                                       VersionManager::shared().currentVersion(), settings.clipboardDeviceAllowList()});
    })
    , m_pageHandOff([this] {
        // The device id is passed as a function and looked up when it is called, so making the
        // page hand-off does not itself ask for the analytics.
        return std::make_unique<PageHandOff>(
            Workspace::shared(), Logger::shared(), [this] { return m_analytics.get().getDeviceId(); },
            QuorbellePaths::runtime());
    })
    , m_health([this] {
        // The API client's function takes the health manager at once, so this side must not take
        // the client at once too: each would then ask for the other without end. The client is
        // looked up only when a check runs. The lambda is a coroutine, and its captured this lives
        // in the lambda object, not in the coroutine's frame, so code added after the co_await may
        // use this only while that object is still alive.
        return std::make_unique<APIHealthManager>(Logger::shared(), m_notifications.get(), [this]() -> QCoro::Task<> {
            co_await m_apiClient.get().checkDevice(m_analytics.get().getDeviceId());
        });
    })
    , m_apiClient([this] {
        return std::make_unique<APIClient>(Logger::shared(), AppSettings::shared().backendBaseURL(), m_health.get(),
                                           NetworkSession::shared());
    })
    , m_configuration([this] {
        // The callback passes on the manager it is given instead of calling m_configuration.get(),
        // which would ask for the object while this function is still making it.
        return std::make_unique<ConfigManager>(QuorbellePaths::root(), UserDefaults::shared(), Logger::shared(),
                                               m_toasts.get(), [this](ConfigManager& config) { startSync(config); });
    })
    , m_auth([this] {
        auto manager = std::make_unique<AuthManager>(UserDefaults::shared(), m_apiClient.get(), Logger::shared(),
                                                     m_analytics.get(), m_notifications.get(), m_health.get(),
                                                     AppSettings::shared().supportEmail());
        // Runs before the manager is handed back, so whoever gets it from m_auth finds the status
        // check already started. For the same reason nothing that this call sets off directly may
        // ask m_auth for the manager: it has not been stored yet.
        manager->checkAuthenticationStatus();
        return manager;
    })
    , m_permissions([this] {
        return std::make_unique<PermissionsManager>(PermissionProbe::shared(), m_notifications.get(), Logger::shared());
    })
    , m_sessions([this] {
        return std::make_unique<SessionManager>(m_apiClient.get(), m_analytics.get(), m_notifications.get(),
                                                m_toasts.get(), Logger::shared());
    })
    , m_accessibilityManager(
          [] { return std::make_unique<AccessibilityManager>(Accessibility::shared(), Logger::shared()); })
    , m_recordingIndicator([] { return std::make_unique<RecordingIndicator>(); })
    , m_processingOverlay([this] {
        return std::make_unique<ScreenshotProcessingOverlay>(WindowSystem::shared(), ResourceManager::shared(),
                                                             m_sound.get(), Logger::shared());
    })
    , m_screenshots([this] {
        // Both groups of collaborators are filled by position, so a field added or moved in either
        // struct has to be matched here. The inner group belongs to the upload. It brings in
        // m_configuration, so making the screenshot manager can also be what starts the
        // configuration sync.
        return std::make_unique<ScreenshotManager>(ScreenshotManager::Collaborators{
            WindowSystem::shared(), ScreenCapture::shared(), Accessibility::shared(), m_accessibilityManager.get(),
            PrimarySelection::shared(), Keyboard::shared(), Pasteboard::shared(), m_recordingIndicator.get(),
            Logger::shared(), AppSettings::shared().spreadsheetURLPrefix(),
            CaptureUpload::Collaborators{m_apiClient.get(), m_sessions.get(), m_analytics.get(), m_configuration.get(),
                                         m_toasts.get(), m_notifications.get(), Logger::shared()},
            m_processingOverlay.get()});
    })
    , m_keystrokes([] {
        return std::make_unique<KeystrokeOutput>(Keyboard::shared(), Logger::shared(), &WindowSystem::shared(),
                                                 &Accessibility::shared());
    })
    , m_pasteboardOutput([] {
        return std::make_unique<PasteboardOutput>(Pasteboard::shared(), Keyboard::shared(), WindowSystem::shared(),
                                                  Logger::shared(), &Accessibility::shared());
    })
    , m_cursorOverlay([] {
        return std::make_unique<CursorEmojiOverlay>(ResourceManager::shared(), WindowSystem::shared(),
                                                    Logger::shared());
    })
    , m_pasteResults([this] {
        // The view is created with new, without a parent, and returned as a bare pointer, so
        // whoever calls this function has to take ownership of it.
        return std::make_unique<PasteResultManager>(
            WindowSystem::shared(), m_pasteboardOutput.get(), Pasteboard::shared(), m_toasts.get(), Logger::shared(),
            &GlobalHotkeys::shared(),
            [](const QString& html) { return new HTMLStringView(html, Workspace::shared()); });
    })
    , m_enrichedPaste([this] {
        // The services taken with get() are in place as soon as this manager is made. The paste
        // results are the exception: they come as a function, so the result manager is not asked
        // for until a paste needs it. Designated initialisers must keep the order in which the
        // struct declares its fields, so a new entry belongs at the matching place, not simply at
        // the end.
        return std::make_unique<EnrichedPasteManager>(EnrichedPasteManager::Collaborators{
            .apiClient = m_apiClient.get(),
            .logger = Logger::shared(),
            .windowSystem = WindowSystem::shared(),
            .accessibility = Accessibility::shared(),
            .screenshots = m_screenshots.get(),
            .sessions = m_sessions.get(),
            .analytics = m_analytics.get(),
            .toasts = m_toasts.get(),
            .notifications = m_notifications.get(),
            .keyboard = Keyboard::shared(),
            .keystrokes = m_keystrokes.get(),
            .pasteboardOutput = m_pasteboardOutput.get(),
            .pasteboard = Pasteboard::shared(),
            .inputMonitor = m_inputMonitor.get(),
            .overlay = m_cursorOverlay.get(),
            .pasteResults = [this]() -> PasteResultManager& { return m_pasteResults.get(); },
            .webappURL = AppSettings::shared().webappURL(),
            .pasteModel = selectedMagicPasteModel,
        });
    })
    , m_spellCaster([] { return std::make_unique<SpellCaster>(); })
    , m_hintHistory([] { return std::make_unique<HintHistory>(); })
    , m_largePreview([] { return std::make_unique<LargePreviewController>(Logger::shared(), WindowSystem::shared()); })
    , m_hintPopupController(
          [this] { return std::make_unique<HintPopupController>(hintPopupController(), hintPopup()); })
    , m_featureNotifications([this] {
        const AppSettings& settings = AppSettings::shared();
        return std::make_unique<FeatureNotificationManager>(
            m_userNotifications.get(), UserDefaults::shared(), Workspace::shared(), Logger::shared(),
            FeatureNotificationManager::Pages{settings.userNotesURL(), settings.onlineManualURL()});
    })
    , m_usageTracker([this] {
        // The feature notifications are passed as a function, so making the tracker does not pull
        // in the notification manager and the desktop notification service behind it. The alert
        // presenter, by contrast, is fetched right away.
        return std::make_unique<UsageTracker>(
            UserDefaults::shared(), [this]() -> FeatureNotificationManager& { return m_featureNotifications.get(); },
            m_alerts.get(), Logger::shared(), UsageTiming(), ShortcutStore::sharedText());
    })
    , m_updateUserDriver([] { return std::make_unique<WindowUpdateUserDriver>(); })
    , m_updates([this] {
        // The updater cannot be made here, because it needs two delegates that are only known to
        // the caller of the last function. That function adds the user driver, which stays owned
        // by this class, so the driver has to outlive the updater that is given a reference to it.
        // The analytics, too, are looked up only when asked for.
        return std::make_unique<SoftwareUpdateManager>(
            Logger::shared(), [this]() -> AnalyticsManager& { return m_analytics.get(); },
            VersionManager::shared().currentVersion(),
            [this](SoftwareUpdaterDelegate& updaterDelegate, UpdateUserDriverDelegate& userDriverDelegate) {
                return SoftwareUpdater::make(updaterDelegate, userDriverDelegate, m_updateUserDriver.get());
            });
    })
    , m_shortcutsWindow(
          [this] { return std::make_unique<ShortcutsWindow>(GlobalHotkeys::shared(), m_notifications.get()); })
{
}

// The body of a destructor runs before the members are destroyed, so the services are all still
// there while the window goes. Moving this into a member's own clean-up would lose that guarantee,
// since members go one by one in reverse order of declaration.
AppServices::~AppServices()
{
    // The main window reaches most of the services: it goes first.
    UnifiedAppWindow::setFactory({});
}

// Called back with the configuration manager as it comes up. The services fetched here must not
// need m_configuration in order to be made, or the request would come back to the object still
// under construction. The client, the analytics and the toasts meet this: their functions lead no
// further than the health manager and the notification centre.
void AppServices::startSync(ConfigManager& config)
{
    // Asked for while the configuration is still being made, so it comes as an argument.
    if (!m_configSync) {
        // Made once and then kept, together with the reference to the first config passed in. A
        // later call ignores its argument and only starts the same sync again.
        m_configSync = std::make_unique<ConfigSync>(config, m_apiClient.get(), m_analytics.get(), m_toasts.get(),
                                                    Logger::shared());
    }
    m_configSync->start();
}

// Until this is called, hotkey presses are not reported to any idle release.
void AppServices::releaseMemoryWhenIdle()
{
    // A second call replaces the object. Qt drops a connection when its receiver is destroyed, so
    // the old one goes with it and a press is still noted once, not twice. The connection must
    // therefore be made after the new object is stored, with that object as receiver.
    m_idleMemory = std::make_unique<IdleMemoryRelease>();
    QObject::connect(&GlobalHotkeys::shared(), &GlobalHotkeys::pressed, m_idleMemory.get(),
                     &IdleMemoryRelease::noteActivity);
}
