#pragma once

#include "UpdateItem.h"

#include <QString>
#include <functional>

// The windows through which the updater speaks to the user: the offer of an update, the
// confirmation that nothing is new and the report of a failed check. Main thread only.
class UpdateUserDriver {
public:
    struct Offer {
        UpdateItem item;
        QString currentVersion;
        // Why this copy cannot install the update itself; empty when it can.
        QString installBlockedReason;
    };

    // The user's answer to an offer, as the updater's choice numbers.
    enum Choice { skipThisVersion = 0, installNow = 1, remindLater = 2 };

    virtual ~UpdateUserDriver() = default;

    // Shows the offer; `attention` runs when the user first turns to it, `answered` exactly once
    // with the user's choice (closing the window is "remind later").
    virtual void showUpdateFound(const Offer& offer, std::function<void()> attention,
                                 std::function<void(Choice)> answered) = 0;
    // After a check the user asked for that found nothing newer.
    virtual void showUpdateNotFound(const QString& currentVersion) = 0;
    // After a check the user asked for that failed; `shown` runs once the alert is on screen,
    // `dismissed` once the user has closed it.
    virtual void showUpdaterError(const UpdateError& error, std::function<void()> shown,
                                  std::function<void()> dismissed) = 0;
};
