#pragma once

#include "updates/SoftwareUpdater.h"

// An updater that does nothing by itself: it records what it is asked and keeps its delegates, so
// a test can play the updater's reports through them.
class FakeSoftwareUpdater : public SoftwareUpdater {
public:
    FakeSoftwareUpdater(SoftwareUpdaterDelegate& updater, UpdateUserDriverDelegate& userDriver)
        : updaterDelegate(updater)
        , userDriverDelegate(userDriver)
    {
    }

    void setAutomaticallyChecksForUpdates(bool enabled) override { automaticChecks = enabled; }
    bool automaticallyChecksForUpdates() const override { return automaticChecks; }
    void setUpdateCheckInterval(double seconds) override { interval = seconds; }
    double updateCheckInterval() const override { return interval; }
    std::optional<QUrl> feedURL() const override { return feed; }
    void checkForUpdates() override { ++checks; }

    SoftwareUpdaterDelegate& updaterDelegate;
    UpdateUserDriverDelegate& userDriverDelegate;
    bool automaticChecks = false;
    double interval = 0;
    std::optional<QUrl> feed;
    int checks = 0;
};
