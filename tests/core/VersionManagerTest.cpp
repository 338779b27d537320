/*
 * Checks that a given version is reported unchanged, a null one as 0.0.0, and the shared
 * instance's as QUORBELLE_VERSION.
 */
#include "core/VersionManager.h"

#include <gtest/gtest.h>

TEST(VersionManager, ReportsTheBuildsVersionOr000)
{
    EXPECT_EQ(VersionManager(QStringLiteral("1.16.1")).currentVersion(), QStringLiteral("1.16.1"));
    EXPECT_EQ(VersionManager(QString()).currentVersion(), QStringLiteral("0.0.0"));
    EXPECT_EQ(VersionManager::shared().currentVersion(), QStringLiteral(QUORBELLE_VERSION));
}
