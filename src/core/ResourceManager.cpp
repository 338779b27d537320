/*
 * Looks for a resource by joining folder, name and extension into one path and asking the disk.
 * url() and path() share find(), which logs nothing itself, so a lookup leaves one log line: an
 * error when the file is missing, else an info. Results are not kept, so a later call sees a file
 * that has since appeared or gone.
 */
#include "ResourceManager.h"

#include "Logger.h"
#include "RootOwned.h"

#include <QFileInfo>

ResourceManager& ResourceManager::shared()
{
    // Needs a living RootOwned<ResourceManager>; the first call builds the instance.
    return RootOwned<ResourceManager>::shared();
}

ResourceManager::ResourceManager(const QString& resourceDir, Logger& logger)
    : m_resourceDir(resourceDir)
    , m_logger(logger)
{
    QLOG(m_logger, LogLevel::info, "init()", QStringLiteral("ResourceManager initialized with Bundle.main"));
}

std::optional<QString> ResourceManager::find(const QString& name, const QString& extension) const
{
    const QFileInfo file(m_resourceDir + QLatin1Char('/') + name + QLatin1Char('.') + extension);
    // A folder with that name counts as missing; a link to a file counts as found.
    if (!file.isFile()) {
        return std::nullopt;
    }
    // Made absolute so the result still holds if the working directory changes later.
    return file.absoluteFilePath();
}

std::optional<QUrl> ResourceManager::url(const QString& name, const QString& extension) const
{
    const std::optional<QString> found = find(name, extension);
    const QString fileName = name + QLatin1Char('.') + extension;
    if (!found) {
        QLOG(m_logger, LogLevel::error, "url(forResource:withExtension:)",
             QStringLiteral("Resource not found: ") + fileName);
        return std::nullopt;
    }
    QLOG(m_logger, LogLevel::info, "url(forResource:withExtension:)", QStringLiteral("Found resource: ") + fileName);
    return QUrl::fromLocalFile(*found);
}

std::optional<QString> ResourceManager::path(const QString& name, const QString& extension) const
{
    const std::optional<QString> found = find(name, extension);
    if (!found) {
        QLOG(m_logger, LogLevel::error, "path(forResource:ofType:)",
             QStringLiteral("Resource path not found: ") + name + QLatin1Char('.') + extension);
        return std::nullopt;
    }
    QLOG(m_logger, LogLevel::info, "path(forResource:ofType:)", QStringLiteral("Found resource path: ") + *found);
    return found;
}
