#pragma once

#include <QString>

// The application's version, as the backend requests, the analytics events and the About tab
// report it.
class VersionManager {
public:
    // The version the build was made with (the CMake project version).
    static VersionManager& shared();

    // An empty `buildVersion` (a build that names none) is reported as "0.0.0".
    explicit VersionManager(const QString& buildVersion);

    QString currentVersion() const { return m_currentVersion; }

private:
    const QString m_currentVersion;
};
