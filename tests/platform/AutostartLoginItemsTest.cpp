#include "platform/linux/AutostartLoginItems.h"

#include "FileSizeLimit.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class AutostartLoginItemsTest : public ::testing::Test {
protected:
    QString folder = TestEnvironment::home() + QStringLiteral("/.config/autostart");
    AutostartLoginItems loginItems{folder, QStringLiteral("/opt/Quorbelle/quorbelle")};
    QString error;
};

TEST_F(AutostartLoginItemsTest, WritesAnEntryThatStartsTheExecutable)
{
    ASSERT_EQ(loginItems.registerMainApplication(&error), LoginItems::Outcome::registered) << error.toStdString();
    EXPECT_EQ(loginItems.entryPath(), folder + QStringLiteral("/quorbelle.desktop"));
    EXPECT_EQ(read(loginItems.entryPath()), QByteArray("[Desktop Entry]\n"
                                                       "Type=Application\n"
                                                       "Name=Quorbelle\n"
                                                       "Comment=Writes, copies and answers for you in any application\n"
                                                       "Exec=\"/opt/Quorbelle/quorbelle\"\n"
                                                       "Terminal=false\n"
                                                       "X-GNOME-Autostart-enabled=true\n"));
}

TEST_F(AutostartLoginItemsTest, QuotesThePathSoNoCharacterChangesTheCommand)
{
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/home/a b/quorbelle", R"("/home/a b/quorbelle")"},
        {"/x/\"q\"", R"("/x/\\"q\\"")"},
        {"/x/$HOME/`id`", R"("/x/\\$HOME/\\`id\\`")"},
        {"/x/back\\slash", R"("/x/back\\\\slash")"},
        {"/x/100%u", R"("/x/100%%u")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AutostartLoginItems::execValue(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec)) << c.path;
    }
}

TEST_F(AutostartLoginItemsTest, RewritesOnlyWhatDiffersAndKeepsTheUsersChoice)
{
    // An entry of an older location is brought up to date.
    ASSERT_TRUE(write(loginItems.entryPath(), "[Desktop Entry]\nExec=/old/quorbelle\n"));
    ASSERT_EQ(loginItems.registerMainApplication(&error), LoginItems::Outcome::registered);
    EXPECT_EQ(read(loginItems.entryPath()), AutostartLoginItems::entryText(QStringLiteral("/opt/Quorbelle/quorbelle")));

    // An identical entry is not written again.
    const QDateTime written = QFileInfo(loginItems.entryPath()).lastModified();
    EXPECT_EQ(loginItems.registerMainApplication(&error), LoginItems::Outcome::registered);
    EXPECT_EQ(QFileInfo(loginItems.entryPath()).lastModified(), written);

    for (const QByteArray switchedOff : {QByteArray("[Desktop Entry]\nExec=/old\nHidden=true\n"),
                                         QByteArray("[Desktop Entry]\nX-GNOME-Autostart-enabled=false\nExec=/old\n")}) {
        QFile::remove(loginItems.entryPath());
        ASSERT_TRUE(write(loginItems.entryPath(), switchedOff));
        EXPECT_EQ(loginItems.registerMainApplication(&error), LoginItems::Outcome::leftOffByUser);
        EXPECT_EQ(read(loginItems.entryPath()), switchedOff);
    }
}

TEST_F(AutostartLoginItemsTest, AFileWhereTheFolderGoesIsAFailure)
{
    ASSERT_TRUE(write(folder, "not a folder"));
    EXPECT_EQ(loginItems.registerMainApplication(&error), LoginItems::Outcome::failed);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(AutostartLoginItemsTest, AFullDiskIsAFailureAndLeavesNoEntry)
{
    LoginItems::Outcome outcome = LoginItems::Outcome::registered;
    whileFilesAreLimitedTo(16, [&] { outcome = loginItems.registerMainApplication(&error); });
    EXPECT_EQ(outcome, LoginItems::Outcome::failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no empty or cut-off entry";
}
