#include "CapturedLog.h"
#include "LogLines.h"
#include "TestImages.h"

#include "core/QuorbellePaths.h"
#include "popup/LargePreviewContent.h"
#include "popup/LargePreviewView.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(LargePreviewContent, LoadsACaptureByItsExtension)
{
    const QString captures = QuorbellePaths::screenshots();
    struct Case {
        QString name;
        QByteArray bytes;
        bool image;
        std::optional<QString> text;
        QString logged;
    };
    // The extension decides how the bytes are read, and its case does not matter: SHOT.PNG loads
    // like shot.png. A broken image leaves both image and text empty, while a text that is not
    // valid UTF-8 gets a fixed message. A name with no extension leaves a gap of two spaces in the
    // logged line.
    const QList<Case> cases = {
        {QStringLiteral("shot.png"), pngBytes(30, 20), true, std::nullopt, QString()},
        {QStringLiteral("SHOT.PNG"), pngBytes(30, 20), true, std::nullopt, QString()},
        {QStringLiteral("broken.png"), QByteArray("not a picture"), false, std::nullopt,
         QStringLiteral("ERROR LargePreviewController: Failed to load full PNG image at: ")},
        {QStringLiteral("note.txt"), QByteArray("caf\xc3\xa9 ✓"), false, QStringLiteral("café ✓"), QString()},
        {QStringLiteral("bad.txt"), QByteArray("abc\xff\xfe"), false, LargePreviewContent::decodeFailedText,
         QStringLiteral("ERROR LargePreviewController: Failed to decode text file data for preview at ")},
        {QStringLiteral("notes.md"), QByteArray("# title"), false, LargePreviewContent::unsupportedText,
         QStringLiteral("WARNING LargePreviewController: Unsupported file type for large preview: md for ")},
        {QStringLiteral("noextension"), QByteArray("x"), false, LargePreviewContent::unsupportedText,
         QStringLiteral("WARNING LargePreviewController: Unsupported file type for large preview:  for ")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name.toStdString());
        CapturedLog log;
        // Written into the captures folder, since load() refuses files from elsewhere.
        const QString path = writeTestFile(captures, each.name, each.bytes);
        const LargePreviewContent content = LargePreviewContent::load(path, log.logger());
        EXPECT_EQ(content.image.has_value(), each.image);
        if (content.image) {
            EXPECT_EQ(content.image->size(), QSize(30, 20));
        }
        EXPECT_EQ(content.text, each.text);
        // An empty entry means that no line is looked for; it does not check that the log stayed
        // silent.
        if (!each.logged.isEmpty()) {
            EXPECT_GE(lineOf(logMessages(log.lines()), each.logged + path), 0) << log.lines().join('\n').toStdString();
        }
    }
}

TEST(LargePreviewContent, MissingFilesAndFilesOutsideTheCapturesFolderAreNotRead)
{
    QTemporaryDir elsewhere;
    const QString outsideText = writeTestFile(elsewhere.path(), QStringLiteral("secret.txt"), "private");
    const QString outsidePng = writeTestFile(elsewhere.path(), QStringLiteral("secret.png"), pngBytes(4, 4));
    // A link inside the folder that leads out of it is outside too.
    QDir().mkpath(QuorbellePaths::screenshots());
    // The folder is created first because QFile::link() does not make missing parent folders.
    const QString link = QuorbellePaths::screenshots() + QStringLiteral("/link.txt");
    ASSERT_TRUE(QFile::link(outsideText, link));
    // These two are never created, so they pass the folder rule and fail at the reading itself.
    const QString missingText = QuorbellePaths::screenshots() + QStringLiteral("/gone.txt");
    const QString missingPng = QuorbellePaths::screenshots() + QStringLiteral("/gone.png");

    struct Case {
        QString path;
        std::optional<QString> text;
        QString logged;
    };
    // The folder rule comes before the file type: a PNG outside gets the read failure text,
    // whereas a missing PNG inside gets no text at all.
    const QList<Case> cases = {
        {outsideText, LargePreviewContent::readFailedText,
         QStringLiteral("WARNING LargePreviewController: Not reading a file outside the captures folder: ")},
        {outsidePng, LargePreviewContent::readFailedText,
         QStringLiteral("WARNING LargePreviewController: Not reading a file outside the captures folder: ")},
        {link, LargePreviewContent::readFailedText,
         QStringLiteral("WARNING LargePreviewController: Not reading a file outside the captures folder: ")},
        {missingText, LargePreviewContent::readFailedText,
         QStringLiteral("ERROR LargePreviewController: Failed to read data for large preview from file at ")},
        {missingPng, std::nullopt, QStringLiteral("ERROR LargePreviewController: Failed to load full PNG image at: ")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.path.toStdString());
        CapturedLog log;
        const LargePreviewContent content = LargePreviewContent::load(each.path, log.logger());
        EXPECT_FALSE(content.image);
        EXPECT_EQ(content.text, each.text);
        // The log names the path as it was passed in, so for the link it is the link's own path
        // and not its target.
        EXPECT_GE(lineOf(logMessages(log.lines()), each.logged + each.path), 0) << log.lines().join('\n').toStdString();
    }
}

TEST(LargePreviewContent, OnlyATextWithALineBreakIsFixedWidth)
{
    // One break anywhere is enough, even at the very end. A lone carriage return and the Unicode
    // line separator count too, and an empty text has none.
    const QList<std::pair<QString, bool>> cases = {
        {QStringLiteral("one line of text"), false},
        {QString(), false},
        {QStringLiteral("first\nsecond"), true},
        {QStringLiteral("ends with a break\n"), true},
        {QStringLiteral("carriage\rreturn"), true},
        {QStringLiteral("line") + QChar(QChar::LineSeparator) + QStringLiteral("separator"), true},
    };
    for (const auto& [text, fixed] : cases) {
        EXPECT_EQ(LargePreviewContent::hasLineBreak(text), fixed) << text.toStdString();
    }
}

TEST(LargePreviewView, ThePanelFitsItsContentWithinTheFrameLimitsAndTheScreen)
{
    const QSize screen(1920, 1080);
    // What the panel needs around the image: 32 in width and 62 in height, added before the limits
    // apply.
    const QSize chrome(32, 62);
    struct Case {
        std::optional<QSize> image;
        QSize available;
        QSize expected;
    };
    // The size is at least 1000×600, at most 1600×1400, and then cut to the free area. An image of
    // 200×100 needs 232×162 and gets the minimum; 3000×3000 needs 3032×3062 and gets the maximum;
    // 1400×1300 needs 1432×1362 and loses height to 1080. The last case shows that the free area
    // wins over the minimum as well.
    const QList<Case> cases = {
        {std::nullopt, screen, QSize(1000, 600)},
        {QSize(200, 100), screen, QSize(1000, 600)},
        {QSize(1200, 800), screen, QSize(1200, 800) + chrome},
        {QSize(3000, 3000), QSize(2560, 1600), QSize(1600, 1400)},
        // The test display is 1080 high: the panel never grows past the free area.
        {QSize(1400, 1300), screen, QSize(1432, 1080)},
        {std::nullopt, QSize(800, 500), QSize(800, 500)},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(LargePreviewView::panelSize(each.image, each.available), each.expected);
    }
}
