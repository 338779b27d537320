/*
 * Registers the program to start at login in folders under the test environment's home, then reads
 * the resulting desktop files back. The fixture's tests deal with the autostart entry alone: its
 * text, the quoting of its command, when it is replaced and what a failed write leaves behind. The
 * last test hands over menu and icon paths as well, so the same registration call also installs
 * those. Results are judged by the returned outcome, the error text and the bytes on disk, so
 * files left from one registration affect the next.
 */
#include "platform/linux/AutostartLoginItems.h"

#include "FileSizeLimit.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, just like an empty one; where the difference
// matters, the tests ask for the file's existence instead.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes)
{
    // Opening a file for writing does not create its parent folders. If they cannot be made, the
    // open below fails and the caller gets false.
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
                                                       "Icon=quorbelle\n"
                                                       "Terminal=false\n"
                                                       "X-GNOME-Autostart-enabled=true\n"));
}

TEST_F(AutostartLoginItemsTest, QuotesThePathSoNoCharacterChangesTheCommand)
{
    // A desktop entry is decoded twice: the string value first turns two backslashes into one,
    // then the quoted argument drops the backslash before a quote, dollar sign, backtick or
    // backslash. One backslash in the path therefore becomes four, then two, then one again. A
    // percent sign is doubled because it would otherwise begin a field code such as %u.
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
    // The text would be equal after a rewrite too, so the modification time has to show that the
    // file was left untouched.
    EXPECT_EQ(QFileInfo(loginItems.entryPath()).lastModified(), written);

    // Either key alone counts as switched off, before or after the Exec line. Both entries also
    // name an outdated command, which shows that the user's choice wins over bringing the entry up
    // to date.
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
    // A plain file in the folder's place blocks the entry even for root, whom missing write
    // permission would not stop.
    ASSERT_TRUE(write(folder, "not a folder"));
    EXPECT_EQ(loginItems.registerMainApplication(&error), LoginItems::Outcome::failed);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(AutostartLoginItemsTest, AFullDiskIsAFailureAndLeavesNoEntry)
{
    // Starts as the opposite of the expected outcome, so the check cannot pass unless the call
    // assigns it.
    LoginItems::Outcome outcome = LoginItems::Outcome::registered;
    // The entry's first line with its line break already takes 16 bytes, so the whole text cannot
    // fit.
    whileFilesAreLimitedTo(16, [&] { outcome = loginItems.registerMainApplication(&error); });
    EXPECT_EQ(outcome, LoginItems::Outcome::failed);
    EXPECT_FALSE(error.isEmpty());
    // Hidden files are listed too, so a leftover whose name starts with a dot would also be found.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no empty or cut-off entry";
}

TEST(AutostartMenuEntryTest, PutsTheApplicationInTheMenuWithItsIconBesideTheAutostartEntry)
{
    const QString data = TestEnvironment::home() + QStringLiteral("/.local/share");
    const QString iconSource = TestEnvironment::home() + QStringLiteral("/shipped/AppIcon.svg");
    ASSERT_TRUE(write(iconSource, "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"));
    AutostartLoginItems loginItems{
        TestEnvironment::home() + QStringLiteral("/.config/autostart"),
        QStringLiteral("/opt/Quorbelle/quorbelle"),
        {data + QStringLiteral("/applications"), data + QStringLiteral("/icons/hicolor"), iconSource}};
    QString error;

    // Also when the user switched the start at login off: the menu is how they start it then.
    const struct {
        const char* what;
        // Empty means that no entry is written beforehand; it also selects which check ends the
        // loop.
        QByteArray autostart;
        LoginItems::Outcome outcome;
    } cases[] = {
        {"no autostart entry yet", {}, LoginItems::Outcome::registered},
        {"autostart switched off", "[Desktop Entry]\nHidden=true\n", LoginItems::Outcome::leftOffByUser},
    };
    for (const auto& c : cases) {
        // Both folders are cleared so that the second case cannot pass on the menu entry and icon
        // installed by the first.
        QDir(TestEnvironment::home() + QStringLiteral("/.config/autostart")).removeRecursively();
        QDir(data).removeRecursively();
        if (!c.autostart.isEmpty()) {
            ASSERT_TRUE(write(loginItems.entryPath(), c.autostart));
        }
        EXPECT_EQ(loginItems.registerMainApplication(&error), c.outcome) << c.what << error.toStdString();

        EXPECT_EQ(loginItems.menuEntryPath(), data + QStringLiteral("/applications/quorbelle.desktop"));
        const QByteArray menu = read(loginItems.menuEntryPath());
        EXPECT_TRUE(menu.startsWith("[Desktop Entry]\nType=Application\nName=Quorbelle\n")) << c.what;
        EXPECT_TRUE(menu.contains("\nExec=\"/opt/Quorbelle/quorbelle\"\n")) << c.what;
        EXPECT_TRUE(menu.contains("\nIcon=quorbelle\n")) << c.what;
        EXPECT_FALSE(menu.contains("Autostart")) << c.what;
        EXPECT_EQ(loginItems.iconPath(), data + QStringLiteral("/icons/hicolor/scalable/apps/quorbelle.svg"));
        // The source has content, so a missing icon, which reads as empty, cannot compare equal.
        EXPECT_EQ(read(loginItems.iconPath()), read(iconSource)) << c.what;
        if (c.autostart.isEmpty()) {
            EXPECT_TRUE(read(loginItems.entryPath()).contains("\nIcon=quorbelle\n"));
        } else {
            EXPECT_EQ(read(loginItems.entryPath()), c.autostart) << "the user's choice is kept";
        }
    }

    // Without the icon to install, no menu entry names a missing one; the start at login still comes.
    QDir(data).removeRecursively();
    // The last case left a switched-off entry here. It would satisfy the existence check below
    // without anything having been written.
    QFile::remove(loginItems.entryPath());
    QFile::remove(iconSource);
    // The missing icon decides the outcome, yet the autostart entry is still written.
    EXPECT_EQ(loginItems.registerMainApplication(&error), LoginItems::Outcome::failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(loginItems.menuEntryPath()));
    EXPECT_TRUE(QFile::exists(loginItems.entryPath()));
}
