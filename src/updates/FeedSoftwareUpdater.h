#pragma once

#include "UpdateSchedule.h"
#include "updates/SoftwareUpdater.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QStorageInfo>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

class Logger;
class QNetworkAccessManager;
class UserDefaults;

// What the updater works from.
struct FeedUpdaterSettings {
    // Empty: every check fails with "no feed configured".
    QUrl feedURL;
    // The release key, base64; empty: updates are offered to be installed by hand.
    QString publicKey;
    QString currentVersion;
    // The installed application folder; none when this copy runs from a build folder.
    std::optional<QString> installation;
    std::chrono::milliseconds firstCheckDelay{std::chrono::seconds(5)};
    std::chrono::milliseconds transferTimeout{std::chrono::seconds(60)};
};

// What the updater does to the world beyond its folder, so tests can watch it.
struct FeedUpdaterHooks {
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    // Starts the installed update's binary detached; false when it could not be started.
    std::function<bool(const QString& program, const QStringList& arguments)> relaunch;
    // Ends this process once the update's process runs.
    std::function<void()> quit;
    // Free bytes on the file system that holds `folder`.
    std::function<qint64(const QString& folder)> bytesAvailable = [](const QString& folder) {
        return QStorageInfo(folder).bytesAvailable();
    };
};

// The update engine of this platform: reads the signed feed over https on a daily schedule or on
// request, offers the newest version through the user driver, and on "Install Now" downloads,
// verifies, installs and relaunches. A copy that is no installation, or has no release key, only
// checks and reports. Main thread only.
class FeedSoftwareUpdater : public QObject, public SoftwareUpdater {
    Q_OBJECT
public:
    // The version the user chose to skip; scheduled checks do not offer it.
    static inline const QString skippedVersionKey = QStringLiteral("updateSkippedVersion");
    static inline const QString buildFolderReason =
        QStringLiteral("This copy runs from a build folder and cannot update itself.");
    static inline const QString noKeyReason = QStringLiteral(
        "This copy of Quorbelle installs updates by hand: download the new version and install it yourself.");
    static constexpr qint64 feedSizeLimit = 4 * 1024 * 1024;
    // The feed's length is not signed: whatever it announces, no more than this is downloaded
    // (several times a release archive).
    static constexpr qint64 archiveSizeLimit = qint64(256) * 1024 * 1024;
    // Free space a download needs beside the installation, in archive lengths: the archive and
    // the folder it unpacks to.
    static constexpr qint64 spaceNeededPerArchiveByte = 4;

    FeedSoftwareUpdater(SoftwareUpdaterDelegate& updaterDelegate, UpdateUserDriverDelegate& userDriverDelegate,
                        UpdateUserDriver& userDriver, Logger& logger, UserDefaults& defaults,
                        QNetworkAccessManager& network, FeedUpdaterSettings settings, FeedUpdaterHooks hooks);

    void setAutomaticallyChecksForUpdates(bool enabled) override;
    bool automaticallyChecksForUpdates() const override { return m_automaticChecks; }
    void setUpdateCheckInterval(double seconds) override;
    double updateCheckInterval() const override { return m_interval; }
    std::optional<QUrl> feedURL() const override;
    void checkForUpdates() override;

    // Why Install Now is not offered; empty when it is.
    QString installBlockedReason() const;
    bool isChecking() const { return m_isChecking; }
    // When the schedule's timer fires next; inactive while a check runs or checks are off.
    const QTimer& scheduleTimer() const { return m_timer; }

private:
    QCoro::Task<> runCheck(bool userInitiated);
    std::optional<UpdateItem> newestOffer(const UpdateFeed& feed, bool userInitiated) const;
    void offer(const UpdateItem& item, bool userInitiated);
    void answer(const UpdateItem& item, bool userInitiated, UpdateUserDriver::Choice choice);
    QCoro::Task<> downloadAndInstall(UpdateItem item);
    // Why `item` is not downloaded into `folder`; none when it may be.
    std::optional<UpdateError> refusedDownload(const UpdateItem& item, const QString& folder) const;
    void abortCheck(const UpdateError& error, bool tellUser);
    void showError(const UpdateError& error);
    void finishSession();
    void scheduleNextCheck(std::chrono::milliseconds atLeast = std::chrono::milliseconds::zero());
    void scheduledCheckDue();
    static QString stateDescription(const char* stage, bool userInitiated);

    SoftwareUpdaterDelegate& m_updaterDelegate;
    UpdateUserDriverDelegate& m_userDriverDelegate;
    UpdateUserDriver& m_userDriver;
    Logger& m_logger;
    UserDefaults& m_defaults;
    QNetworkAccessManager& m_network;
    const FeedUpdaterSettings m_settings;
    const FeedUpdaterHooks m_hooks;
    const std::optional<QByteArray> m_publicKey;
    UpdateSchedule m_schedule;
    QTimer m_timer;
    bool m_automaticChecks = false;
    double m_interval = 86400;
    bool m_isChecking = false;
};
