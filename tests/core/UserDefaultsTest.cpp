#include "core/UserDefaults.h"

#include "TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A defaults file as a user (or an older build) may have left it.
UserDefaults defaultsWithFile(const char* content)
{
    const QString path = TestEnvironment::home() + QStringLiteral("/Quorbelle.conf");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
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
    EXPECT_EQ(defaults.integerValue(QStringLiteral("fraction")), std::nullopt);
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("fraction")), 1.5);
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("notANumber")), std::nullopt);
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("infinite")), std::nullopt);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("list")), std::nullopt);
    EXPECT_EQ(defaults.dataValue(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("missing")), std::nullopt);
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("flag"), true));
}

TEST(UserDefaults, ReadsBackWhatItStores)
{
    UserDefaults defaults(TestEnvironment::home() + QStringLiteral("/Quorbelle.conf"));
    defaults.setBool(QStringLiteral("flag"), true);
    defaults.setInteger(QStringLiteral("count"), Q_INT64_C(9007199254740993));
    defaults.setDouble(QStringLiteral("time"), 1741000000.25);
    defaults.setString(QStringLiteral("text"), QStringLiteral("a, b = \"c\""));
    defaults.setData(QStringLiteral("data"), QByteArray("\0\1\2", 3));

    const UserDefaults reread(defaults.filePath());
    EXPECT_EQ(reread.boolValue(QStringLiteral("flag")), true);
    EXPECT_EQ(reread.integerValue(QStringLiteral("count")), Q_INT64_C(9007199254740993));
    EXPECT_EQ(reread.doubleValue(QStringLiteral("time")), 1741000000.25);
    EXPECT_EQ(reread.stringValue(QStringLiteral("text")), QStringLiteral("a, b = \"c\""));
    EXPECT_EQ(reread.dataValue(QStringLiteral("data")), QByteArray("\0\1\2", 3));
}
