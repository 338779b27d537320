#include "core/QuorbellePaths.h"

#include "CapturedLog.h"
#include "UnixMode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

void setMode(const QString& path, int mode)
{
    std::filesystem::permissions(QFile::encodeName(path).toStdString(), std::filesystem::perms(mode));
}

} // namespace

TEST(QuorbellePathsTest, OnlyARealFolderOfOursIsMadePrivate)
{
    const struct {
        const char* name;
        int before; // mode of the folder at the path, or of the folder a link leads to
        bool linked;
        int after;
        bool warned;
    } cases[] = {
        {"a folder open to others", 0755, false, 0700, false},
        {"a folder the user made read-only keeps it", 0555, false, 0500, false},
        {"a link leaves the folder it leads to alone", 0775, true, 0775, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QTemporaryDir home;
        QTemporaryDir elsewhere;
        CapturedLog log;
        const QString path = home.filePath(QStringLiteral("screenshots"));
        const QString target = testCase.linked ? elsewhere.path() : path;
        QDir().mkpath(target);
        setMode(target, testCase.before);
        if (testCase.linked) {
            ASSERT_TRUE(QFile::link(elsewhere.path(), path));
        }

        QString error;
        EXPECT_TRUE(QuorbellePaths::makePrivateFolder(path, &error, &log.logger())) << error.toStdString();
        EXPECT_EQ(unixMode(target), testCase.after);
        EXPECT_EQ(log.linesContaining(QStringLiteral("[WARNING]")).size(), testCase.warned ? 1 : 0);
        EXPECT_EQ(log.linesContaining(QStringLiteral("⚠️ ") + path + QStringLiteral(" is a symbolic link")).size(),
                  testCase.warned ? 1 : 0);
        setMode(target, 0700); // so the folders can be removed
    }
}
