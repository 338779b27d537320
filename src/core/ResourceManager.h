#pragma once

#include <QString>
#include <QUrl>
#include <optional>

class Logger;

// Finds the files that ship with the application (animation, sound, videos) by name and
// extension, logging every lookup so a missing file shows in the log.
class ResourceManager {
public:
    // The folder of AppSettings::resourceDir().
    static ResourceManager& shared();

    ResourceManager(const QString& resourceDir, Logger& logger);

    // `extension` without the dot.
    std::optional<QUrl> url(const QString& name, const QString& extension) const;
    std::optional<QString> path(const QString& name, const QString& extension) const;

private:
    std::optional<QString> find(const QString& name, const QString& extension) const;

    const QString m_resourceDir;
    Logger& m_logger;
};
