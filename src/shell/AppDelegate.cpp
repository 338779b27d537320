/*
 * Brings up the application shell and controls how it appears on the desktop.
 * applicationDidFinishLaunching starts the services step by step, makes the tray icon, registers
 * the observers and queues launchTask for the event loop. That task waits for the sign-in check,
 * then either registers the shortcuts and opens the main window or begins the sign-in flow. The
 * activation policy is kept here as well, and its changes are passed on to the taskbar entry and
 * the menu.
 */
#include "AppDelegate.h"

#include "QuitShortcut.h"

#include "capture/RecordingIndicator.h"
#include "capture/ScreenshotQuality.h"
#include "capture/SessionManager.h"
#include "core/AnalyticsManager.h"
#include "core/AppSettings.h"
#include "core/AuthManager.h"
#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "core/NotificationCenter.h"
#include "core/NotificationNames.h"
#include "core/ResourceManager.h"
#include "core/SelectedMagicPasteModel.h"
#include "core/UserDefaults.h"
#include "core/services/APIHealthManager.h"
#include "paste/SpellCaster.h"
#include "platform/LoginItems.h"
#include "tips/FeatureNotificationManager.h"
#include "tips/UsageTracker.h"
#include "updates/UpdateNoticeWindow.h"

AppDelegate::AppDelegate(ShellServices services, bool isFirstLaunch, Timing timing)
    : m_services(std::move(services))
    , m_isFirstLaunch(isFirstLaunch)
    , m_timing(timing)
    , m_shortcutChangeNotification(NotificationNames::shortcutsDidChange)
    , m_menuUpdateQueue(this, [this] { rebuildMenu(); })
{
    addMenuActions();
}

AppDelegate::~AppDelegate()
{
    // The indicator's callbacks capture this shell and use its tray icon. Empty ones take their
    // place before the members are destroyed, or a later recording could call into a dead object.
    m_services.recordingIndicator.wire({}, {});
    m_services.spellCaster.wire({});
}

// Meant to run once, since it registers observers and makes the tray icon. Some services are
// called with their result unused, as analytics() is: the call itself is the step and must not be
// dropped as dead code.
void AppDelegate::applicationDidFinishLaunching()
{
    Logger& logger = m_services.logger;
    UserDefaults& defaults = m_services.userDefaults;

    // 1. Listed among the running applications.
    setActivationPolicy(ActivationPolicy::regular);
    new QuitShortcut([this] { terminate(); }, this);
    // 2.
    logger.setVerbose(defaults.boolValue(QStringLiteral("VerboseLogging"), false));
    // 3.
    QLOG(logger, LogLevel::info, "applicationDidFinishLaunching(_:)", QStringLiteral("🚀 App starting up..."));
    QLOG(logger, LogLevel::debug, "applicationDidFinishLaunching(_:)", QStringLiteral("Running in Production mode"));
    // A refused setting falls back to none: say so, or the app just seems not to reach it.
    for (const QString& warning : m_services.settings.warnings()) {
        QLOG(logger, LogLevel::warning, "applicationDidFinishLaunching(_:)", QStringLiteral("⚠️ ") + warning);
    }
    // 4. Follows the application's activation and schedules the feature-tip checks.
    m_services.usageTracker().recordInstallationTime();
    // 5. Starts the updater's daily checks.
    if (m_services.startUpdater) {
        // Optional, like the other function members tested before use: a shell wired without it
        // skips the step.
        m_services.startUpdater();
    }
    // 6.
    registerAsLoginItem();
    // 7.
    m_services.analytics();
    // 8. Registers the tip category and answers the user's reactions to tips.
    m_services.featureNotifications();
    // The chat popup's controller; its window is made at the first opening.
    if (m_services.makeHintPopupController) {
        m_services.makeHintPopupController();
    }
    // 9. Loads the configuration and starts its sync with the backend.
    ConfigManager& configuration = m_services.configuration();
    // 10.
    const std::optional<ScreenshotQuality> quality =
        ScreenshotQualities::fromRawValue(defaults.stringValue(QStringLiteral("screenshotQuality"), QString()));
    // A stored value that fromRawValue does not recognise falls back to small.
    setCurrentScreenshotQuality(quality.value_or(ScreenshotQuality::small));
    // 11.
    setSelectedMagicPasteModel(configuration.preferredPredictionModel());
    // 12.
    m_services.notifications.observe(NotificationNames::sessionDidChange, this,
                                     [this](const QVariantMap&) { handleSessionChange(); });
    // 13. The dimmed icon until the first rebuild; no menu yet.
    m_statusItem = std::make_unique<StatusItem>(logger, m_services.userNotifications, m_services.windowSystem);
    m_statusItem->setImage(statusBarIcon(APIConnectionStatus::unhealthy));
    connect(m_statusItem.get(), &StatusItem::reopenRequested, this, [this] { applicationShouldHandleReopen(); });
    // Wired only once m_statusItem exists, because the first callback uses it unchecked. That one
    // shows the recording symbol; the second leaves the choice of icon to refreshStatusBarIcon.
    m_services.recordingIndicator.wire(
        [this] {
            m_statusItem->setImage(StatusIcon::recordingSymbol());
            return true;
        },
        [this] { refreshStatusBarIcon(); });
    // 14.
    m_services.notifications.observe(NotificationNames::screenshotCountDidChange, this,
                                     [this](const QVariantMap&) { handleScreenshotCountChange(); });
    // 15.
    AuthManager& auth = m_services.auth();
    // Set before the queued launchTask runs, so the opener is in place when the sign-in check
    // begins.
    if (m_services.showSignInFlow) {
        auth.setSignInFlowOpener(m_services.showSignInFlow);
    }
    auth.registerForHealthRecovery();
    // 16.
    m_services.sessions().start();
    // 17. Runs once this handler has returned, so every observer below is in place before it.
    QTimer::singleShot(0, this, [this] { launchTask(); });
    // 18.
    observeNotifications();
}

// The session and screenshot-count observers are registered earlier in the launch, as the tray
// icon and services come up. These can wait until the end because launchTask is still only queued:
// a status change during its sign-in check finds its handler.
void AppDelegate::observeNotifications()
{
    NotificationCenter& center = m_services.notifications;
    center.observe(NotificationNames::apiConnectionStatusDidChange, this,
                   [this](const QVariantMap& userInfo) { handleAPIStatusChange(userInfo); });
    center.observe(NotificationNames::authStatusDidChange, this,
                   [this](const QVariantMap& userInfo) { handleAuthStatusChange(userInfo); });
    center.observe(NotificationNames::permissionsStatusDidChange, this,
                   [this](const QVariantMap& userInfo) { handlePermissionsChange(userInfo); });
    center.observe(m_shortcutChangeNotification, this,
                   [this](const QVariantMap& userInfo) { handleShortcutChange(userInfo); });
    center.observe(NotificationNames::magicPasteModelDidChange, this,
                   [this](const QVariantMap& userInfo) { handleMagicPasteModelChange(userInfo); });
}

QCoro::Task<> AppDelegate::launchTask()
{
    // The shell can be destroyed while the check is awaited, and the coroutine would then resume
    // with a dangling this. No member may be touched after the wait until self has been tested.
    QPointer<AppDelegate> self(this);
    AuthManager& auth = m_services.auth();
    co_await auth.checkAuthenticationStatus();
    if (!self) {
        co_return;
    }
    if (auth.isAuthCompleted()) {
        // Tested after the wait, since notification handlers can run during it and the shortcuts
        // must not be registered twice.
        if (!m_hasRegisteredShortcuts) {
            QLOG(m_services.logger, LogLevel::info, "applicationDidFinishLaunching(_:)",
                 QStringLiteral("🔐 Registering keyboard shortcuts on startup"));
            registerGlobalShortcuts();
            m_hasRegisteredShortcuts = true;
        }
        startPeriodicAuthCheck();
        rebuildMenu();
        showAppWindow(AppTab::about);
        // A first launch gets no notice. A later one gets it at each signed-in start until
        // completedKey is stored as true.
        if (!m_isFirstLaunch && !m_services.userDefaults.boolValue(UpdateNoticeWindow::completedKey, false) &&
            m_services.showUpdateNotice) {
            m_services.showUpdateNotice();
        }
    } else {
        startAuthWindow();
    }
    // Cleared after either branch, so isLaunchTaskPending stays true until the windows of the
    // chosen path have been asked for.
    m_isLaunchTaskPending = false;
}

// No outcome stops the launch; each is only logged. A login item the user switched off counts as a
// choice and is logged at debug level, not as an error.
void AppDelegate::registerAsLoginItem()
{
    // Its creation logs a line of its own, which then stands early in the day's log.
    m_services.resources();
    // Read only in the failed case, where it completes the log line.
    QString error;
    switch (m_services.loginItems.registerMainApplication(&error)) {
    case LoginItems::Outcome::registered:
        QLOG(m_services.logger, LogLevel::debug, "registerAsLoginItem()",
             QStringLiteral("Successfully registered as login item"));
        break;
    case LoginItems::Outcome::leftOffByUser:
        QLOG(m_services.logger, LogLevel::debug, "registerAsLoginItem()",
             QStringLiteral("Login item left switched off, as the user chose"));
        break;
    case LoginItems::Outcome::failed:
        QLOG(m_services.logger, LogLevel::error, "registerAsLoginItem()",
             QStringLiteral("Failed to register as login item: ") + error);
        break;
    }
}

// Also reached from the tray icon's reopenRequested signal. It opens the about tab whatever was
// shown before, and the answer is true even when no window function is wired.
bool AppDelegate::applicationShouldHandleReopen()
{
    showAppWindow(AppTab::about);
    return true;
}

void AppDelegate::hideDockIcon()
{
    // The policy changes before the rebuild, so a menu that reads activationPolicy sees the new
    // value.
    setActivationPolicy(ActivationPolicy::accessory);
    rebuildMenu();
}

void AppDelegate::showDockIcon()
{
    setActivationPolicy(ActivationPolicy::regular);
    // Runs even if the policy was regular already: the early return in setActivationPolicy skips
    // only the taskbar call.
    rebuildMenu();
}

// The member starts as regular, so the launch's own call with regular returns at the first test.
// Switching to accessory passes false to setShownInTaskbar, and switching back passes true.
void AppDelegate::setActivationPolicy(ActivationPolicy policy)
{
    // Only a change reaches the window, so the launch does not make it before it is needed.
    if (policy == m_activationPolicy) {
        return;
    }
    // Recorded even when no taskbar function is wired, so activationPolicy still tells the current
    // choice.
    m_activationPolicy = policy;
    if (m_services.setShownInTaskbar) {
        m_services.setShownInTaskbar(policy == ActivationPolicy::regular);
    }
}

void AppDelegate::showAppWindow(AppTab tab)
{
    // Without this function the request is dropped silently, so callers cannot rely on a window
    // having opened.
    if (m_services.showAppWindow) {
        m_services.showAppWindow(tab);
    }
}
