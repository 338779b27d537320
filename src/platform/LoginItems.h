#pragma once

#include <QString>

// Starting the application when the user logs in.
class LoginItems {
public:
    enum class Outcome {
        registered,
        // The user switched the start at login off; that choice stays.
        leftOffByUser,
        failed,
    };

    // The production registration of this desktop.
    static LoginItems& shared();

    virtual ~LoginItems() = default;

    // Registers the running application; on failure `error` says why.
    virtual Outcome registerMainApplication(QString* error) = 0;
};
