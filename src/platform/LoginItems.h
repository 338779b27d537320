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

    virtual ~LoginItems() = default;

    // Registers the running application; on failure `error` says why.
    virtual Outcome registerMainApplication(QString* error) = 0;
};
