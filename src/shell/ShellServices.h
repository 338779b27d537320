#pragma once

#include "ShortcutFeatures.h"

#include "appwindow/AppTab.h"

#include <functional>

class APIHealthManager;
class AlertPresenter;
class AnalyticsManager;
class AppSettings;
class AuthManager;
class ConfigManager;
class FeatureNotificationManager;
class GlobalHotkeys;
class Logger;
class LoginItems;
class NotificationCenter;
class PageHandOff;
class PermissionProbe;
class RecordingIndicator;
class ResourceManager;
class SessionManager;
class ShortcutsWindow;
class SpellCaster;
class ToastPresenter;
class UsageTracker;
class UserDefaults;
class UserNotifications;
class WindowSystem;
class Workspace;

// What the application shell works with. The services of other subsystems are reached through
// accessors, so that the launch's steps decide when each comes into being; the application's
// composition root fills it.
struct ShellServices {
    Logger& logger;
    UserDefaults& userDefaults;
    NotificationCenter& notifications;
    const AppSettings& settings;
    PermissionProbe& permissions;
    Workspace& workspace;
    PageHandOff& pageHandOff;
    LoginItems& loginItems;
    RecordingIndicator& recordingIndicator;
    // Where the spell list casts; the shell wires it once it can cast.
    SpellCaster& spellCaster;
    GlobalHotkeys& hotkeys;
    ToastPresenter& toasts;
    // The desktop's notifications, for what the user must hear of outside the tray.
    UserNotifications& userNotifications;
    // Tells whether the desktop shows a tray for the status icon.
    WindowSystem& windowSystem;

    std::function<ResourceManager&()> resources;
    std::function<AnalyticsManager&()> analytics;
    std::function<ConfigManager&()> configuration;
    std::function<APIHealthManager&()> health;
    std::function<AuthManager&()> auth;
    std::function<SessionManager&()> sessions;
    std::function<ShortcutsWindow&()> shortcutsWindow;
    std::function<UsageTracker&()> usageTracker;
    std::function<FeatureNotificationManager&()> featureNotifications;
    std::function<AlertPresenter&()> alerts;

    // What the global shortcuts reach in the features; the shell leaves out the steps of a member
    // that is empty. The spell editor is the shell's own page.
    ShortcutFeatures shortcutFeatures;
    // Shows the main window's sign-in flow (which clears the stored sign-up first).
    std::function<void()> showSignInFlow;
    // Brings the main window to the front on a tab.
    std::function<void(AppTab tab)> showAppWindow;
    // Whether the main window has a taskbar entry, the counterpart of the application's dock icon.
    std::function<void(bool shown)> setShownInTaskbar;
    // Makes the chat popup's controller (its window waits for the first opening); may be empty
    // when the shell runs without the popup.
    std::function<void()> makeHintPopupController;
    // Starts the software updater with its daily checks (the launch does it once).
    std::function<void()> startUpdater;
    // An update check the user asked for; while empty the menu offers none.
    std::function<void()> checkForUpdates;
    // Shows the what's-new notice of this release unless the user completed it.
    std::function<void()> showUpdateNotice;

    // The features as the application wires them; the usage count and the spell editor are the
    // delegate's own and are added by it.
    static ShortcutFeatures productionShortcutFeatures();
};
