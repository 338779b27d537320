/*
 * Checks that looking up a shipped file by name and extension gives its path or URL, or nullopt,
 * and leaves one log line each time. The fixture builds a small resource folder and a logger under
 * the test's home; the test makes its lookups first and then reads the log in the same order.
 */
#include "core/ResourceManager.h"
#include "core/Logger.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class ResourceManagerTest : public testing::Test {
protected:
    ResourceManagerTest()
    {
        // Members are initialized before this body runs, so resources is ready although it is
        // declared further down.
        QDir().mkpath(resources);
        QFile animation(resources + QStringLiteral("/purple-scanner.json"));
        // Opening for writing creates the file; it stays empty, as a lookup only needs it to be
        // there.
        animation.open(QIODevice::WriteOnly);
        QDir().mkpath(resources + QStringLiteral("/folder.mp4")); // not a file
    }

    QStringList logLines()
    {
        logger.flush();
        QFile file(logger.logFilePath());
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    const QString resources = TestEnvironment::home() + QStringLiteral("/resources");
    Logger logger{TestEnvironment::home() + QStringLiteral("/logs"), QDate(2026, 12, 13),
                  QLocale(QLocale::English, QLocale::UnitedStates)};
};

} // namespace

TEST_F(ResourceManagerTest, FindsShippedFilesAndLogsEveryLookup)
{
    const ResourceManager manager(resources, logger);
    const QString animation = resources + QStringLiteral("/purple-scanner.json");
    EXPECT_EQ(manager.path(QStringLiteral("purple-scanner"), QStringLiteral("json")), animation);
    EXPECT_EQ(manager.url(QStringLiteral("purple-scanner"), QStringLiteral("json")), QUrl::fromLocalFile(animation));
    EXPECT_EQ(manager.path(QStringLiteral("click"), QStringLiteral("flac")), std::nullopt);
    EXPECT_EQ(manager.url(QStringLiteral("click"), QStringLiteral("flac")), std::nullopt);
    // Something named folder.mp4 does exist, so the lookup has to ask for a file and not merely
    // for an existing path.
    EXPECT_EQ(manager.path(QStringLiteral("folder"), QStringLiteral("mp4")), std::nullopt);

    const QStringList lines = logLines();
    // The logger's start-up line, the manager's own line and five lookups make 7.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[1].contains(QStringLiteral("[INFO] [ResourceManager.cpp:")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("init(): ResourceManager initialized with Bundle.main")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("[INFO]")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("path(forResource:ofType:): Found resource path: ") + animation));
    EXPECT_TRUE(
        lines[3].endsWith(QStringLiteral("url(forResource:withExtension:): Found resource: purple-scanner.json")));
    EXPECT_TRUE(lines[4].contains(QStringLiteral("[ERROR]")));
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral("path(forResource:ofType:): Resource path not found: click.flac")));
    EXPECT_TRUE(lines[5].contains(QStringLiteral("[ERROR]")));
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral("url(forResource:withExtension:): Resource not found: click.flac")));
}
