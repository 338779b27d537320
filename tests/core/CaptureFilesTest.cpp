/*
 * Checks which paths CaptureFiles accepts as captures. Real files and links are laid out in and
 * around the captures folder, then each path is passed to localFile(), which returns the canonical
 * path of an accepted file and nothing for the rest. localFiles() does the same for a list.
 */
#include "core/CaptureFiles.h"
#include "QtPrinters.h"
#include "core/QuorbellePaths.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Creates the parent folders too. A failed assertion leaves only this helper, and the calling test
// goes on.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

TEST(CaptureFiles, OnlyFilesInsideTheCapturesFolderAreLetThrough)
{
    const QString captures = QuorbellePaths::screenshots();
    const QString root = QuorbellePaths::root();
    touch(captures + QStringLiteral("/s1_screenshot_2025.png"));
    touch(captures + QStringLiteral("/old/s0_text_2024.txt"));
    touch(root + QStringLiteral("/config.json"));
    // A neighbour whose name merely continues "screenshots". Comparing the start of the paths
    // without a separator could take it for the captures folder.
    touch(root + QStringLiteral("/screenshots-other/x.png"));
    // Three links inside the folder: one to a file outside, one to a file inside, and one to the
    // folder above.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/config.json"), captures + QStringLiteral("/leak.png")));
    ASSERT_TRUE(
        QFile::link(captures + QStringLiteral("/s1_screenshot_2025.png"), captures + QStringLiteral("/alias.png")));
    ASSERT_TRUE(QFile::link(root, captures + QStringLiteral("/up")));

    // What comes back is canonical, also where the home folder itself lies behind a link.
    const QString canonical = QFileInfo(captures).canonicalFilePath();
    const QString inside = canonical + QStringLiteral("/s1_screenshot_2025.png");
    const QString older = canonical + QStringLiteral("/old/s0_text_2024.txt");
    struct Case {
        QString path;
        std::optional<QString> expected;
    };
    // The place a path finally leads to decides, not its spelling: "/old/../" and the alias pass,
    // "/../" and the link "up" do not. Folders, missing files and relative or empty paths are
    // refused as well.
    const Case cases[] = {
        {captures + QStringLiteral("/s1_screenshot_2025.png"), inside},
        {captures + QStringLiteral("/old/../s1_screenshot_2025.png"), inside},
        {captures + QStringLiteral("/alias.png"), inside},
        {captures + QStringLiteral("/old/s0_text_2024.txt"), older},
        {captures + QStringLiteral("/../config.json"), std::nullopt},
        {captures + QStringLiteral("/leak.png"), std::nullopt},
        {captures + QStringLiteral("/up/config.json"), std::nullopt},
        {root + QStringLiteral("/screenshots-other/x.png"), std::nullopt},
        {captures + QStringLiteral("/missing.png"), std::nullopt},
        {captures + QStringLiteral("/old"), std::nullopt},
        {captures, std::nullopt},
        {QStringLiteral("s1_screenshot_2025.png"), std::nullopt},
        {QStringLiteral("/etc/passwd"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CaptureFiles::localFile(c.path), c.expected) << c.path.toStdString();
    }

    // Refused paths are dropped without a gap and the order is kept, so four paths give two.
    EXPECT_EQ(
        CaptureFiles::localFiles({QStringLiteral("/etc/passwd"), captures + QStringLiteral("/old/s0_text_2024.txt"),
                                  captures + QStringLiteral("/leak.png"), inside}),
        QStringList({older, inside}));
}
