/*
 * Sends feature tips as desktop notifications and acts on the user's answer to them. A send passes
 * the permission gate, which may ask the user first, then builds a request and schedules it; the
 * tip's feature and address travel inside the request and come back with the response. Responses
 * arrive by signal and either open a web page or record that the tip was dismissed. The sends are
 * coroutines, and the manager may be destroyed while one is suspended, so they hold a QPointer to
 * it and test that before touching members again.
 */
#include "FeatureNotificationManager.h"

#include "core/BoolText.h"
#include "core/DomainError.h"
#include "core/ElapsedTime.h"
#include "core/Logger.h"
#include "core/TextForms.h"
#include "core/UserDefaults.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

namespace {

using Status = UserNotifications::AuthorizationStatus;

// Alert, sound and badge.
constexpr int authorizationOptions = 7;
// Custom dismiss action, so that closing a tip is reported, and the title shown while previews are hidden.
constexpr int categoryOptions = 5;
// Choosing the action brings the application to the front.
constexpr int foregroundAction = 4;

// Gives the enumerator's number, not its name, so the logged settings have to be read against the
// enum's declaration.
QString settingText(UserNotifications::Setting setting)
{
    return QString::number(static_cast<int>(setting));
}

// Only web pages are opened from a tip: any other scheme could start a program.
bool isWebAddress(const QUrl& url)
{
    // An empty address fails as invalid, a file address fails on its scheme, and an https address
    // without a host fails the last test.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace

// Availability is read once, here, and later decisions use the stored answer: a notification
// service that turns up afterwards is not noticed by this object. The clock is passed in as a
// function and called when a tip is sent.
FeatureNotificationManager::FeatureNotificationManager(UserNotifications& center, UserDefaults& defaults,
                                                       Workspace& workspace, Logger& logger, Pages pages,
                                                       std::function<QDateTime()> now)
    : m_center(center)
    , m_defaults(defaults)
    , m_workspace(workspace)
    , m_logger(logger)
    , m_pages(std::move(pages))
    , m_now(std::move(now))
    , m_isNotificationAvailable(center.isAvailable())
{
    if (m_isNotificationAvailable) {
        // The desktop file name identifies the application where one is set; otherwise the
        // application name stands in.
        const QString identifier = QGuiApplication::desktopFileName().isEmpty() ? QCoreApplication::applicationName()
                                                                                : QGuiApplication::desktopFileName();
        QLOG(m_logger, LogLevel::info, "init()", QStringLiteral("Running in app bundle, notifications available"));
        QLOG(m_logger, LogLevel::info, "init()",
             QStringLiteral("Bundle path: ") + QCoreApplication::applicationDirPath());
        QLOG(m_logger, LogLevel::info, "init()", QStringLiteral("Bundle identifier: ") + identifier);
        // Done only in this branch, because the setup dereferences notificationCenter(), which is
        // null when notifications are unavailable.
        setupNotificationCategories();
    } else {
        QLOG(m_logger, LogLevel::info, "init()",
             QStringLiteral("No session bus to reach a notification service - notifications not available"));
    }
}

UserNotifications* FeatureNotificationManager::notificationCenter()
{
    // Null is a legitimate answer here, so a separate flag, not the pointer, tells whether the
    // choice has been made.
    if (!m_hasReadNotificationCenter) {
        m_hasReadNotificationCenter = true;
        m_notificationCenter = m_isNotificationAvailable ? &m_center : nullptr;
    }
    return m_notificationCenter;
}

void FeatureNotificationManager::setupNotificationCategories()
{
    // The category identifier ties three places together: it is registered here, set on each
    // request by tipRequest, and checked in didReceiveResponse. Dismiss has no options, so
    // choosing it does not bring the application forward.
    const UserNotifications::Category category{
        categoryIdentifier,
        {{learnMoreActionIdentifier, QStringLiteral("Learn More"), foregroundAction},
         {dismissActionIdentifier, QStringLiteral("Dismiss"), 0}},
        categoryOptions};
    notificationCenter()->setNotificationCategories({category});
    QLOG(m_logger, LogLevel::debug, "setupNotificationCategories()",
         QStringLiteral("Notification categories set up with actions: Learn More, Dismiss"));
    connect(notificationCenter(), &UserNotifications::responseReceived, this,
            &FeatureNotificationManager::didReceiveResponse);
}

// False covers a refusal, a failed request, an unavailable service and a manager destroyed while
// waiting; the first three are told apart in the log.
QCoro::Task<bool> FeatureNotificationManager::requestPermission()
{
    UserNotifications* center = notificationCenter();
    if (!center) {
        QLOG(m_logger, LogLevel::info, "requestPermission()",
             QStringLiteral("Notifications not available in this environment"));
        co_return false;
    }
    const QPointer<FeatureNotificationManager> self(this);
    bool granted = false;
    QString failure;
    try {
        granted = co_await center->requestAuthorization(authorizationOptions);
    } catch (const DomainError& error) {
        // The error is only stored here and logged further down, because logging uses m_logger and
        // the manager must first be known to be alive. A null string means no error, while an
        // empty but non-null description still counts as one.
        failure = error.description();
    }
    if (!self)
        co_return false;
    if (!failure.isNull()) {
        QLOG(m_logger, LogLevel::error, "requestPermission()",
             QStringLiteral("Failed to request notification permission: ") + failure);
        co_return false;
    }
    QLOG(m_logger, LogLevel::info, "requestPermission()",
         QStringLiteral("Notification permission granted: ") + boolText(granted));
    co_return granted;
}

// Decides whether a tip may be sent. An undecided status leads to a request to the user, and that
// answer counts at once, without reading the settings again. Authorized passes; denied and
// provisional both end in the warning and false.
QCoro::Task<bool> FeatureNotificationManager::passesPermissionGate()
{
    UserNotifications* center = notificationCenter();
    if (!center) {
        QLOG(m_logger, LogLevel::info, "passesPermissionGate()",
             QStringLiteral("Notifications not available in this environment"));
        co_return false;
    }
    const QPointer<FeatureNotificationManager> self(this);
    const UserNotifications::Settings settings = co_await center->notificationSettings();
    if (!self)
        co_return false;
    switch (settings.authorizationStatus) {
    case Status::notDetermined: {
        QLOG(m_logger, LogLevel::info, "passesPermissionGate()",
             QStringLiteral("Requesting notification permission..."));
        const bool granted = co_await requestPermission();
        // The user may take any length of time to answer, so the check made before the request no
        // longer holds and is repeated.
        if (!self)
            co_return false;
        if (!granted) {
            QLOG(m_logger, LogLevel::warning, "passesPermissionGate()",
                 QStringLiteral("User denied notification permission"));
            co_return false;
        }
        co_return true;
    }
    case Status::authorized:
        co_return true;
    case Status::denied:
    case Status::provisional:
        break;
    }
    QLOG(m_logger, LogLevel::warning, "passesPermissionGate()", QStringLiteral("Notifications not authorized"));
    co_return false;
}

// Builds what the real and the test tip have in common, so that both come back through the same
// response handling. The payload is stored as userInfo, from which didReceiveResponse rebuilds it.
// The badge is a constant 1, not a count of tips.
UserNotifications::Request FeatureNotificationManager::tipRequest(const QString& identifier, const QString& title,
                                                                  const QString& body, const FeatureTipPayload& tip)
{
    UserNotifications::Request request;
    request.identifier = identifier;
    request.title = title;
    request.body = body;
    request.playsDefaultSound = true;
    request.categoryIdentifier = categoryIdentifier;
    request.userInfo = tip.toUserInfo();
    request.badge = 1;
    request.threadIdentifier = threadIdentifier;
    request.triggerInterval = triggerInterval;
    return request;
}

// Returns a null string on success and the error's description otherwise. Callers must have passed
// the permission gate, since the center is dereferenced unchecked. After the wait only locals are
// used, so no QPointer is needed, and taking the request by value keeps it alive in the
// coroutine's frame.
QCoro::Task<QString> FeatureNotificationManager::schedule(UserNotifications::Request request)
{
    QString failure;
    try {
        co_await notificationCenter()->add(request);
    } catch (const DomainError& error) {
        failure = error.description();
    }
    co_return failure;
}

// The strings are taken by value because the coroutine reads them after its first wait, when
// references to a caller's temporaries could be dangling.
QCoro::Task<> FeatureNotificationManager::sendFeatureNotification(QString title, QString body, QString feature,
                                                                  QString url, QString reminderType)
{
    const QPointer<FeatureNotificationManager> self(this);
    // The order matters: the gate is awaited first and the pointer tested afterwards, so a manager
    // destroyed during the wait is caught before m_now is used.
    if (!co_await passesPermissionGate() || !self)
        co_return;

    // Two tips of one feature never share an identifier: the time carries its fractional seconds.
    const QString identifier =
        feature + QStringLiteral("_reminder_") + TextForms::decimalText(ElapsedTime::secondsSince1970(m_now()));
    // GCC 12 mishandles temporaries inside a co_await expression: the request is a named local.
    const UserNotifications::Request request =
        tipRequest(identifier, title, body, FeatureTipPayload{feature, url, reminderType});
    const QString failure = co_await schedule(request);
    if (!self)
        co_return;
    if (!failure.isNull()) {
        QLOG(m_logger, LogLevel::error, "sendFeatureNotification(title:body:feature:url:reminderType:)",
             QStringLiteral("Failed to schedule feature notification: ") + failure);
        co_return;
    }
    QLOG(m_logger, LogLevel::info, "sendFeatureNotification(title:body:feature:url:reminderType:)",
         QStringLiteral("Feature notification scheduled: ") + feature);
}

// Sends a sample tip at once through the same gate and scheduling as a real one, then logs the
// settings and counts for diagnosis. Its identifier is fixed, with no time in it, unlike those of
// real tips.
QCoro::Task<> FeatureNotificationManager::sendTestNotification()
{
    const QPointer<FeatureNotificationManager> self(this);
    if (!co_await passesPermissionGate() || !self)
        co_return;

    // Works on a copy, so the fragment is not added to the stored manual address.
    QUrl manual = m_pages.onlineManual;
    manual.setFragment(QStringLiteral("write-mode"));
    const UserNotifications::Request request = tipRequest(
        testNotificationIdentifier, QStringLiteral("💡 Quorbelle Tip"), QStringLiteral("This is a test notification!"),
        FeatureTipPayload{QStringLiteral("write_mode"), manual.toString(), std::nullopt});
    const QString failure = co_await schedule(request);
    if (!self)
        co_return;
    if (!failure.isNull()) {
        QLOG(m_logger, LogLevel::error, "sendTestNotification()",
             QStringLiteral("Failed to schedule test notification: ") + failure);
        co_return;
    }
    QLOG(m_logger, LogLevel::info, "sendTestNotification()", QStringLiteral("Test feature notification scheduled"));

    // Read again after scheduling, since the gate kept its own copy to itself. This is one more
    // wait, so the manager is checked once more before the log lines.
    const UserNotifications::Settings settings = co_await notificationCenter()->notificationSettings();
    if (!self)
        co_return;
    QLOG(m_logger, LogLevel::debug, "sendTestNotification()",
         QStringLiteral("Notification settings after scheduling:"));
    QLOG(m_logger, LogLevel::debug, "sendTestNotification()",
         QStringLiteral("  Authorization status: ") + QString::number(static_cast<int>(settings.authorizationStatus)));
    QLOG(m_logger, LogLevel::debug, "sendTestNotification()",
         QStringLiteral("  Alert setting: ") + settingText(settings.alertSetting));
    QLOG(m_logger, LogLevel::debug, "sendTestNotification()",
         QStringLiteral("  Badge setting: ") + settingText(settings.badgeSetting));
    QLOG(m_logger, LogLevel::debug, "sendTestNotification()",
         QStringLiteral("  Sound setting: ") + settingText(settings.soundSetting));
    QLOG(m_logger, LogLevel::debug, "sendTestNotification()",
         QStringLiteral("  Notification center setting: ") + settingText(settings.notificationCenterSetting));
    QLOG(m_logger, LogLevel::debug, "sendTestNotification()",
         QStringLiteral("Pending notifications count: ") + QString::number(notificationCenter()->pendingCount()));
    QLOG(m_logger, LogLevel::debug, "sendTestNotification()",
         QStringLiteral("Delivered notifications count: ") + QString::number(notificationCenter()->deliveredCount()));
}

void FeatureNotificationManager::didReceiveResponse(const UserNotifications::Response& response)
{
    // The signal is not limited to tips, so responses of other categories are left alone here.
    if (response.categoryIdentifier != categoryIdentifier)
        return;
    const FeatureTipPayload tip = FeatureTipPayload::from(response.userInfo);
    const QString& actionIdentifier = response.actionIdentifier;
    QLOG(m_logger, LogLevel::info, "userNotificationCenter(_:didReceive:withCompletionHandler:)",
         QStringLiteral("Notification response received - Action: ") + actionIdentifier +
             QStringLiteral(", Feature: ") + tip.feature);
    // Learn More and a click on the tip itself lead to the same page, while Dismiss only stores a
    // flag. An identifier that matches none of the three is logged and changes nothing.
    if (actionIdentifier == learnMoreActionIdentifier)
        handleLearnMoreAction(tip);
    else if (actionIdentifier == dismissActionIdentifier)
        handleDismissAction(tip.feature);
    else if (actionIdentifier == UserNotifications::defaultActionIdentifier)
        handleDefaultAction(tip);
    else
        QLOG(m_logger, LogLevel::warning, "userNotificationCenter(_:didReceive:withCompletionHandler:)",
             QStringLiteral("Unknown notification action: ") + actionIdentifier);
}

void FeatureNotificationManager::handleLearnMoreAction(const FeatureTipPayload& tip)
{
    QLOG(m_logger, LogLevel::info, "handleLearnMoreAction(userInfo:feature:)",
         QStringLiteral("User tapped 'Learn More' for feature: ") + tip.feature);
    QLOG(m_logger, LogLevel::debug, "handleLearnMoreAction(userInfo:feature:)",
         QStringLiteral("Feature notification action: feature=") + tip.feature + QStringLiteral(", action=learn_more"));
    // Strict parsing makes a malformed address invalid instead of repairing it. Whatever
    // isWebAddress rejects, be it malformed, empty or of another scheme, is replaced by the user
    // notes page, so the click still opens something.
    const QUrl url(tip.url, QUrl::StrictMode);
    m_workspace.openUrl(isWebAddress(url) ? url : m_pages.userNotes);
}

void FeatureNotificationManager::handleDismissAction(const QString& feature)
{
    QLOG(m_logger, LogLevel::info, "handleDismissAction(feature:)",
         QStringLiteral("User dismissed notification for feature: ") + feature);
    QLOG(m_logger, LogLevel::debug, "handleDismissAction(feature:)",
         QStringLiteral("Feature notification action: feature=") + feature + QStringLiteral(", action=dismiss"));
    // The key is made per feature: dismissing a write_mode tip sets dismissed_feature_write_mode.
    // Dismissing another tip of that feature writes the same value again.
    m_defaults.setBool(QStringLiteral("dismissed_feature_") + feature, true);
}

// Logs the tap and then hands over to the Learn More handler, which logs as well. One tap
// therefore leaves both action=tap and action=learn_more in the log, which matters when counting
// them.
void FeatureNotificationManager::handleDefaultAction(const FeatureTipPayload& tip)
{
    QLOG(m_logger, LogLevel::info, "handleDefaultAction(userInfo:feature:)",
         QStringLiteral("User tapped notification for feature: ") + tip.feature);
    QLOG(m_logger, LogLevel::debug, "handleDefaultAction(userInfo:feature:)",
         QStringLiteral("Feature notification action: feature=") + tip.feature + QStringLiteral(", action=tap"));
    handleLearnMoreAction(tip);
}
