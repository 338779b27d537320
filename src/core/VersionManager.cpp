/*
 * Trims the build's version text once, at construction; text of nothing but white space counts as
 * empty.
 */
#include "VersionManager.h"

#include "RootOwned.h"

VersionManager& VersionManager::shared()
{
    return RootOwned<VersionManager>::shared();
}

VersionManager::VersionManager(const QString& buildVersion)
    : m_currentVersion(buildVersion.trimmed().isEmpty() ? QStringLiteral("0.0.0") : buildVersion.trimmed())
{
}
