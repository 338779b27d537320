#pragma once

#include "UpdateItem.h"

#include <QString>
#include <QUrl>
#include <optional>

// What the updater reports while it checks, downloads, installs and relaunches. Called on the
// main thread.
class SoftwareUpdaterDelegate {
public:
    virtual ~SoftwareUpdaterDelegate() = default;

    virtual void didFinishLoadingFeed(const UpdateFeed& feed) = 0;
    virtual void didFindValidUpdate(const UpdateItem& item) = 0;
    virtual void didNotFindUpdate() = 0;
    virtual void didAbortWithError(const UpdateError& error) = 0;
    virtual void willInstallUpdate(const UpdateItem& item) = 0;
    virtual void willRelaunchApplication() = 0;
    virtual void willDownloadUpdate(const UpdateItem& item, const std::optional<QUrl>& requestURL) = 0;
    virtual void didDownloadUpdate(const UpdateItem& item) = 0;
    virtual void failedToDownloadUpdate(const UpdateItem& item, const UpdateError& error) = 0;
    virtual void userDidSkipThisVersion(const UpdateItem& item) = 0;
    // `choice`: 0 skip this version, 1 install now, 2 dismiss.
    virtual void userDidMakeChoice(int choice, const UpdateItem& item, const QString& stateDescription) = 0;
};

// What the updater's own windows report, and the one question they ask.
class UpdateUserDriverDelegate {
public:
    virtual ~UpdateUserDriverDelegate() = default;

    virtual void willHandleShowingUpdate(bool handleShowingUpdate, const UpdateItem& item,
                                         const QString& stateDescription) = 0;
    virtual void didReceiveUserAttention(const UpdateItem& item) = 0;
    virtual void willFinishUpdateSession() = 0;
    // Whether the updater may show an update that a scheduled check found.
    virtual bool shouldHandleShowingScheduledUpdate(const UpdateItem& item, bool immediateFocus) = 0;
    virtual void willShowModalAlert() = 0;
    virtual void didShowModalAlert() = 0;
};
