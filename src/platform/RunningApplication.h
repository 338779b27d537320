#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// An application process as the desktop knows it.
struct RunningApplication {
    qint64 processIdentifier = -1;
    // The name shown to the user; absent when the application reports none.
    std::optional<QString> localizedName;
    // The stable identifier of the application (on Linux its desktop-file id, else its window
    // class); absent when the application reports none.
    std::optional<QString> bundleIdentifier;
    bool isActive = false;
    bool isHidden = false;
    bool isTerminated = false;
};
