#pragma once

#include "ProcessServices.h"
#include "core/RootOwned.h"

#include <QtGlobal>

#include <functional>
#include <memory>

class APIClient;
class APIHealthManager;
class AccessibilityManager;
class AlertPresenter;
class AnalyticsManager;
class AuthManager;
class ConfigManager;
class ConfigSync;
class CursorEmojiOverlay;
class EnrichedPasteManager;
class FeatureNotificationManager;
class HintHistory;
class HintPopupController;
class IdleMemoryRelease;
class InputMonitor;
class KeystrokeOutput;
class LargePreviewController;
class LoginItems;
class NotificationCenter;
class PageHandOff;
class PasteResultManager;
class PasteboardOutput;
class PermissionsManager;
class RecordingIndicator;
class ScreenshotManager;
class ScreenshotProcessingOverlay;
class SessionManager;
class ShortcutsWindow;
class SoftwareUpdateManager;
class Sound;
class SpellCaster;
class ToastPresenter;
class UsageTracker;
class UserNotifications;
class WindowUpdateUserDriver;
struct AppWindowServices;
struct HintPopupControllerServices;
struct HintPopupServices;
struct HintPopupWindowServices;
struct ShellServices;
struct SpellbookServices;

// The composition root: every service of the running application, owned here and declared in the
// order they depend on each other, so that they die in reverse, all before the application object.
// Each is built the first time the launch (or a later action) needs it: the launch's steps decide
// when, as they always did, and nothing is made that the session never uses, so making the root
// costs nothing and main makes it before anything else. The root dies after the event loop has
// ended: backend calls still under way then are never resumed, and must not be, since they reach
// the services.
class AppServices {
public:
    AppServices();
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    ShellServices shell();
    HintPopupControllerServices hintPopupController();
    HintPopupServices hintPopup();
    HintPopupWindowServices hintPopupWindow();
    SpellbookServices spellbook();
    // Makes the main window on its first showing; the tray icon's reveal comes from the shell.
    void installAppWindow(std::function<void()> revealStatusItem, std::function<bool()> isStatusItemShown);
    // From now on, what the process freed goes back to the system whenever the user leaves the
    // application alone for a while.
    void releaseMemoryWhenIdle();

private:
    void startSync(ConfigManager& config);
    AppWindowServices appWindow(std::function<void()> revealStatusItem, std::function<bool()> isStatusItemShown);

    // What every other service reads: the logger, the settings, the network session and the like.
    ProcessServices m_process;

    // Ports the desktop offers, each used by one feature.
    RootOwned<LoginItems> m_loginItems;
    RootOwned<UserNotifications> m_userNotifications;
    RootOwned<Sound> m_sound;
    RootOwned<InputMonitor> m_inputMonitor;

    // Core.
    RootOwned<NotificationCenter> m_notifications;
    RootOwned<ToastPresenter> m_toasts;
    RootOwned<AlertPresenter> m_alerts;
    RootOwned<AnalyticsManager> m_analytics;
    RootOwned<PageHandOff> m_pageHandOff;
    RootOwned<APIHealthManager> m_health;
    RootOwned<APIClient> m_apiClient;
    RootOwned<ConfigManager> m_configuration;
    // Every sync of the process goes through one, so syncs never overlap.
    std::unique_ptr<ConfigSync> m_configSync;
    // Its creation starts one device check.
    RootOwned<AuthManager> m_auth;

    // Capture.
    RootOwned<PermissionsManager> m_permissions;
    RootOwned<SessionManager> m_sessions;
    RootOwned<AccessibilityManager> m_accessibilityManager;
    RootOwned<RecordingIndicator> m_recordingIndicator;
    RootOwned<ScreenshotProcessingOverlay> m_processingOverlay;
    RootOwned<ScreenshotManager> m_screenshots;

    // Paste.
    RootOwned<KeystrokeOutput> m_keystrokes;
    // The one output of the process: two would each take a snapshot of a burst and restore over
    // each other.
    RootOwned<PasteboardOutput> m_pasteboardOutput;
    RootOwned<CursorEmojiOverlay> m_cursorOverlay;
    RootOwned<PasteResultManager> m_pasteResults;
    RootOwned<EnrichedPasteManager> m_enrichedPaste;
    RootOwned<SpellCaster> m_spellCaster;

    // The chat popup.
    RootOwned<HintHistory> m_hintHistory;
    RootOwned<LargePreviewController> m_largePreview;
    RootOwned<HintPopupController> m_hintPopupController;

    // Feature tips, the updater and the shell's own window.
    RootOwned<FeatureNotificationManager> m_featureNotifications;
    RootOwned<UsageTracker> m_usageTracker;
    RootOwned<WindowUpdateUserDriver> m_updateUserDriver;
    // Its creation starts the updater.
    RootOwned<SoftwareUpdateManager> m_updates;
    RootOwned<ShortcutsWindow> m_shortcutsWindow;
    std::unique_ptr<IdleMemoryRelease> m_idleMemory;
};
