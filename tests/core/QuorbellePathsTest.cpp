/*
 * Checks which folders makePrivateFolder closes to others: a real one of ours loses the access of
 * group and others, while a linked one or another user's keeps its mode and causes one warning.
 * Each row prepares a folder in fresh temporary directories, makes the call with a capturing
 * logger and compares mode and warning. The call counts as a success in all these cases.
 */
#include "core/QuorbellePaths.h"

#include "CapturedLog.h"
#include "UnixMode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

void setMode(const QString& path, int mode)
{
    // The values of perms are the POSIX mode bits, so an octal mode can be cast as it is. This
    // overload throws if the change fails.
    std::filesystem::permissions(QFile::encodeName(path).toStdString(), std::filesystem::perms(mode));
}

} // namespace

TEST(QuorbellePathsTest, OnlyARealFolderOfOursIsMadePrivate)
{
    const struct {
        const char* name;
        int before; // mode of the folder at the path, or of the folder a link leads to
        bool linked;
        bool anotherUsers;
        // For a folder of ours the owner's bits stay and the rest go: 0555 & 0700 = 0500, so a
        // missing write permission is not given back.
        int after;
        QString warning; // the end of the one warning, or none
    } cases[] = {
        {"a folder open to others", 0755, false, false, 0700, QString()},
        {"a folder the user made read-only keeps it", 0555, false, false, 0500, QString()},
        {"a link leaves the folder it leads to alone", 0775, true, false, 0775,
         QStringLiteral(" is a symbolic link, so the folder it leads to keeps its access as it is")},
        {"another user's folder is left alone", 0755, false, true, 0755,
         QStringLiteral(" belongs to another user, so its access is left as it is")},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        if (testCase.anotherUsers && ::geteuid() != 0) {
            continue; // only root can hand a folder to another user
        }
        QTemporaryDir home;
        QTemporaryDir elsewhere;
        CapturedLog log;
        const QString path = home.filePath(QStringLiteral("screenshots"));
        const QString target = testCase.linked ? elsewhere.path() : path;
        QDir().mkpath(target);
        // The mode mkpath leaves depends on the umask, so it is set outright.
        setMode(target, testCase.before);
        if (testCase.linked) {
            ASSERT_TRUE(QFile::link(elsewhere.path(), path));
        }
        if (testCase.anotherUsers) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        }

        QString error;
        EXPECT_TRUE(QuorbellePaths::makePrivateFolder(path, &error, &log.logger())) << error.toStdString();
        EXPECT_EQ(unixMode(target), testCase.after);
        const QStringList warnings = log.linesContaining(QStringLiteral("[WARNING]"));
        ASSERT_EQ(warnings.size(), testCase.warning.isEmpty() ? 0 : 1);
        if (!warnings.isEmpty()) {
            EXPECT_TRUE(warnings[0].endsWith(QStringLiteral("⚠️ ") + path + testCase.warning))
                << warnings[0].toStdString();
        }
        setMode(target, 0700); // so the folders can be removed
    }
}
