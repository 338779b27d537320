/*
 * Reacts to changes in sign-in, server health, permissions, shortcuts, session and model by
 * refreshing the menu or icon, and checks on a timer whether the sign-in still holds. A first
 * authenticated status registers the global shortcuts, and a completed sign-in starts the timer
 * and opens the main window. If a later check finds the authorization gone, startAuthWindow()
 * brings the sign-in flow back. Most handlers use the notification merely as a trigger, since
 * rebuildMenu() reads the current state itself.
 */
#include "AppDelegate.h"

#include "capture/PermissionsStatusPayload.h"
#include "capture/SessionManager.h"
#include "core/AnalyticsManager.h"
#include "core/AuthManager.h"
#include "core/AuthStatusPayload.h"
#include "core/BoolText.h"
#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "core/services/APIHealthManager.h"
#include "platform/PermissionProbe.h"

void AppDelegate::startAuthWindow()
{
    // Only the unhealthy status stops the flow here. Any other status, including one that is not
    // yet healthy, lets it go on, which is looser than the healthy check used as a gate in
    // makeShortcuts().
    if (m_services.health().status() == APIConnectionStatus::unhealthy) {
        QLOG(m_services.logger, LogLevel::debug, "startAuthWindow()",
             QStringLiteral("API server is unhealthy, not showing auth window"));
        return;
    }
    if (m_services.showSignInFlow) {
        m_services.showSignInFlow();
    }
    // Queued behind the sign-in flow's own queued reset of the stored sign-up, so a revoked device
    // sees "Authentication Required" at once.
    QMetaObject::invokeMethod(
        this, [this] { rebuildMenu(); }, Qt::QueuedConnection);
}

void AppDelegate::startPeriodicAuthCheck()
{
    QLOG(m_services.logger, LogLevel::debug, "startPeriodicAuthCheck()",
         QStringLiteral("Starting periodic auth check"));
    // Assigning a new timer destroys any earlier one, so a second completed sign-in restarts the
    // interval instead of leaving two timers running.
    m_authCheckTimer = std::make_unique<QTimer>();
    m_authCheckTimer->setInterval(m_timing.authCheckInterval);
    connect(m_authCheckTimer.get(), &QTimer::timeout, this, [this] { checkAuthorization(); });
    m_authCheckTimer->start();
}

QCoro::Task<> AppDelegate::checkAuthorization()
{
    // The timer callback drops the returned task, so the delegate may be destroyed while the check
    // is suspended. The guarded pointer must be tested after co_await before any member or the
    // auth reference is used again.
    QPointer<AppDelegate> self(this);
    AuthManager& auth = m_services.auth();
    const bool before = auth.isAuthenticated();
    co_await auth.checkAuthenticationStatus();
    if (!self) {
        co_return;
    }
    // Only a change from authenticated to not authenticated counts as revoked. A user who was
    // already signed out, false before and false after, does not get the sign-in window on each
    // tick.
    if (before && !auth.isAuthenticated()) {
        QLOG(m_services.logger, LogLevel::info, "startPeriodicAuthCheck()",
             QStringLiteral("Authorization has been revoked"));
        startAuthWindow();
    }
}

void AppDelegate::handleAuthStatusChange(const QVariantMap& userInfo)
{
    const std::optional<AuthStatusPayload> change = AuthStatusPayload::from(userInfo);
    if (!change) {
        return;
    }
    const bool isAuthenticated = change->isAuthenticated;
    const bool isCompleted = change->isCompleted;
    QLOG(m_services.logger, LogLevel::info, "handleAuthStatusChange(_:)",
         QStringLiteral("🔐 Auth status changed: authenticated=") + boolText(isAuthenticated) +
             QStringLiteral(", completed=") + boolText(isCompleted));
    // The flag limits this handler to one registration, however many authenticated notifications
    // arrive. It stays set after a revocation, so signing in again does not register a second
    // time.
    if (isAuthenticated && !m_hasRegisteredShortcuts) {
        QLOG(m_services.logger, LogLevel::info, "handleAuthStatusChange(_:)",
             QStringLiteral("🔐 Registering keyboard shortcuts"));
        registerGlobalShortcuts();
        m_hasRegisteredShortcuts = true;
    }
    // Being authenticated and having completed sign-in are handled separately: a payload with
    // authenticated true and completed false registers the shortcuts but starts no timer and opens
    // no window.
    if (isCompleted) {
        startPeriodicAuthCheck();
        rebuildMenu();
        showAppWindow(AppTab::about);
    }
}

void AppDelegate::handleAPIStatusChange(const QVariantMap&)
{
    rebuildMenu();
}

void AppDelegate::handlePermissionsChange(const QVariantMap& userInfo)
{
    const std::optional<PermissionsStatusPayload> change = PermissionsStatusPayload::from(userInfo);
    // A payload that lists missing permissions is enough to rebuild at once. An unreadable payload
    // or an empty list is not taken as proof that all is granted, so the probe is asked below.
    if (change && !change->missingPermissions.isEmpty()) {
        rebuildMenu();
        return;
    }
    PermissionProbe& probe = m_services.permissions;
    const bool accessibility = probe.isAccessibilityGranted();
    // Because of the short circuit, screen recording is not probed while accessibility is missing.
    // The result is therefore true only when both are granted, and one test below covers the two.
    const bool screenRecording = accessibility && probe.isScreenRecordingGranted();
    if (!screenRecording) {
        return;
    }
    ConfigManager& configuration = m_services.configuration();
    // The stored flag keeps the grant from being tracked again on later notifications; the menu is
    // rebuilt either way.
    if (!configuration.hasTrackedPermissionsGranted()) {
        QLOG(m_services.logger, LogLevel::info, "handlePermissionsChange(_:)",
             QStringLiteral("🔐 All permissions granted, tracking permissions granted"));
        m_services.analytics().trackPermissionsGranted(accessibility, screenRecording, true);
        configuration.setHasTrackedPermissionsGranted(true);
    }
    rebuildMenu();
}

void AppDelegate::handleShortcutChange(const QVariantMap& userInfo)
{
    QString description = m_shortcutChangeNotification;
    if (!userInfo.isEmpty()) {
        description += QStringLiteral(" ") + QVariant(userInfo).toString();
    }
    QLOG(m_services.logger, LogLevel::debug, "handleShortcutChange(_:)",
         QStringLiteral("Shortcut change detected: ") + description);
    // The menu shows key equivalents read from the current bindings, so a changed shortcut needs a
    // new menu.
    rebuildMenu();
}

void AppDelegate::handleSessionChange()
{
    requestMenuRebuild();
    // The popup's context files follow the session.
    if (m_services.shortcutFeatures.canShowHintPopup()) {
        const std::optional<Session> current = m_services.sessions().currentSession();
        // Without a current session an empty list is passed, so the popup does not keep the paths
        // of the previous one.
        m_services.shortcutFeatures.updateCurrentSessionContextPaths(current ? current->contentPaths : QStringList());
    }
}

void AppDelegate::handleMagicPasteModelChange(const QVariantMap&)
{
    Logger& logger = m_services.logger;
    QLOG(logger, LogLevel::debug, "handleMagicPasteModelChange(_:)",
         QStringLiteral("Magic Paste Model changed from HintPopup, rebuilding menu."));
    // The callback holds the logger by reference and may run after this method has returned, so
    // the logger must outlive the queued rebuild. A false result means this request was not taken
    // on, and the log below says so.
    const bool claimed = requestMenuRebuild([&logger] {
        QLOG(logger, LogLevel::debug, "handleMagicPasteModelChange(_:)",
             QStringLiteral("Menu rebuild triggered by Magic Paste Model change completed."));
    });
    if (!claimed) {
        QLOG(logger, LogLevel::debug, "handleMagicPasteModelChange(_:)",
             QStringLiteral("Menu update already in progress, skipping for Magic Paste Model change."));
    }
}

void AppDelegate::handleScreenshotCountChange()
{
    // Only the icon depends on the count, so the menu is left alone. The zero timer moves the
    // refresh to the next turn of the event loop and is dropped if the delegate is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { refreshStatusBarIcon(); });
}
