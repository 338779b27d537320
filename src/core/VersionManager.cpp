#include "VersionManager.h"

#ifndef QUORBELLE_VERSION
#define QUORBELLE_VERSION ""
#endif

VersionManager& VersionManager::shared()
{
    static VersionManager instance(QStringLiteral(QUORBELLE_VERSION));
    return instance;
}

VersionManager::VersionManager(const QString& buildVersion)
    : m_currentVersion(buildVersion.trimmed().isEmpty() ? QStringLiteral("0.0.0") : buildVersion.trimmed())
{
}
