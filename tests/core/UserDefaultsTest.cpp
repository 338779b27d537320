/*
 * Checks UserDefaults against real files in the test home folder: what it makes of values it
 * cannot use, what survives a round trip, and when changes reach the disk. A change is readable at
 * once from the object that made it, while the file follows after a delay or at a flush, quit or
 * destruction. To see the file's state, the tests open a second UserDefaults on the same path, as
 * the first one would answer from its own pending changes.
 */
#include "core/UserDefaults.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A defaults file as a user (or an older build) may have left it.
UserDefaults defaultsWithFile(const char* content)
{
    const QString path = TestEnvironment::home() + QStringLiteral("/Quorbelle.conf");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    // Closing writes out the buffered content, so it is on disk before the UserDefaults below is
    // made.
    file.close();
    return UserDefaults(path);
}

} // namespace

TEST(UserDefaults, ReadsBadStoredValuesAsAbsent)
{
    UserDefaults defaults = defaultsWithFile("[General]\n"
                                             "flag=yes\n"
                                             "count=12abc\n"
                                             "fraction=1.5\n"
                                             "notANumber=nan\n"
                                             "infinite=inf\n"
                                             "list=a, b\n"
                                             "text=plain\n");
    EXPECT_EQ(defaults.boolValue(QStringLiteral("flag")), std::nullopt);
    EXPECT_EQ(defaults.integerValue(QStringLiteral("count")), std::nullopt);
    // A fraction is not cut down to 1: the same key reads as 1.5 as a double and as absent as an
    // integer.
    EXPECT_EQ(defaults.integerValue(QStringLiteral("fraction")), std::nullopt);
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("fraction")), 1.5);
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("notANumber")), std::nullopt);
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("infinite")), std::nullopt);
    // The unquoted comma makes this value a list, which is not accepted as a string.
    EXPECT_EQ(defaults.stringValue(QStringLiteral("list")), std::nullopt);
    EXPECT_EQ(defaults.dataValue(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("missing")), std::nullopt);
    // The caller's default stands in for a bad value just as it would for a missing one.
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("flag"), true));
}

TEST(UserDefaults, ReadsBackWhatItStores)
{
    UserDefaults defaults(TestEnvironment::home() + QStringLiteral("/Quorbelle.conf"));
    defaults.setBool(QStringLiteral("flag"), true);
    // This is 2^53 + 1, which a double cannot hold: passing through one on the way would give
    // 9007199254740992.
    defaults.setInteger(QStringLiteral("count"), Q_INT64_C(9007199254740993));
    defaults.setDouble(QStringLiteral("time"), 1741000000.25);
    // Comma, equals sign and quotes all have a meaning in the file format, so they come back only
    // if they are escaped.
    defaults.setString(QStringLiteral("text"), QStringLiteral("a, b = \"c\""));
    // The length is given because the data starts with a zero byte, which would otherwise end it
    // at once.
    defaults.setData(QStringLiteral("data"), QByteArray("\0\1\2", 3));
    defaults.flush();

    const UserDefaults reread(defaults.filePath());
    EXPECT_EQ(reread.boolValue(QStringLiteral("flag")), true);
    EXPECT_EQ(reread.integerValue(QStringLiteral("count")), Q_INT64_C(9007199254740993));
    EXPECT_EQ(reread.doubleValue(QStringLiteral("time")), 1741000000.25);
    EXPECT_EQ(reread.stringValue(QStringLiteral("text")), QStringLiteral("a, b = \"c\""));
    EXPECT_EQ(reread.dataValue(QStringLiteral("data")), QByteArray("\0\1\2", 3));
}

TEST(UserDefaults, AChangeReadsBackAtOnceAndReachesTheFileAMomentLater)
{
    const QString path = TestEnvironment::home() + QStringLiteral("/Quorbelle.conf");
    UserDefaults defaults(path);
    defaults.setBool(QStringLiteral("kept"), true);
    defaults.setString(QStringLiteral("group/child"), QStringLiteral("gone"));
    for (int count = 1; count <= 50; ++count) {
        defaults.setInteger(QStringLiteral("count"), count);
    }
    // Removing a group also removes the keys below it, here group/child.
    defaults.remove(QStringLiteral("group"));

    EXPECT_EQ(defaults.integerValue(QStringLiteral("count")), 50);
    EXPECT_FALSE(defaults.contains(QStringLiteral("group/child")));
    // Nothing has run the event loop so far. The check also needs a home folder without this file
    // at the start.
    EXPECT_FALSE(QFile::exists(path)) << "written before the delay";
    // Each try opens the file anew, since an object made earlier might not see a later write.
    EXPECT_TRUE(QTest::qWaitFor([&] { return UserDefaults(path).integerValue(QStringLiteral("count")) == 50; }, 5000));
    const UserDefaults reread(path);
    EXPECT_EQ(reread.boolValue(QStringLiteral("kept")), true);
    EXPECT_FALSE(reread.contains(QStringLiteral("group/child")));
}

TEST(UserDefaults, PendingChangesAreSavedByAFlushTheQuitAndTheDestructor)
{
    const QString path = TestEnvironment::home() + QStringLiteral("/Quorbelle.conf");
    // The pointer is passed by reference so that the destructor case can reset it. In the other
    // two cases the object is still alive when the file is read, so its destructor cannot have
    // done the saving.
    const std::vector<std::pair<const char*, std::function<void(std::unique_ptr<UserDefaults>&)>>> ways = {
        {"flush", [](std::unique_ptr<UserDefaults>& defaults) { defaults->flush(); }},
        {"quit",
         [](std::unique_ptr<UserDefaults>&) {
             // Queued, because an exit called before exec has started would have no effect.
             QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
             QCoreApplication::exec();
         }},
        {"destructor", [](std::unique_ptr<UserDefaults>& defaults) { defaults.reset(); }},
    };
    for (const auto& [way, save] : ways) {
        SCOPED_TRACE(way);
        // Without this, the file left by the previous way would still be there when the next one
        // starts.
        QFile::remove(path);
        auto defaults = std::make_unique<UserDefaults>(path);
        defaults->setString(QStringLiteral("saved by"), QString::fromLatin1(way));
        save(defaults);
        EXPECT_EQ(UserDefaults(path).stringValue(QStringLiteral("saved by")), QString::fromLatin1(way));
    }
}

TEST(UserDefaults, ChangesAFailedSaveCouldNotWriteWaitForTheNextSave)
{
    // A plain file where the folder should be: no save can write there until it is a folder.
    const QString folder = TestEnvironment::home() + QStringLiteral("/Quorbelle");
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UserDefaults defaults(folder + QStringLiteral("/Quorbelle.conf"));
    defaults.setBool(QStringLiteral("flag"), true);
    defaults.flush();
    // The failed save loses nothing in memory: the value can still be read.
    EXPECT_EQ(defaults.boolValue(QStringLiteral("flag")), true);

    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Only count changes after the failure, yet the flush must write flag too, which shows that
    // the earlier change was still waiting.
    defaults.setInteger(QStringLiteral("count"), 1);
    defaults.flush();
    const UserDefaults reread(defaults.filePath());
    EXPECT_EQ(reread.boolValue(QStringLiteral("flag")), true);
    EXPECT_EQ(reread.integerValue(QStringLiteral("count")), 1);
}
