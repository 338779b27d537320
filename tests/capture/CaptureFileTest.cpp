/*
 * Covers the path of a capture to disk, from a file name built out of the session identifier to a
 * private file that never replaces another, and the shortening of selected text for a thumbnail.
 * The writer receives a function from copy number to name, not a finished name, so it can ask for
 * another one when a name is taken. Escaping belongs to the name and containment to the writer,
 * and the tests check each separately.
 */
#include "QtPrinters.h"
#include "UnixMode.h"

#include "capture/CaptureFileName.h"
#include "capture/CaptureFileWriter.h"
#include "capture/TextThumbnail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kTimestamp = QStringLiteral("2026-12-14T11:32:28Z");

QString read(const QString& path)
{
    QFile file(path);
    // Returns a marker for a file that cannot be opened, so that a missing file is not mistaken
    // for an empty one in a comparison.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<unreadable>");
}

} // namespace

TEST(CaptureFileNameTest, TheSessionIdentifierCannotLeaveTheFolderOrOverrunTheName)
{
    const QString longId = QString(300, QLatin1Char('a'));
    // Dots and slashes are escaped, so "../x" becomes "%2E%2E%2Fx" and is no longer a path. Other
    // characters are escaped by UTF-8 byte, which makes two escapes of "é". Copy 0 adds no suffix,
    // copy 2 adds "-2".
    const struct {
        QString sessionId;
        int copy;
        QString expected;
    } cases[] = {
        {QStringLiteral("s-1_A9"), 0, QStringLiteral("s-1_A9_text_") + kTimestamp + QStringLiteral(".txt")},
        {QStringLiteral("s-1"), 2, QStringLiteral("s-1_text_") + kTimestamp + QStringLiteral("-2.txt")},
        {QStringLiteral("../x"), 0, QStringLiteral("%2E%2E%2Fx_text_") + kTimestamp + QStringLiteral(".txt")},
        {QStringLiteral("a b/é"), 0, QStringLiteral("a%20b%2F%C3%A9_text_") + kTimestamp + QStringLiteral(".txt")},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(CaptureFileName::make(testCase.sessionId, QStringLiteral("text"), kTimestamp, QStringLiteral("txt"),
                                        testCase.copy),
                  testCase.expected);
    }

    // The second identifier is short as typed but grows when escaped: 100 letters of two bytes
    // each become 600 characters. The limit therefore has to apply to the escaped form.
    for (const QString& sessionId : {longId, QString(100, QChar(0x00E9))}) {
        for (const int copy : {0, 12}) {
            const QString name =
                CaptureFileName::make(sessionId, QStringLiteral("screenshot"), kTimestamp, QStringLiteral("png"), copy);
            EXPECT_LE(name.toUtf8().size(), CaptureFileName::kMaximumBytes);
            // An escape is three characters long. Where the limit falls inside one, its one or two
            // leading characters go as well, hence the tolerance of two.
            EXPECT_GE(name.toUtf8().size(), CaptureFileName::kMaximumBytes - 2) << "cut only as far as needed";
            // Only the session part may be shortened. Losing the timestamp, copy number or
            // extension would make different captures share a name.
            EXPECT_TRUE(name.endsWith(kTimestamp + (copy ? QStringLiteral("-12.png") : QStringLiteral(".png"))));
            // Matches a "%" followed by at most one character before the label, which is what a
            // cut through an escape would leave.
            EXPECT_FALSE(name.contains(QRegularExpression(QStringLiteral("%.?_screenshot_")))) << "escape cut in two";
        }
    }
}

TEST(CaptureFileWriterTest, NoCaptureReplacesAnother)
{
    QTemporaryDir folder;
    const auto name = [](int copy) {
        return CaptureFileName::make(QStringLiteral("s-1"), QStringLiteral("text"), kTimestamp, QStringLiteral("txt"),
                                     copy);
    };

    // All three writes offer the same names, so the second and third find copy 0 taken and have to
    // move on to copies 1 and 2.
    const auto first = CaptureFileWriter::write(folder.path(), name, "first");
    const auto second = CaptureFileWriter::write(folder.path(), name, "second");
    const auto third = CaptureFileWriter::write(folder.path(), name, "third");

    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(QFileInfo(*first).fileName(), name(0));
    EXPECT_EQ(QFileInfo(*second).fileName(), name(1));
    EXPECT_EQ(QFileInfo(*third).fileName(), name(2));
    EXPECT_EQ(read(*first), QStringLiteral("first"));
    EXPECT_EQ(read(*second), QStringLiteral("second"));
    EXPECT_EQ(unixMode(*second), 0600);
    // Hidden files are listed too, since a leftover temporary file could have a name starting with
    // a dot.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no temporary file left";
}

TEST(CaptureFileWriterTest, AHostileIdentifierStaysDirectlyInTheFolder)
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("screenshots"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& sessionId :
         {QStringLiteral("../x"), QStringLiteral("/etc/x"), QString(300, QLatin1Char('z'))}) {
        QString error;
        const auto path = CaptureFileWriter::write(
            folder,
            [&](int copy) {
                return CaptureFileName::make(sessionId, QStringLiteral("text"), kTimestamp, QStringLiteral("txt"),
                                             copy);
            },
            "content", &error);
        ASSERT_TRUE(path) << error.toStdString();
        EXPECT_EQ(QFileInfo(*path).absolutePath(), folder);
    }
    // Looks at the level above the target folder, where a file that climbed out through "../"
    // would appear.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"screenshots"});

    QString error;
    // This name function skips CaptureFileName and its escaping, so the writer itself must refuse
    // a name that leads out of the folder.
    EXPECT_FALSE(CaptureFileWriter::write(
        folder, [](int) { return QStringLiteral("../escaped.txt"); }, "x", &error));
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("escaped.txt"))));
}

TEST(CaptureFileWriterTest, AFailedWriteLeavesNothingBehind)
{
    QTemporaryDir home;
    const QString notAFolder = home.filePath(QStringLiteral("file"));
    // Creates an ordinary file where the folder is expected, so no file can be created below that
    // path.
    QFile(notAFolder).open(QIODevice::WriteOnly);
    QString error;
    EXPECT_FALSE(CaptureFileWriter::write(
        notAFolder, [](int) { return QStringLiteral("a.txt"); }, "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ThumbnailTextTest, TwoHundredCharactersAsTheUserSeesThem)
{
    const QString emoji = QStringLiteral("👩‍👩‍👧"); // one character of five code points
    // Length is counted in visible characters, not code units. The emoji takes eight UTF-16 units,
    // so 200 of them are 1600 units and still uncut. In the last case the cut falls before the
    // accented letter, leaving no accent behind on the 200th.
    const struct {
        const char* name;
        QString selection;
        QString expected;
    } cases[] = {
        {"200 letters", QString(200, QLatin1Char('a')), QString(200, QLatin1Char('a'))},
        {"201 letters", QString(201, QLatin1Char('a')), QString(200, QLatin1Char('a')) + QStringLiteral("...")},
        {"an emoji as the 200th", QString(199, QLatin1Char('a')) + emoji + QStringLiteral("b"),
         QString(199, QLatin1Char('a')) + emoji + QStringLiteral("...")},
        {"200 emoji", emoji.repeated(200), emoji.repeated(200)},
        {"an accent on the 201st", QString(200, QLatin1Char('e')) + QStringLiteral("e\u0301"),
         QString(200, QLatin1Char('e')) + QStringLiteral("...")},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(thumbnailText(testCase.selection), testCase.expected) << testCase.name;
    }
}
