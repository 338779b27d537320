/*
 * Stores the offers, versions and errors it is given, and runs the callbacks inside the same call,
 * so an answer has been given before the show method returns.
 */
#pragma once

#include "updates/UpdateUserDriver.h"

#include <QList>
#include <QStringList>

// Answers every offer at once with `choice`, and records what would have been shown.
class ScriptedUpdateUserDriver : public UpdateUserDriver {
public:
    Choice choice = remindLater;
    QList<Offer> offers;
    QStringList upToDateVersions;
    QList<UpdateError> errors;

    void showUpdateFound(const Offer& offer, std::function<void()> attention,
                         std::function<void(Choice)> answered) override
    {
        offers.append(offer);
        // Attention comes before the answer, in the order a user would see an offer and then
        // choose.
        attention();
        answered(choice);
    }
    void showUpdateNotFound(const QString& currentVersion) override { upToDateVersions.append(currentVersion); }
    void showUpdaterError(const UpdateError& error, std::function<void()> shown,
                          std::function<void()> dismissed) override
    {
        errors.append(error);
        shown();
        dismissed();
    }
};
