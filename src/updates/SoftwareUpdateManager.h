#pragma once

#include "updates/SoftwareUpdater.h"

#include <functional>
#include <memory>

class AnalyticsManager;
class Logger;

// The application's contact with the software updater: starts it with daily automatic checks,
// starts the checks the user asks for, and turns every report of the updater into log lines and
// product-analytics events. It never changes a decision of the updater. Main thread only.
class SoftwareUpdateManager : public SoftwareUpdaterDelegate, public UpdateUserDriverDelegate {
public:
    // Makes the updater reporting to the given delegates; none when it cannot be made.
    using UpdaterFactory =
        std::function<std::unique_ptr<SoftwareUpdater>(SoftwareUpdaterDelegate&, UpdateUserDriverDelegate&)>;

    // Runs setupUpdater. The analytics service is reached only when an event is sent.
    SoftwareUpdateManager(Logger& logger, std::function<AnalyticsManager&()> analytics, QString currentVersion,
                          UpdaterFactory makeUpdater);
    ~SoftwareUpdateManager() override;

    // A check the user asked for.
    void checkForUpdates();

    SoftwareUpdater* updaterController() const { return m_updaterController.get(); }

    // SoftwareUpdaterDelegate
    void didFinishLoadingFeed(const UpdateFeed& feed) override;
    void didFindValidUpdate(const UpdateItem& item) override;
    void didNotFindUpdate() override;
    void didAbortWithError(const UpdateError& error) override;
    void willInstallUpdate(const UpdateItem& item) override;
    void willRelaunchApplication() override;
    void willDownloadUpdate(const UpdateItem& item, const std::optional<QUrl>& requestURL) override;
    void didDownloadUpdate(const UpdateItem& item) override;
    void failedToDownloadUpdate(const UpdateItem& item, const UpdateError& error) override;
    void userDidSkipThisVersion(const UpdateItem& item) override;
    void userDidMakeChoice(int choice, const UpdateItem& item, const QString& stateDescription) override;

    // UpdateUserDriverDelegate
    void willHandleShowingUpdate(bool handleShowingUpdate, const UpdateItem& item,
                                 const QString& stateDescription) override;
    void didReceiveUserAttention(const UpdateItem& item) override;
    void willFinishUpdateSession() override;
    bool shouldHandleShowingScheduledUpdate(const UpdateItem& item, bool immediateFocus) override;
    void willShowModalAlert() override;
    void didShowModalAlert() override;

private:
    void setupUpdater();
    void sendTwoPropertyEvent(const QString& eventType);
    void logErrorDetails(const char* function, const QString& heading, const UpdateError& error, bool withUserInfo);

    Logger& m_logger;
    std::function<AnalyticsManager&()> m_analytics;
    const QString m_currentVersion;
    UpdaterFactory m_makeUpdater;
    std::unique_ptr<SoftwareUpdater> m_updaterController;
};
