/*
 * Runs an update session from the check to the restart, with at most one session at a time. A
 * timer or a request starts runCheck, which fetches and parses the feed, picks an item and hands
 * it to the user driver; the user's answer comes back through callbacks and may start
 * downloadAndInstall. m_isChecking is set when a session starts and cleared in finishSession,
 * which also arms the timer again, so a path that leaves the application running has to end there,
 * directly or through showError. The steps that wait hold a QPointer to the updater and test it
 * before touching members again.
 */
#include "FeedSoftwareUpdater.h"

#include "AppcastParser.h"
#include "DottedVersion.h"
#include "UpdateInstaller.h"
#include "UpdateSignature.h"
#include "UpdateTransfer.h"
#include "core/AppSettings.h"
#include "core/BoolText.h"
#include "core/Logger.h"
#include "core/UserDefaults.h"
#include "core/VersionManager.h"
#include "core/services/NetworkSession.h"
#include "platform/linux/ShortTimeSlices.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <climits>

using namespace std::chrono_literals;

// m_publicKey and m_schedule are built from m_settings and m_hooks, not from the moved-from
// parameters, so those two members must stay declared before them.
FeedSoftwareUpdater::FeedSoftwareUpdater(SoftwareUpdaterDelegate& updaterDelegate,
                                         UpdateUserDriverDelegate& userDriverDelegate, UpdateUserDriver& userDriver,
                                         Logger& logger, UserDefaults& defaults, QNetworkAccessManager& network,
                                         FeedUpdaterSettings settings, FeedUpdaterHooks hooks)
    : m_updaterDelegate(updaterDelegate)
    , m_userDriverDelegate(userDriverDelegate)
    , m_userDriver(userDriver)
    , m_logger(logger)
    , m_defaults(defaults)
    , m_network(network)
    , m_settings(std::move(settings))
    , m_hooks(std::move(hooks))
    , m_publicKey(UpdateSignature::decodePublicKey(m_settings.publicKey))
    , m_schedule(defaults, m_hooks.now)
{
    // One shot per wait: when it fires, scheduledCheckDue either starts a check or arms the timer
    // for the rest.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &FeedSoftwareUpdater::scheduledCheckDue);
}

void FeedSoftwareUpdater::setAutomaticallyChecksForUpdates(bool enabled)
{
    m_automaticChecks = enabled;
    // The first scheduled check waits a little, so the launch is not slowed by it.
    scheduleNextCheck(m_settings.firstCheckDelay);
}

void FeedSoftwareUpdater::setUpdateCheckInterval(double seconds)
{
    m_interval = seconds;
    // Replaces the running wait with one for the new interval. During a session it only leaves the
    // timer stopped, and finishSession then uses the new value.
    scheduleNextCheck(m_settings.firstCheckDelay);
}

std::optional<QUrl> FeedSoftwareUpdater::feedURL() const
{
    return m_settings.feedURL.isEmpty() ? std::nullopt : std::optional(m_settings.feedURL);
}

void FeedSoftwareUpdater::checkForUpdates()
{
    // The returned task is dropped on purpose: a QCoro coroutine starts at once and keeps running
    // without its task object.
    runCheck(true);
}

// An empty result also guarantees that m_settings.installation and m_publicKey hold values, which
// downloadAndInstall dereferences without testing.
QString FeedSoftwareUpdater::installBlockedReason() const
{
    if (!m_settings.installation) {
        return buildFolderReason;
    }
    if (!m_publicKey) {
        return noKeyReason;
    }
    return QString();
}

void FeedSoftwareUpdater::scheduleNextCheck(std::chrono::milliseconds atLeast)
{
    // Stopped before the tests, so turning automatic checks off also cancels a wait that is
    // already running.
    m_timer.stop();
    if (!m_automaticChecks || m_isChecking) {
        return;
    }
    // The longer wait wins: with the 5 second first delay, an overdue check runs after 5 seconds,
    // and one due in an hour after an hour.
    const std::chrono::milliseconds wait = std::max(atLeast, m_schedule.timeUntilDue(m_interval));
    // QTimer takes milliseconds as int, about 24.8 days at most. A longer wait is cut to that, and
    // scheduledCheckDue then arms the timer again.
    m_timer.start(int(std::min<qint64>(wait.count(), INT_MAX)));
}

void FeedSoftwareUpdater::scheduledCheckDue()
{
    if (m_schedule.isDue(m_interval)) {
        runCheck(false);
    } else {
        // The timer ran short of a long wait, or the clock moved: wait for the rest.
        scheduleNextCheck();
    }
}

QCoro::Task<> FeedSoftwareUpdater::runCheck(bool userInitiated)
{
    // Covers the whole session, including an offer or error the user has not answered yet, not
    // only the transfer.
    if (m_isChecking) {
        QLOG(m_logger, LogLevel::info, "checkForUpdates()",
             QStringLiteral("ℹ️ An update check is already in progress"));
        co_return;
    }
    m_isChecking = true;
    m_timer.stop();
    // Recorded before the outcome is known, so a check that fails is recorded as well.
    m_schedule.recordCheck();
    if (m_settings.feedURL.isEmpty()) {
        abortCheck(UpdateTransfer::error(UpdateTransfer::feedNotConfigured,
                                         QStringLiteral("No update feed address is configured")),
                   userInitiated);
        co_return;
    }

    // The await below returns to the event loop, where the updater may be destroyed. The buffer
    // belongs to the coroutine and outlives the wait, but members may be used only after self has
    // been tested.
    QPointer<FeedSoftwareUpdater> self(this);
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    const std::optional<UpdateError> transferError =
        co_await UpdateTransfer::fetch(m_network, m_settings.feedURL, body, feedSizeLimit, m_settings.transferTimeout);
    if (!self) {
        co_return;
    }
    if (transferError) {
        abortCheck(*transferError, userInitiated);
        co_return;
    }
    QString why;
    const std::optional<UpdateFeed> parsed = AppcastParser::parse(body.data(), &why);
    if (!parsed) {
        abortCheck(UpdateTransfer::error(UpdateTransfer::feedUnreadable,
                                         QStringLiteral("The update feed cannot be read: ") + why),
                   userInitiated);
        co_return;
    }
    const UpdateFeed& feed = *parsed;
    m_updaterDelegate.didFinishLoadingFeed(feed);

    // No item means that nothing is newer or that the newest is being skipped. The delegate hears
    // of it either way, the user only after asking.
    const std::optional<UpdateItem> item = newestOffer(feed, userInitiated);
    if (!item) {
        m_updaterDelegate.didNotFindUpdate();
        if (userInitiated) {
            m_userDriver.showUpdateNotFound(m_settings.currentVersion);
        }
        finishSession();
        co_return;
    }
    m_updaterDelegate.didFindValidUpdate(*item);
    offer(*item, userInitiated);
}

// Returns the highest version above the running one, whatever the order of the feed.
std::optional<UpdateItem> FeedSoftwareUpdater::newestOffer(const UpdateFeed& feed, bool userInitiated) const
{
    const std::optional<DottedVersion> current = DottedVersion::parse(m_settings.currentVersion);
    std::optional<UpdateItem> newest;
    std::optional<DottedVersion> newestVersion;
    for (const UpdateItem& item : feed.items) {
        const std::optional<DottedVersion> version = DottedVersion::parse(item.version);
        // Drops versions that do not parse and those not strictly newer: a running 1.16 is not
        // offered 1.16.0. If the running version itself does not parse, nothing is dropped for its
        // age.
        if (!version || (current && !(*current < *version))) {
            continue;
        }
        // Strictly greater, so of two items with equal versions the first in the feed is kept.
        if (!newestVersion || *newestVersion < *version) {
            newest = item;
            newestVersion = version;
        }
    }
    // Skipping holds until a newer version comes, and only for checks the user did not ask for.
    if (newest && !userInitiated && m_defaults.stringValue(skippedVersionKey, QString()) == newest->version) {
        return std::nullopt;
    }
    return newest;
}

void FeedSoftwareUpdater::offer(const UpdateItem& item, bool userInitiated)
{
    // The delegate may decline a scheduled offer. The session then ends without a window, and the
    // version is not marked as skipped.
    if (!userInitiated && !m_userDriverDelegate.shouldHandleShowingScheduledUpdate(item, false)) {
        finishSession();
        return;
    }
    m_userDriverDelegate.willHandleShowingUpdate(true, item, stateDescription("notDownloaded", userInitiated));
    // The callbacks can run long after this function has returned, so they hold the item by value
    // and the updater through a guarded pointer.
    QPointer<FeedSoftwareUpdater> self(this);
    m_userDriver.showUpdateFound(
        UpdateUserDriver::Offer{item, m_settings.currentVersion, installBlockedReason()},
        [self, item] {
            if (self) {
                self->m_userDriverDelegate.didReceiveUserAttention(item);
            }
        },
        [self, item, userInitiated](UpdateUserDriver::Choice choice) {
            if (self) {
                self->answer(item, userInitiated, choice);
            }
        });
}

// The delegate learns of the choice before it is acted on. Apart from a permitted install, each
// choice ends the session here.
void FeedSoftwareUpdater::answer(const UpdateItem& item, bool userInitiated, UpdateUserDriver::Choice choice)
{
    m_updaterDelegate.userDidMakeChoice(choice, item, stateDescription("notDownloaded", userInitiated));
    switch (choice) {
    case UpdateUserDriver::skipThisVersion:
        m_defaults.setString(skippedVersionKey, item.version);
        break;
    case UpdateUserDriver::installNow:
        if (installBlockedReason().isEmpty()) {
            downloadAndInstall(item);
            // Returns without finishSession: the session goes on in downloadAndInstall, which ends
            // it on failure.
            return;
        }
        QLOG(m_logger, LogLevel::warning, "checkForUpdates()",
             QStringLiteral("⚠️ Not installing the update: ") + installBlockedReason());
        break;
    case UpdateUserDriver::remindLater:
        break;
    }
    finishSession();
}

// Takes the item by value because the coroutine outlives the caller's reference. Call it only
// while installBlockedReason is empty. Steps run from cheap to costly: address, size and space,
// staging folder, download, signature, install, relaunch.
QCoro::Task<> FeedSoftwareUpdater::downloadAndInstall(UpdateItem item)
{
    const QUrl url = item.fileURL.value_or(QUrl());
    if (!AppSettings::isAllowedServiceUrl(url)) {
        // Never requested: a download over an unprotected address could be swapped on the way.
        const UpdateError error = UpdateTransfer::error(
            UpdateTransfer::addressNotAllowed,
            QStringLiteral("Refused to download %1: update addresses must be https (http only on this computer)")
                .arg(url.toDisplayString(QUrl::RemoveUserInfo)));
        m_updaterDelegate.failedToDownloadUpdate(item, error);
        showError(error);
        co_return;
    }
    const QString installation = *m_settings.installation;
    // The parent folder: /opt for an installation in /opt/quorbelle. The free space is measured
    // there as well.
    const QString besideInstallation = QFileInfo(installation).absolutePath();
    if (const std::optional<UpdateError> refused = refusedDownload(item, besideInstallation)) {
        m_updaterDelegate.failedToDownloadUpdate(item, *refused);
        showError(*refused);
        co_return;
    }
    // Beside the installation, so the finished folder moves into place without copying.
    QTemporaryDir staging(besideInstallation + QStringLiteral("/.quorbelle-update-XXXXXX"));
    // The folder belongs to this coroutine and is removed with its contents when it ends, so the
    // early returns below need no cleanup of their own.
    if (!staging.isValid()) {
        const UpdateError error = UpdateTransfer::error(
            UpdateTransfer::stagingFailed, QStringLiteral("Could not make a folder beside ") + installation +
                                               QStringLiteral(": ") + staging.errorString());
        m_updaterDelegate.failedToDownloadUpdate(item, error);
        showError(error);
        co_return;
    }
    m_updaterDelegate.willDownloadUpdate(item, url);
    QPointer<FeedSoftwareUpdater> self(this);
    const QString archivePath = staging.filePath(QStringLiteral("update.tar.gz"));
    std::optional<UpdateError> error;
    {
        // This scope closes the file, and so writes out its buffered bytes, before verify opens it
        // by path.
        QFile archive(archivePath);
        if (!archive.open(QIODevice::WriteOnly)) {
            error = UpdateTransfer::error(UpdateTransfer::writeFailed,
                                          QStringLiteral("Could not store the download: ") + archive.errorString());
        } else {
            // The limit is the item's announced length, which refusedDownload has already held to
            // archiveSizeLimit.
            error = co_await UpdateTransfer::fetch(m_network, url, archive, item.length, m_settings.transferTimeout);
            if (!self) {
                co_return;
            }
        }
    }
    if (!error) {
        // Must stay between download and install: the installer is reached only when the archive
        // on disk has passed this check.
        error = UpdateSignature::verify(archivePath, item.length, item.signature, *m_publicKey);
    }
    if (error) {
        // Failures up to here are reported as failed downloads; from the install on they go
        // through abortCheck, which calls didAbortWithError instead.
        m_updaterDelegate.failedToDownloadUpdate(item, *error);
        showError(*error);
        co_return;
    }
    m_updaterDelegate.didDownloadUpdate(item);

    m_updaterDelegate.willInstallUpdate(item);
    error = co_await UpdateInstaller::install(archivePath, staging.path(), installation, item.version);
    if (!self) {
        co_return;
    }
    if (error) {
        // The user chose this install, so the failure is shown even if a scheduled check began the
        // session.
        abortCheck(*error, true);
        co_return;
    }
    m_updaterDelegate.willRelaunchApplication();
    const QString program = installation + QLatin1Char('/') + UpdateInstaller::executableName;
    // The new version reads the defaults as it starts.
    m_defaults.flush();
    // Passes this process's id along, since the new process is started while this one still runs.
    // Quitting comes only after a successful start, so a failure leaves the user with a running
    // application.
    if (!m_hooks.relaunch(program,
                          {QStringLiteral("--after-update"), QString::number(QCoreApplication::applicationPid())})) {
        // The new version is in place; it starts with the next launch.
        abortCheck(UpdateTransfer::error(UpdateTransfer::relaunchFailed,
                                         QStringLiteral("The update is installed but could not be started; quit and "
                                                        "start Quorbelle again")),
                   true);
        co_return;
    }
    // finishSession is not called on this path: m_isChecking stays set, so no new check can start
    // while the application shuts down.
    m_hooks.quit();
}

std::optional<UpdateError> FeedSoftwareUpdater::refusedDownload(const UpdateItem& item, const QString& folder) const
{
    const QLocale locale;
    const auto size = [&locale](qint64 bytes) {
        return locale.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
    };
    // Tested before the multiplication below, which also keeps that from overflowing: at the limit
    // of 256 MiB the product is 1 GiB.
    if (item.length > archiveSizeLimit) {
        return UpdateTransfer::error(UpdateTransfer::tooLong,
                                     QStringLiteral("The update is too large: the feed announces %1, and an update may "
                                                    "have at most %2")
                                         .arg(size(item.length), size(archiveSizeLimit)));
    }
    // A 50 MiB archive needs 200 MiB free beside the installation.
    const qint64 needed = item.length * spaceNeededPerArchiveByte;
    // Unknown free space (-1) is left to the download: a full disk then fails its write.
    const qint64 available = m_hooks.bytesAvailable(folder);
    if (available >= 0 && available < needed) {
        return UpdateTransfer::error(UpdateTransfer::notEnoughSpace,
                                     QStringLiteral("There is not enough free disk space for the update: it needs %1 "
                                                    "in %2, and %3 are free")
                                         .arg(size(needed), folder, size(available)));
    }
    return std::nullopt;
}

// Ends the session with an error: at once when the user is not told, otherwise when the error
// window calls back.
void FeedSoftwareUpdater::abortCheck(const UpdateError& error, bool tellUser)
{
    m_updaterDelegate.didAbortWithError(error);
    if (tellUser) {
        showError(error);
    } else {
        finishSession();
    }
}

// The session stays open until the driver calls the second callback; a driver that never did would
// block further checks. The first callback only tells the delegate that the alert was shown.
void FeedSoftwareUpdater::showError(const UpdateError& error)
{
    m_userDriverDelegate.willShowModalAlert();
    QPointer<FeedSoftwareUpdater> self(this);
    m_userDriver.showUpdaterError(
        error,
        [self] {
            if (self) {
                self->m_userDriverDelegate.didShowModalAlert();
            }
        },
        [self] {
            if (self) {
                self->finishSession();
            }
        });
}

void FeedSoftwareUpdater::finishSession()
{
    // Cleared before scheduleNextCheck, which would otherwise leave the timer stopped. If the
    // delegate starts a check in the call between, the flag is set again and the timer rightly
    // stays off while that check runs.
    m_isChecking = false;
    m_userDriverDelegate.willFinishUpdateSession();
    scheduleNextCheck();
}

QString FeedSoftwareUpdater::stateDescription(const char* stage, bool userInitiated)
{
    return QStringLiteral("UpdateState(stage: %1, userInitiated: %2)")
        .arg(QLatin1String(stage), boolText(userInitiated));
}

// Wires the updater to the application's shared services. The result is null when signature
// support cannot be initialized, so callers must test it.
std::unique_ptr<SoftwareUpdater> SoftwareUpdater::make(SoftwareUpdaterDelegate& updaterDelegate,
                                                       UpdateUserDriverDelegate& userDriverDelegate,
                                                       UpdateUserDriver& userDriver)
{
    if (!UpdateSignature::initialize()) {
        return nullptr;
    }
    const AppSettings& settings = AppSettings::shared();
    FeedUpdaterSettings updaterSettings{
        .feedURL = settings.updateFeedURL(),
        .publicKey = settings.updatePublicKey(),
        .currentVersion = VersionManager::shared().currentVersion(),
        .installation = UpdateInstaller::findInstallation(QCoreApplication::applicationDirPath()),
    };
    // Only these two hooks need a value here; the clock and the free space query keep their
    // defaults from the struct.
    FeedUpdaterHooks hooks{
        .relaunch =
            [](const QString& program, const QStringList& arguments) {
                // Must be alive while the process is started: it is destroyed only after
                // startDetached has returned.
                const ShortTimeSlices::DefaultWhileStarting defaultSlice;
                return QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath());
            },
        .quit = [] { QCoreApplication::quit(); },
    };
    return std::make_unique<FeedSoftwareUpdater>(updaterDelegate, userDriverDelegate, userDriver, Logger::shared(),
                                                 UserDefaults::shared(), NetworkSession::shared(),
                                                 std::move(updaterSettings), std::move(hooks));
}
