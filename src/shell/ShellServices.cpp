#include "ShellServices.h"

#include "ShortcutsWindow.h"
#include "appwindow/UnifiedAppWindow.h"
#include "capture/RecordingIndicator.h"
#include "capture/ScreenshotManager.h"
#include "capture/SessionManager.h"
#include "core/AlertPresenter.h"
#include "core/AnalyticsManager.h"
#include "core/AppSettings.h"
#include "core/AuthManager.h"
#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "core/NotificationCenter.h"
#include "core/ResourceManager.h"
#include "core/ToastPresenter.h"
#include "core/UserDefaults.h"
#include "core/services/APIHealthManager.h"
#include "paste/EnrichedPasteManager.h"
#include "paste/SpellCaster.h"
#include "platform/GlobalHotkeys.h"
#include "platform/LoginItems.h"
#include "platform/PageHandOff.h"
#include "platform/PermissionProbe.h"
#include "platform/UserNotifications.h"
#include "platform/WindowSystem.h"
#include "platform/Workspace.h"
#include "popup/HintJson.h"
#include "popup/HintPopupController.h"
#include "popup/HintPopupViewModel.h"
#include "tips/FeatureNotificationManager.h"
#include "tips/UsageTracker.h"
#include "updates/SoftwareUpdateManager.h"
#include "updates/UpdateNoticeWindow.h"

ShortcutFeatures ShellServices::productionShortcutFeatures()
{
    ShortcutFeatures features;
    features.magicCopy = [](bool activeWindowOnly, bool scrolling) {
        return ScreenshotManager::shared().magicCopy(activeWindowOnly, WindowInfo(), scrolling);
    };
    features.canScroll = true;
    features.prepareCapture = [] { ScreenshotManager::shared().prepareActiveWindowCapture(); };
    features.performEnrichedPaste = [](std::optional<QString> hintJson, QString mode,
                                       std::optional<QString> selectedText,
                                       std::optional<QStringList> selectedContextPaths) {
        std::optional<QSet<QString>> paths;
        if (selectedContextPaths) {
            paths = QSet<QString>(selectedContextPaths->begin(), selectedContextPaths->end());
        }
        return EnrichedPasteManager::shared().performEnrichedPaste(std::move(hintJson), std::move(mode),
                                                                   std::move(selectedText), std::move(paths));
    };
    features.showHintPopup = [](std::optional<QString> mode) {
        return HintPopupController::shared().present(std::move(mode), true, std::nullopt);
    };
    features.updateCurrentSessionContextPaths = [](const QStringList& paths) {
        HintPopupController::shared().viewModel().updateCurrentSessionContextPaths(paths);
    };
    // A spell cast sends the spell's name as the sticky hint of the popup's hint format.
    features.createHintJson = [](std::optional<QString> hint, std::optional<QString> stickyHint) {
        return createHintJson(hint, stickyHint, std::nullopt);
    };
    return features;
}

ShellServices ShellServices::shared()
{
    return ShellServices{
        .logger = Logger::shared(),
        .userDefaults = UserDefaults::shared(),
        .notifications = NotificationCenter::shared(),
        .settings = AppSettings::shared(),
        .permissions = PermissionProbe::shared(),
        .workspace = Workspace::shared(),
        .pageHandOff = PageHandOff::shared(),
        .loginItems = LoginItems::shared(),
        .recordingIndicator = RecordingIndicator::shared(),
        .spellCaster = SpellCaster::shared(),
        .hotkeys = GlobalHotkeys::shared(),
        .toasts = ToastPresenter::shared(),
        .userNotifications = UserNotifications::shared(),
        .windowSystem = WindowSystem::shared(),
        .resources = []() -> ResourceManager& { return ResourceManager::shared(); },
        .analytics = []() -> AnalyticsManager& { return AnalyticsManager::shared(); },
        .configuration = []() -> ConfigManager& { return ConfigManager::shared(); },
        .health = []() -> APIHealthManager& { return APIHealthManager::shared(); },
        .auth = []() -> AuthManager& { return AuthManager::shared(); },
        .sessions = []() -> SessionManager& { return SessionManager::shared(); },
        .shortcutsWindow = []() -> ShortcutsWindow& { return ShortcutsWindow::shared(); },
        .usageTracker = []() -> UsageTracker& { return UsageTracker::shared(); },
        .featureNotifications = []() -> FeatureNotificationManager& { return FeatureNotificationManager::shared(); },
        .alerts = []() -> AlertPresenter& { return AlertPresenter::shared(); },
        .shortcutFeatures = productionShortcutFeatures(),
        .showSignInFlow = [] { UnifiedAppWindow::showAuth(); },
        .showAppWindow = [](AppTab tab) { UnifiedAppWindow::show(tab); },
        .setShownInTaskbar = [](bool shown) { UnifiedAppWindow::shared().setShownInTaskbar(shown); },
        .makeHintPopupController = [] { HintPopupController::shared(); },
        .startUpdater = [] { SoftwareUpdateManager::shared(); },
        .checkForUpdates = [] { SoftwareUpdateManager::shared().checkForUpdates(); },
        .showUpdateNotice = [] { UpdateNoticeWindow::showIfNeeded(); },
    };
}
