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
    // When the process started (in the system's clock ticks since boot), so that a new process
    // that reuses the identifier is not taken for this one; absent when it cannot be read.
    std::optional<quint64> startTime;

    // Whether both name the same process.
    bool isSameProcess(const RunningApplication& other) const
    {
        return processIdentifier > 0 && processIdentifier == other.processIdentifier && startTime == other.startTime;
    }
};
