/*
 * Fills the bundles of services that the shell, the chat popup, its windows, the spellbook and the
 * main window work with. A plain entry is a service asked for while the bundle is being filled, so
 * a service of this root is built then if nothing built it earlier. An entry that is a lambda
 * captures the root and asks only when it is called, which puts off building the service until an
 * action needs it. The bundles hold references and callbacks into the root, so they are usable
 * only while it lives. They also nest: the popup's bundle contains the spellbook's, and the
 * controller's panel maker asks for the window's.
 */
#include "AppServices.h"

#include "appwindow/AppLinks.h"
#include "appwindow/TutorialsPage.h"
#include "appwindow/UnifiedAppWindow.h"
#include "capture/AccessibilityManager.h"
#include "capture/PermissionsManager.h"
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
#include "core/VersionManager.h"
#include "core/services/APIClient.h"
#include "core/services/APIHealthManager.h"
#include "paste/CursorEmojiOverlay.h"
#include "paste/EnrichedPasteManager.h"
#include "paste/SpellCaster.h"
#include "paste/SpellbookServices.h"
#include "platform/GlobalHotkeys.h"
#include "platform/Keyboard.h"
#include "platform/LoginItems.h"
#include "platform/PageHandOff.h"
#include "platform/Pasteboard.h"
#include "platform/PermissionProbe.h"
#include "platform/ShortcutStore.h"
#include "platform/UserNotifications.h"
#include "platform/WindowSystem.h"
#include "platform/Workspace.h"
#include "popup/HintHistory.h"
#include "popup/HintPopupController.h"
#include "popup/HintPopupControllerServices.h"
#include "popup/HintPopupServices.h"
#include "popup/HintPopupWidgetPanel.h"
#include "popup/HintPopupWindow.h"
#include "popup/LargePreviewController.h"
#include "shell/ShellServices.h"
#include "shell/ShortcutsWindow.h"
#include "tips/FeatureNotificationManager.h"
#include "tips/UsageTracker.h"
#include "updates/SoftwareUpdateManager.h"
#include "updates/UpdateNoticeWindow.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>

// Calling this has side effects: the notification center, page hand-off, login items, recording
// indicator, spell caster, toasts and user notifications exist once it returns. Analytics,
// configuration, sign-in and the others behind lambdas do not come into being through this call
// alone.
ShellServices AppServices::shell()
{
    // The entries are evaluated from top to bottom, so moving a plain one also changes the order
    // in which services are first built. The lambdas that give a service spell out a reference as
    // their return type, because a deduced one would drop the reference and return by value.
    // makeHintPopupController and startUpdater throw away what get() gives them: building the
    // service is their whole effect.
    return ShellServices{
        .logger = Logger::shared(),
        .userDefaults = UserDefaults::shared(),
        .notifications = m_notifications.get(),
        .settings = AppSettings::shared(),
        .permissions = PermissionProbe::shared(),
        .workspace = Workspace::shared(),
        .pageHandOff = m_pageHandOff.get(),
        .loginItems = m_loginItems.get(),
        .recordingIndicator = m_recordingIndicator.get(),
        .spellCaster = m_spellCaster.get(),
        .hotkeys = GlobalHotkeys::shared(),
        .toasts = m_toasts.get(),
        .userNotifications = m_userNotifications.get(),
        .windowSystem = WindowSystem::shared(),
        .resources = []() -> ResourceManager& { return ResourceManager::shared(); },
        .analytics = [this]() -> AnalyticsManager& { return m_analytics.get(); },
        .configuration = [this]() -> ConfigManager& { return m_configuration.get(); },
        .health = [this]() -> APIHealthManager& { return m_health.get(); },
        .auth = [this]() -> AuthManager& { return m_auth.get(); },
        .sessions = [this]() -> SessionManager& { return m_sessions.get(); },
        .shortcutsWindow = [this]() -> ShortcutsWindow& { return m_shortcutsWindow.get(); },
        .usageTracker = [this]() -> UsageTracker& { return m_usageTracker.get(); },
        .featureNotifications = [this]() -> FeatureNotificationManager& { return m_featureNotifications.get(); },
        .alerts = [this]() -> AlertPresenter& { return m_alerts.get(); },
        .shortcutFeatures = ShellServices::productionShortcutFeatures(),
        .showSignInFlow = [] { UnifiedAppWindow::showAuth(); },
        .showAppWindow = [](AppTab tab) { UnifiedAppWindow::show(tab); },
        .setShownInTaskbar = [](bool shown) { UnifiedAppWindow::shared().setShownInTaskbar(shown); },
        .makeHintPopupController = [this] { m_hintPopupController.get(); },
        .startUpdater = [this] { m_updates.get(); },
        .checkForUpdates = [this] { m_updates.get().checkForUpdates(); },
        .showUpdateNotice = [] { UpdateNoticeWindow::showIfNeeded(); },
    };
}

// Only the toasts are built here among the root's own services. The controller reaches capture,
// paste, sessions and the API client through lambdas, so creating it does not pull those in.
HintPopupControllerServices AppServices::hintPopupController()
{
    return HintPopupControllerServices{
        .logger = Logger::shared(),
        .userDefaults = UserDefaults::shared(),
        .windowSystem = WindowSystem::shared(),
        .toasts = m_toasts.get(),
        .ownProcessId = QCoreApplication::applicationPid(),
        .makePanel = [this](HintPopupViewModel& viewModel, std::function<void()> closeAction,
                            std::function<void()> enterAction) -> std::unique_ptr<HintPopupPanel> {
            // hintPopupWindow() is called again for every panel, so the settings it reads are
            // those at the time the panel is made, not when the controller was. The two actions
            // arrive by value and are used once, hence the moves.
            return std::make_unique<HintPopupWidgetPanel>(
                new HintPopupWindow(viewModel, std::move(closeAction), std::move(enterAction), hintPopupWindow()),
                WindowSystem::shared());
        },
        .pointerPosition = [] { return QCursor::pos(); },
        .closeLargePreview = [this] { m_largePreview.get().closePreview(); },
        .ensureAccessibilityPermissions =
            [this] { return m_accessibilityManager.get().ensureAccessibilityPermissions(); },
        .showCursorOverlay = [this] { m_cursorOverlay.get().show(); },
        .hideCursorOverlay = [this] { m_cursorOverlay.get().hide(); },
        .captureFrontWindow = [this] { return m_screenshots.get().captureScreenshot(true); },
        .pasteText = [this](QString text,
                            quint64 window) { return m_enrichedPaste.get().pasteText(std::move(text), window); },
        .pasteImage = [this](QString base64,
                             quint64 window) { return m_enrichedPaste.get().pasteImage(std::move(base64), window); },
        .trackPasteToApp =
            [this](const AnalyticsManager::PasteToApp& paste) { m_analytics.get().trackPasteToApp(paste); },
        .deviceId = [this] { return m_analytics.get().getDeviceId(); },
        .currentSessionId = [this]() -> std::optional<QString> {
            // One call both checks for a session and supplies its id, so the two cannot disagree.
            // The return type is written out because the branches return different types, which
            // deduction would reject.
            if (const std::optional<Session> session = m_sessions.get().currentSession()) {
                return session->sessionId;
            }
            return std::nullopt;
        },
        .currentSessionContentPaths =
            [this] {
                // With no current session this gives an empty list, where currentSessionId gives
                // an empty optional: a caller that must tell a missing session from one without
                // content has to ask for the id.
                const std::optional<Session> session = m_sessions.get().currentSession();
                return session ? session->contentPaths : QStringList();
            },
        .activeWindowInfo =
            [this](RunningApplication application) {
                return m_screenshots.get().getActiveWindowInfo(std::move(application));
            },
        .screenshot =
            [this](RunningApplication application) {
                // This grab comes from the enriched paste manager, whereas captureFrontWindow and
                // activeWindowInfo above go to the screenshot manager.
                return m_enrichedPaste.get().takeScreenshotWithCursorGuaranteed(std::move(application));
            },
        .agentChatStream =
            [this](AgentChatRequest request, PayloadConsumer onChunk, std::stop_token stop) {
                // The chat stream goes straight to the API client and is stopped through the token
                // passed along here. cancelActiveStream below does not go to the client: it speaks
                // to the enriched paste manager.
                return m_apiClient.get().agentChatStream(std::move(request), std::move(onChunk), std::move(stop));
            },
        .trackAgenticQuery =
            [this](const AnalyticsManager::AgenticQuery& query) { m_analytics.get().trackAgenticQuery(query); },
        .now = &QDateTime::currentDateTime,
        .performEnrichedPaste =
            [this](std::optional<QString> hintJson, QString mode, std::optional<QString> selectedText,
                   QSet<QString> selectedContextPaths) {
                // This and cancelActiveStream reach the same manager, so a cancel meets the object
                // that was asked to do the paste. The arguments are owned copies, moved on because
                // the lambda has no further use for them.
                return m_enrichedPaste.get().performEnrichedPaste(
                    std::move(hintJson), std::move(mode), std::move(selectedText), std::move(selectedContextPaths));
            },
        .cancelActiveStream = [this] { m_enrichedPaste.get().cancelActiveStream(); },
    };
}

// Builds more than its own entries show: besides the configuration, notifications and hint
// history, the nested spellbook() call makes the API client and the page hand-off.
HintPopupServices AppServices::hintPopup()
{
    // The spreadsheet prefix is read from the settings once, during this call, while the clock is
    // passed as a function so that each use gets the current time.
    return HintPopupServices{
        .logger = Logger::shared(),
        .config = m_configuration.get(),
        .userDefaults = UserDefaults::shared(),
        .notifications = m_notifications.get(),
        .hintHistory = m_hintHistory.get(),
        .pasteboard = Pasteboard::shared(),
        .keyboard = Keyboard::shared(),
        .spellbook = spellbook(),
        .selectedText =
            [this](std::optional<RunningApplication> application) {
                // The application is optional and is passed on as it came, so an empty one is left
                // for the screenshot manager to deal with.
                return m_screenshots.get().getSelectedText(std::move(application));
            },
        .accessibilityInfo =
            [this](const RunningApplication& application) {
                return m_accessibilityManager.get().getAccessibilityInfo(application);
            },
        .trackPasteToApp =
            [this](const AnalyticsManager::PasteToApp& paste) { m_analytics.get().trackPasteToApp(paste); },
        .pasteText = [this](QString text,
                            quint64 window) { return m_enrichedPaste.get().pasteText(std::move(text), window); },
        .now = &QDateTime::currentDateTime,
        .spreadsheetURLPrefix = AppSettings::shared().spreadsheetURLPrefix(),
    };
}

// Called by makePanel in hintPopupController() for each new popup window. The configuration is
// built here at the latest; sessions, the large preview and analytics wait for their first use.
HintPopupWindowServices AppServices::hintPopupWindow()
{
    return {
        .workspace = Workspace::shared(),
        .pasteboard = Pasteboard::shared(),
        .resources = ResourceManager::shared(),
        .config = m_configuration.get(),
        .logger = Logger::shared(),
        .createNewDefaultSession = [this] { return m_sessions.get().createNewDefaultSession(); },
        .showLargePreview = [this](const QString& path) { m_largePreview.get().showPreview(path); },
        .deviceId = [this] { return m_analytics.get().getDeviceId(); },
        .webappURL = AppSettings::shared().webappURL(),
        .shortcutText = ShortcutStore::sharedText(),
    };
}

// Part of what hintPopup() returns. The API client and page hand-off are needed at once, but the
// spell caster is asked for only when a spell is cast.
SpellbookServices AppServices::spellbook()
{
    // The clock here is the spellbook's own, not the QDateTime::currentDateTime given to the popup
    // bundles, so times taken from the two should not be compared.
    return SpellbookServices{
        .logger = Logger::shared(),
        .apiClient = m_apiClient.get(),
        .deviceId = [this] { return m_analytics.get().getDeviceId(); },
        .webappURL = AppSettings::shared().webappURL(),
        .pageHandOff = m_pageHandOff.get(),
        .performSpellCast = [this](const PromptOverride& spell) { m_spellCaster.get().cast(spell); },
        .now = &SpellbookServices::monotonicNow,
    };
}

// Only registers a factory; no window or service is made by this call. The factory captures the
// root, so it may run only while the root is alive.
void AppServices::installAppWindow(std::function<void()> revealStatusItem, std::function<bool()> isStatusItemShown)
{
    UnifiedAppWindow::setFactory(
        [this, revealStatusItem = std::move(revealStatusItem), isStatusItemShown = std::move(isStatusItemShown)] {
            // The captured callbacks are passed as copies, not moved, so the factory still holds
            // them if it runs again. C++ leaves the order of these arguments open: sign-in,
            // permissions and the bundle from appWindow() may be built in any order, so none may
            // count on another having come first.
            return std::make_unique<UnifiedAppWindow>(m_auth.get(), m_permissions.get(), UserDefaults::shared(),
                                                      WindowSystem::shared(), Logger::shared(),
                                                      appWindow(revealStatusItem, isStatusItemShown));
        });
}

// Runs inside the factory that installAppWindow() registers. Both callbacks are taken by value, so
// moving them into the bundle leaves the factory's own copies intact.
AppWindowServices AppServices::appWindow(std::function<void()> revealStatusItem,
                                         std::function<bool()> isStatusItemShown)
{
    // A local that ends with this call, which is why the tutorials lambda below copies the web
    // address out of it instead of referring to it.
    const AppLinks links = AppLinks::fromSettings(AppSettings::shared());
    // These entries have no names, so their order must match the fields of AppWindowServices. Take
    // care with the three callbacks after the shortcut text: update check, reveal and tutorials
    // are all called without arguments, so swapping two could still compile and wire the wrong
    // action. The update check asks for the updater only when used, since creating it also starts
    // it.
    return AppWindowServices{Logger::shared(),
                             Workspace::shared(),
                             PermissionProbe::shared(),
                             m_notifications.get(),
                             links,
                             VersionManager::shared().currentVersion(),
                             ShortcutStore::sharedText(),
                             [this] { m_updates.get().checkForUpdates(); },
                             std::move(revealStatusItem),
                             [this, webapp = links.webapp] { TutorialsPage::open(m_pageHandOff.get(), webapp); },
                             std::chrono::milliseconds(1000),
                             [this](const QString& event) { m_analytics.get().sendEvent(event, {}); },
                             &m_pageHandOff.get(),
                             &ResourceManager::shared(),
                             &GlobalHotkeys::shared(),
                             std::move(isStatusItemShown)};
}
