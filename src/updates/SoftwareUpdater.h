#pragma once

#include "SoftwareUpdaterDelegate.h"
#include "UpdateUserDriver.h"

#include <QStringList>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

// Keeps the installed application current from a signed update feed: scheduled checks, checks the
// user asks for, the offer, the download, its verification, the installation and the relaunch.
// Everything it does is reported to its two delegates.
class SoftwareUpdater {
public:
    // The production updater, started at once; none when it cannot verify downloads (the
    // signature library failed to initialise).
    static std::unique_ptr<SoftwareUpdater> make(SoftwareUpdaterDelegate& updaterDelegate,
                                                 UpdateUserDriverDelegate& userDriverDelegate,
                                                 UpdateUserDriver& userDriver);

    // A process started by an installed update is given "--after-update <pid>": it waits (at most
    // `limit`) until the process it replaces has ended, so the two never hold the same shortcuts
    // and tray icon. Other arguments are ignored.
    static void waitForReplacedProcess(const QStringList& arguments,
                                       std::chrono::milliseconds limit = std::chrono::seconds(10));

    virtual ~SoftwareUpdater() = default;

    virtual void setAutomaticallyChecksForUpdates(bool enabled) = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setUpdateCheckInterval(double seconds) = 0;
    virtual double updateCheckInterval() const = 0;
    virtual std::optional<QUrl> feedURL() const = 0;

    // A check the user asked for: its outcome is shown whatever it is.
    virtual void checkForUpdates() = 0;
};
