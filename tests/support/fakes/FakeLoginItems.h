/*
 * Each registration is counted and returns the outcome the test set; the error text is handed over
 * only for a failed outcome and a non-null pointer.
 */
#pragma once

#include "platform/LoginItems.h"

// Counts registrations and answers with a scripted outcome.
class FakeLoginItems : public LoginItems {
public:
    Outcome outcome = Outcome::registered;
    QString error;
    int registrations = 0;

    Outcome registerMainApplication(QString* errorOut) override
    {
        ++registrations;
        if (outcome == Outcome::failed && errorOut) {
            *errorOut = error;
        }
        return outcome;
    }
};
