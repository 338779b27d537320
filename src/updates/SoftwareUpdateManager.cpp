/*
 * Creates the updater through a factory, hands it this object as both of its delegates, and turns
 * the calls that come back into log lines and, for the steps worth counting, analytics events. A
 * manual check only starts here; its outcome arrives later through the delegate methods. The state
 * they share is the logger, the analytics accessor and the current version, none of which changes
 * after construction. When the factory yields nothing the object stays usable, and a manual check
 * then reports an error instead of running.
 */
#include "SoftwareUpdateManager.h"

#include "core/AnalyticsManager.h"
#include "core/BoolText.h"
#include "core/Logger.h"
#include "core/TextForms.h"

#include <QDebug>
#include <QJsonObject>

namespace {

// One choice under its two names: logName is the readable text for the log, action the fixed
// identifier sent to analytics.
struct ChoiceNames {
    QString logName;
    QString action;
};

// Maps the updater's choice number to its names. An unlisted number stays visible in the log but
// not in the action: 7 gives "Unknown Choice (7)" and "unknown_choice", so analytics sees no more
// than four different actions from here.
ChoiceNames choiceNames(int choice)
{
    switch (choice) {
    case 0:
        return {QStringLiteral("Skip This Version"), QStringLiteral("skip_version")};
    case 1:
        return {QStringLiteral("Install Now"), QStringLiteral("install_now")};
    case 2:
        return {QStringLiteral("Dismiss/Cancel"), QStringLiteral("dismiss")};
    default:
        return {QStringLiteral("Unknown Choice (") + QString::number(choice) + QStringLiteral(")"),
                QStringLiteral("unknown_choice")};
    }
}

// Carries over description, domain and code. The error's userInfo is left out, so it can reach the
// log but not analytics.
AnalyticsManager::ErrorInfo errorInfo(const UpdateError& error)
{
    return AnalyticsManager::ErrorInfo{error.localizedDescription, error.domain, error.code};
}

// Borrows Qt's debug output to write the map, since its values may be of differing types. The
// result is meant for reading, not for parsing back.
QString userInfoText(const QVariantMap& userInfo)
{
    QString text;
    QDebug(&text).nospace().noquote() << userInfo;
    return text;
}

} // namespace

// The members are filled in before setupUpdater runs, because the factory receives this object as
// a delegate and may already cause calls to it. During such a call m_updaterController is still
// null, but the handlers use only the logger, the analytics accessor and the version.
SoftwareUpdateManager::SoftwareUpdateManager(Logger& logger, std::function<AnalyticsManager&()> analytics,
                                             QString currentVersion, UpdaterFactory makeUpdater)
    : m_logger(logger)
    , m_analytics(std::move(analytics))
    , m_currentVersion(std::move(currentVersion))
    , m_makeUpdater(std::move(makeUpdater))
{
    setupUpdater();
}

// The updater is declared last and so destroyed first, while the logger reference, the analytics
// accessor and the version that its delegate calls use still exist. Keep that order when adding
// members.
SoftwareUpdateManager::~SoftwareUpdateManager() = default;

// Makes the updater, configures it, then logs the configuration.
void SoftwareUpdateManager::setupUpdater()
{
    QLOG(m_logger, LogLevel::info, "setupUpdater()", QStringLiteral("🚀 Initializing software updater..."));
    m_updaterController = m_makeUpdater(*this, *this);
    // Not fatal: the pointer stays null, and checkForUpdates tests it on every call. Nothing here
    // tries to create the updater again.
    if (!m_updaterController) {
        QLOG(m_logger, LogLevel::error, "setupUpdater()", QStringLiteral("❌ Failed to create the updater controller"));
        return;
    }
    m_updaterController->setAutomaticallyChecksForUpdates(true);
    // In seconds: 24 × 60 × 60 = 86400, one day.
    m_updaterController->setUpdateCheckInterval(86400);
    QLOG(m_logger, LogLevel::info, "setupUpdater()", QStringLiteral("✅ Software updater initialized successfully"));
    QLOG(m_logger, LogLevel::debug, "setupUpdater()", QStringLiteral("⚙️ Updater configuration:"));
    // These values are read back from the updater rather than repeated from the calls above, so
    // the log shows the settings it reports.
    QLOG(m_logger, LogLevel::debug, "setupUpdater()",
         QStringLiteral("   Automatic checks: ") + boolText(m_updaterController->automaticallyChecksForUpdates()));
    QLOG(m_logger, LogLevel::debug, "setupUpdater()",
         QStringLiteral("   Check interval: ") + TextForms::decimalText(m_updaterController->updateCheckInterval()) +
             QStringLiteral(" seconds"));
    const std::optional<QUrl> feed = m_updaterController->feedURL();
    QLOG(m_logger, LogLevel::debug, "setupUpdater()",
         QStringLiteral("   Feed URL: ") + (feed ? feed->toString() : QStringLiteral("Not set")));
}

// Sends check_started before looking at the updater, so a check that cannot run still counts as
// started and is followed by an error event. Otherwise the method returns once the updater has
// been asked, and the result comes through didFindValidUpdate, didNotFindUpdate or
// didAbortWithError.
void SoftwareUpdateManager::checkForUpdates()
{
    QLOG(m_logger, LogLevel::info, "checkForUpdates()", QStringLiteral("🔍 Starting manual update check..."));
    sendTwoPropertyEvent(QStringLiteral("check_started"));
    if (m_updaterController) {
        QLOG(m_logger, LogLevel::debug, "checkForUpdates()",
             QStringLiteral("📡 Triggering update check through the updater controller"));
        m_updaterController->checkForUpdates();
        return;
    }
    QLOG(m_logger, LogLevel::error, "checkForUpdates()",
         QStringLiteral("❌ Update check failed: the updater controller is not initialized"));
    // Shares the event type "error" with didAbortWithError; error_type tells the two apart. There
    // is no UpdateError to pass on here, hence the empty error argument.
    m_analytics().trackUpdateTechnicalEvent(
        QStringLiteral("error"), std::nullopt, std::nullopt,
        QJsonObject{{QStringLiteral("error_type"), QStringLiteral("controller_not_initialized")}});
}

// Sends the event by its full name with exactly these two properties, going through sendEvent
// instead of trackUpdateTechnicalEvent. It serves check_started and no_update_found, which concern
// no particular update and so carry only the running version.
void SoftwareUpdateManager::sendTwoPropertyEvent(const QString& eventType)
{
    m_analytics().sendEvent(
        QStringLiteral("update_technical_event"),
        QJsonObject{{QStringLiteral("event_type"), eventType}, {QStringLiteral("current_version"), m_currentVersion}});
}

// Writes an error over several lines, one per field. The `function` argument files them under the
// delegate call that failed instead of under this helper, while the file and line recorded are
// those of this helper.
void SoftwareUpdateManager::logErrorDetails(const char* function, const QString& heading, const UpdateError& error,
                                            bool withUserInfo)
{
    const QString where = QLatin1String(function);
    m_logger.log(heading, LogLevel::error, __FILE__, where, __LINE__);
    m_logger.log(QStringLiteral("   Domain: ") + error.domain, LogLevel::error, __FILE__, where, __LINE__);
    m_logger.log(QStringLiteral("   Code: ") + QString::number(error.code), LogLevel::error, __FILE__, where, __LINE__);
    m_logger.log(QStringLiteral("   Description: ") + error.localizedDescription, LogLevel::error, __FILE__, where,
                 __LINE__);
    // An empty map gets no line, even when the caller asked for user info.
    if (withUserInfo && !error.userInfo.isEmpty()) {
        m_logger.log(QStringLiteral("   User Info: ") + userInfoText(error.userInfo), LogLevel::error, __FILE__, where,
                     __LINE__);
    }
}

// --- Updater delegate ---

void SoftwareUpdateManager::didFinishLoadingFeed(const UpdateFeed& feed)
{
    // The function names given to the log in the delegate methods are not the C++ names: search
    // the log for "updater(_:didFinishLoading:)", not for didFinishLoadingFeed.
    QLOG(m_logger, LogLevel::info, "updater(_:didFinishLoading:)", QStringLiteral("📡 Update feed loaded successfully"));
    QLOG(m_logger, LogLevel::debug, "updater(_:didFinishLoading:)",
         QStringLiteral("📊 Feed contains ") + QString::number(feed.items.size()) + QStringLiteral(" item(s)"));
    // Only debug lines for the single items follow, so a logger that is not verbose spares the
    // work of building one text per item.
    if (!m_logger.isVerbose()) {
        return;
    }
    // Items are numbered from 1 in the log, so index 0 appears as "Item 1".
    for (qsizetype i = 0; i < feed.items.size(); ++i) {
        const UpdateItem& item = feed.items.at(i);
        QLOG(m_logger, LogLevel::debug, "updater(_:didFinishLoading:)",
             QStringLiteral("   Item ") + QString::number(i + 1) + QStringLiteral(": Version ") + item.displayVersion +
                 QStringLiteral(" (") + item.version + QStringLiteral(")"));
    }
}

void SoftwareUpdateManager::didFindValidUpdate(const UpdateItem& item)
{
    const char* function = "updater(_:didFindValidUpdate:)";
    const QString where = QLatin1String(function);
    QLOG(m_logger, LogLevel::info, "updater(_:didFindValidUpdate:)",
         QStringLiteral("🆕 Found a valid update: ") + item.displayVersion);
    // Captures by reference, which is fine because the lambda is only called within this method.
    // Its lines all record the same line number, the one where it is defined.
    const auto debug = [&](const QString& line) { m_logger.log(line, LogLevel::debug, __FILE__, where, __LINE__); };
    debug(QStringLiteral("📦 Update details:"));
    debug(QStringLiteral("   Version: ") + item.version);
    debug(QStringLiteral("   Display Version: ") + item.displayVersion);
    debug(QStringLiteral("   Release Date: ") +
          (item.date ? TextForms::dateText(*item.date) : QStringLiteral("Unknown")));
    // Fully encoded, as in the event below, so that log and analytics show the same address.
    debug(QStringLiteral("   Download URL: ") +
          (item.fileURL ? item.fileURL->toString(QUrl::FullyEncoded) : QStringLiteral("Unknown")));
    // Only the length of the notes is logged, not their text.
    if (item.itemDescription) {
        debug(QStringLiteral("📝 Release notes available (length: ") + QString::number(item.itemDescription->size()) +
              QStringLiteral(" chars)"));
    }
    // The display version identifies the update, and the feed's other version goes along as
    // version_string. has_release_notes says that a description is present, so an empty one still
    // counts as true. A missing address is sent as "unknown", in lower case unlike in the log.
    m_analytics().trackUpdateTechnicalEvent(
        QStringLiteral("update_found"), item.displayVersion, std::nullopt,
        QJsonObject{
            {QStringLiteral("version_string"), item.version},
            {QStringLiteral("has_release_notes"), item.itemDescription.has_value()},
            {QStringLiteral("download_url"),
             item.fileURL ? item.fileURL->toString(QUrl::FullyEncoded) : QStringLiteral("unknown")},
        });
}

void SoftwareUpdateManager::didNotFindUpdate()
{
    QLOG(m_logger, LogLevel::info, "updaterDidNotFindUpdate(_:)",
         QStringLiteral("✅ No updates found - the app is up to date"));
    QLOG(m_logger, LogLevel::debug, "updaterDidNotFindUpdate(_:)",
         QStringLiteral("📊 Current app version appears to be the latest"));
    // Has the same shape as check_started, so the two events can be compared property by property.
    sendTwoPropertyEvent(QStringLiteral("no_update_found"));
}

void SoftwareUpdateManager::didAbortWithError(const UpdateError& error)
{
    QLOG(m_logger, LogLevel::error, "updater(_:didAbortWithError:)",
         QStringLiteral("❌ Update check aborted with error: ") + error.text());
    // User info is asked for here, unlike for a failed download.
    logErrorDetails("updater(_:didAbortWithError:)", QStringLiteral("🔍 Error details:"), error, true);
    // No version is passed, because the updater names no item when a check aborts.
    m_analytics().trackUpdateTechnicalEvent(
        QStringLiteral("error"), std::nullopt, errorInfo(error),
        QJsonObject{{QStringLiteral("error_type"), QStringLiteral("update_check_aborted")}});
}

void SoftwareUpdateManager::willInstallUpdate(const UpdateItem& item)
{
    QLOG(m_logger, LogLevel::info, "updater(_:willInstallUpdate:)",
         QStringLiteral("📦 Installing update: ") + item.displayVersion);
    m_analytics().trackUpdateTechnicalEvent(QStringLiteral("installation_started"), item.displayVersion);
}

// Log only: no analytics event marks the relaunch, and the last one sent for an installation from
// this class is installation_started.
void SoftwareUpdateManager::willRelaunchApplication()
{
    QLOG(m_logger, LogLevel::info, "updaterWillRelaunchApplication(_:)",
         QStringLiteral("🔄 Relaunching the application after the update"));
}

void SoftwareUpdateManager::willDownloadUpdate(const UpdateItem& item, const std::optional<QUrl>& requestURL)
{
    QLOG(m_logger, LogLevel::info, "updater(_:willDownloadUpdate:with:)",
         QStringLiteral("⬇️ Starting download for update: ") + item.displayVersion);
    // The log uses Qt's default form, which may decode percent-encoded characters for easier
    // reading, while the event below keeps the address fully encoded.
    QLOG(m_logger, LogLevel::debug, "updater(_:willDownloadUpdate:with:)",
         QStringLiteral("🌐 Download URL: ") + (requestURL ? requestURL->toString() : QStringLiteral("Unknown")));
    m_analytics().trackUpdateTechnicalEvent(
        QStringLiteral("download_started"), item.displayVersion, std::nullopt,
        QJsonObject{{QStringLiteral("download_url"),
                     requestURL ? requestURL->toString(QUrl::FullyEncoded) : QStringLiteral("unknown")}});
}

void SoftwareUpdateManager::didDownloadUpdate(const UpdateItem& item)
{
    QLOG(m_logger, LogLevel::info, "updater(_:didDownloadUpdate:)",
         QStringLiteral("✅ Successfully downloaded update: ") + item.displayVersion);
    m_analytics().trackUpdateTechnicalEvent(QStringLiteral("download_completed"), item.displayVersion);
}

void SoftwareUpdateManager::failedToDownloadUpdate(const UpdateItem& item, const UpdateError& error)
{
    QLOG(m_logger, LogLevel::error, "updater(_:failedToDownloadUpdate:error:)",
         QStringLiteral("❌ Failed to download update ") + item.displayVersion + QStringLiteral(": ") + error.text());
    // Passes false, so any user info in the error is dropped from these detail lines.
    logErrorDetails("updater(_:failedToDownloadUpdate:error:)", QStringLiteral("🔍 Download error details:"), error,
                    false);
    // A failed download has its own event type and does not appear under "error", so counting
    // failures means looking at both.
    m_analytics().trackUpdateTechnicalEvent(QStringLiteral("download_failed"), item.displayVersion, errorInfo(error));
}

void SoftwareUpdateManager::userDidSkipThisVersion(const UpdateItem& item)
{
    QLOG(m_logger, LogLevel::info, "updater(_:userDidSkipThisVersion:)",
         QStringLiteral("⏭️ User chose to skip version: ") + item.displayVersion);
    QLOG(m_logger, LogLevel::debug, "updater(_:userDidSkipThisVersion:)",
         QStringLiteral("🚫 This version will not be offered again until a newer version is available"));
    // Choice 0 in userDidMakeChoice sends the same action name, so analytics cannot tell which of
    // the two methods reported a skip.
    m_analytics().trackUpdateUserAction(QStringLiteral("skip_version"), item.displayVersion, m_currentVersion);
}

// Accepts any number, since choiceNames has a fallback. The state description goes to the log only
// and is not part of the event.
void SoftwareUpdateManager::userDidMakeChoice(int choice, const UpdateItem& item, const QString& stateDescription)
{
    const ChoiceNames names = choiceNames(choice);
    QLOG(m_logger, LogLevel::info, "updater(_:userDidMake:forUpdate:state:)",
         QStringLiteral("🎯 User made choice '") + names.logName + QStringLiteral("' for update: ") +
             item.displayVersion);
    QLOG(m_logger, LogLevel::debug, "updater(_:userDidMake:forUpdate:state:)",
         QStringLiteral("📊 Update state: ") + stateDescription);
    m_analytics().trackUpdateUserAction(names.action, item.displayVersion, m_currentVersion);
}

// --- User driver delegate ---

void SoftwareUpdateManager::willHandleShowingUpdate(bool handleShowingUpdate, const UpdateItem& item,
                                                    const QString& stateDescription)
{
    // The user driver methods from here on write to the log and send no analytics. The headline
    // below is written whatever handleShowingUpdate holds; the debug lines give its value.
    const QString where = QStringLiteral("standardUserDriverWillHandleShowingUpdate(_:forUpdate:state:)");
    m_logger.log(QStringLiteral("🔔 Showing the update window for version: ") + item.displayVersion, LogLevel::info,
                 __FILE__, where, __LINE__);
    const auto debug = [&](const QString& line) { m_logger.log(line, LogLevel::debug, __FILE__, where, __LINE__); };
    debug(QStringLiteral("📱 UI State Details:"));
    debug(QStringLiteral("   Will handle showing update: ") + boolText(handleShowingUpdate));
    debug(QStringLiteral("   Update state: ") + stateDescription);
    debug(QStringLiteral("   Update version: ") + item.version);
}

void SoftwareUpdateManager::didReceiveUserAttention(const UpdateItem& item)
{
    QLOG(m_logger, LogLevel::info, "standardUserDriverDidReceiveUserAttention(forUpdate:)",
         QStringLiteral("👀 User attention received for update: ") + item.displayVersion);
    QLOG(m_logger, LogLevel::debug, "standardUserDriverDidReceiveUserAttention(forUpdate:)",
         QStringLiteral("🎯 User is now focused on the update dialog"));
}

void SoftwareUpdateManager::willFinishUpdateSession()
{
    QLOG(m_logger, LogLevel::info, "standardUserDriverWillFinishUpdateSession()",
         QStringLiteral("🏁 The update session is finishing"));
}

// The one delegate method here whose answer the updater receives. It agrees to every scheduled
// update; the item and immediateFocus are logged but do not affect the result.
bool SoftwareUpdateManager::shouldHandleShowingScheduledUpdate(const UpdateItem& item, bool immediateFocus)
{
    QLOG(m_logger, LogLevel::info, "standardUserDriverShouldHandleShowingScheduledUpdate(_:andInImmediateFocus:)",
         QStringLiteral("⏰ Asked whether to show a scheduled update: ") + item.displayVersion);
    QLOG(m_logger, LogLevel::debug, "standardUserDriverShouldHandleShowingScheduledUpdate(_:andInImmediateFocus:)",
         QStringLiteral("   Immediate focus requested: ") + boolText(immediateFocus));
    return true;
}

void SoftwareUpdateManager::willShowModalAlert()
{
    QLOG(m_logger, LogLevel::info, "standardUserDriverWillShowModalAlert()",
         QStringLiteral("🚨 Showing a modal alert to the user"));
}

void SoftwareUpdateManager::didShowModalAlert()
{
    QLOG(m_logger, LogLevel::info, "standardUserDriverDidShowModalAlert()",
         QStringLiteral("👁️ Modal alert is now visible to user"));
}
