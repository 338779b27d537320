/*
 * Covers thumbnails at three levels: the static loader that turns a file into a picture, the tile
 * widget that runs this loading on another thread and forwards its buttons, and the drawing of
 * text into a picture. The first two use a recording creator in place of the real text drawing, so
 * tests can see which text was asked for and on which thread. Failed loads are recognised by the
 * missing picture and by the line in the captured log.
 */
#include "CapturedLog.h"
#include "LogLines.h"
#include "ShownText.h"
#include "TestImages.h"
#include "TypingTarget.h"

#include "core/QuorbellePaths.h"
#include "popup/ContextStrip.h"
#include "popup/ContextThumbnailView.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// Records the texts it is asked to draw and answers with a small picture, or with none.
struct RecordingCreator {
    // A tile calls the creator from a thread other than the test's, so the recording is guarded.
    std::mutex mutex;
    QStringList texts;
    QList<QThread*> threads;
    bool fails = false;

    // The returned function points back to this object, which must therefore outlive every tile
    // that holds it. The tests declare the creator before the tile for that reason.
    ContextThumbnailView::TextThumbnailCreator function()
    {
        return [this](const QString& text) -> std::optional<QImage> {
            std::lock_guard lock(mutex);
            texts << text;
            threads << QThread::currentThread();
            // Checked after the text is recorded, so a failed drawing still shows what was asked
            // for.
            if (fails) {
                return std::nullopt;
            }
            QImage image(200, 100, QImage::Format_RGB32);
            image.fill(Qt::white);
            return image;
        };
    }
};

} // namespace

TEST(ContextThumbnailView, LoadsAThumbnailByTheFilesExtension)
{
    const QString captures = QuorbellePaths::screenshots();
    // These two sit on either side of the limit: 200 characters are drawn whole, while 201 are cut
    // to the first 200 and followed by three dots.
    const QString exactly200 = QString(200, QLatin1Char('a'));
    const QString with201 = QString(201, QLatin1Char('b'));
    // An empty thumbnail means none may come back, and an empty drawnText means the creator must
    // not be called. The logged text is a beginning to which the file's path is added; left empty,
    // the log is not checked.
    struct Case {
        QString name;
        QByteArray bytes;
        std::optional<QSize> thumbnail;
        std::optional<QString> drawnText;
        QString logged;
    };
    // The name decides, not the content: photo.jpg holds valid PNG bytes and is still refused,
    // while an upper-case PNG ending is accepted. In latin1.txt the last byte starts a UTF-8
    // sequence that never continues, so decoding fails.
    const QList<Case> cases = {
        {QStringLiteral("shot.png"), pngBytes(40, 20), QSize(40, 20), std::nullopt, QString()},
        {QStringLiteral("SHOT2.PNG"), pngBytes(40, 20), QSize(40, 20), std::nullopt, QString()},
        {QStringLiteral("broken.png"), "not a picture", std::nullopt, std::nullopt,
         QStringLiteral("ERROR Failed to load PNG image at: ")},
        {QStringLiteral("photo.jpg"), pngBytes(4, 4), std::nullopt, std::nullopt,
         QStringLiteral("WARNING Unsupported file type for thumbnail: jpg at ")},
        {QStringLiteral("short.txt"), "café ✓", QSize(200, 100), QStringLiteral("café ✓"), QString()},
        {QStringLiteral("exactly.txt"), exactly200.toUtf8(), QSize(200, 100), exactly200, QString()},
        {QStringLiteral("longer.txt"), with201.toUtf8(), QSize(200, 100), with201.left(200) + QStringLiteral("..."),
         QString()},
        {QStringLiteral("latin1.txt"), "caf\xe9", std::nullopt, std::nullopt,
         QStringLiteral("ERROR Failed to decode text file data at ")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name.toStdString());
        CapturedLog log;
        RecordingCreator creator;
        const QString path = writeTestFile(captures, each.name, each.bytes);
        const std::optional<QImage> thumbnail =
            ContextThumbnailView::thumbnailFor(path, creator.function(), log.logger());
        // Reduces the picture to its size, so that one comparison covers both a missing thumbnail
        // and one of the wrong size.
        EXPECT_EQ(thumbnail ? std::optional(thumbnail->size()) : std::nullopt, each.thumbnail);
        EXPECT_EQ(creator.texts, each.drawnText ? QStringList{*each.drawnText} : QStringList());
        if (!each.logged.isEmpty()) {
            EXPECT_GE(lineOf(logMessages(log.lines()), each.logged + path), 0) << log.lines().join('\n').toStdString();
        }
    }
}

TEST(ContextThumbnailView, FilesItCannotOrMayNotReadGiveNoThumbnail)
{
    QTemporaryDir elsewhere;
    // This file exists and has a supported ending, so only its folder can be the reason for
    // refusing it.
    const QString outside = writeTestFile(elsewhere.path(), QStringLiteral("private.txt"), "private");
    const QString missing = QuorbellePaths::screenshots() + QStringLiteral("/gone.txt");
    const QString undrawable = writeTestFile(QuorbellePaths::screenshots(), QStringLiteral("note.txt"), "text");
    struct Case {
        QString path;
        bool creatorFails;
        QString logged;
    };
    const QList<Case> cases = {
        {outside, false, QStringLiteral("WARNING Not reading a file outside the captures folder: ")},
        {missing, false, QStringLiteral("ERROR Failed to read data from text file at ")},
        {undrawable, true, QStringLiteral("ERROR Failed to create text thumbnail for: ")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.path.toStdString());
        CapturedLog log;
        RecordingCreator creator;
        creator.fails = each.creatorFails;
        EXPECT_FALSE(ContextThumbnailView::thumbnailFor(each.path, creator.function(), log.logger()));
        EXPECT_GE(lineOf(logMessages(log.lines()), each.logged + each.path), 0) << log.lines().join('\n').toStdString();
    }
}

TEST(ContextThumbnailView, ATileLoadsOffTheMainThreadWhenShownAndForwardsItsButtons)
{
    CapturedLog log;
    RecordingCreator creator;
    const QString path = writeTestFile(QuorbellePaths::screenshots(), QStringLiteral("note.txt"), "some words");
    int toggles = 0;
    QStringList previews;
    ContextThumbnailView tile(
        path, log.logger(), creator.function(), true, [&] { ++toggles; },
        [&](const QString& shown) { previews << shown; });
    // Until a thumbnail arrives the tile has a fixed placeholder size and no tool tip.
    EXPECT_EQ(tile.sizeHint(), QSize(100, 80));
    EXPECT_TRUE(tile.toolTip().isEmpty());

    tile.show();
    // The result comes from another thread, so the test has to wait for it. The assertion stops
    // the test here if nothing arrives, before the recorded threads are read.
    ASSERT_TRUE(waitUntil([&] { return tile.displayedThumbnail().has_value(); }));
    ASSERT_EQ(creator.threads.size(), 1);
    EXPECT_NE(creator.threads.first(), QApplication::instance()->thread());
    // 80 high, as wide as the picture's proportions make it.
    EXPECT_EQ(tile.sizeHint(), QSize(160, 80));
    EXPECT_EQ(shownText(tile.toolTip()), path);
    // Shown again, a loaded tile keeps its thumbnail.
    tile.hide();
    tile.show();
    // Gives a second load, if showing the tile had started one, a chance to make progress before
    // the texts are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(creator.texts.size(), 1);

    EXPECT_EQ(tile.thumbnailOpacity(), 1.0);
    EXPECT_EQ(tile.selectionButton()->toolTip(), ContextThumbnailView::deselectToolTip);
    tile.selectionButton()->click();
    EXPECT_EQ(toggles, 1);
    // The click above only has to reach the callback. The new state is then set from outside, as
    // the tile's owner would do it.
    tile.setSelected(false);
    EXPECT_EQ(tile.thumbnailOpacity(), 0.4);
    EXPECT_EQ(tile.selectionButton()->toolTip(), ContextThumbnailView::selectToolTip);

    EXPECT_EQ(tile.previewButton()->toolTip(), QStringLiteral("Show larger preview"));
    tile.previewButton()->click();
    EXPECT_EQ(previews, QStringList{path});
}

TEST(ContextThumbnailView, AFailedLoadKeepsThePlaceholder)
{
    CapturedLog log;
    RecordingCreator creator;
    ContextThumbnailView tile(
        writeTestFile(QuorbellePaths::screenshots(), QStringLiteral("shot.jpg"), "x"), log.logger(), creator.function(),
        false, [] {}, [](const QString&) {});
    bool loaded = false;
    // Connected before the tile is shown, since showing it starts the load. The signal also comes
    // after a load without a picture, which is what lets the test tell a finished failure from one
    // still under way.
    QObject::connect(&tile, &ContextThumbnailView::thumbnailLoaded, [&] { loaded = true; });
    tile.show();
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    EXPECT_FALSE(tile.displayedThumbnail());
    EXPECT_EQ(tile.sizeHint(), QSize(100, 80));
    EXPECT_TRUE(tile.toolTip().isEmpty());
}

TEST(ContextStrip, ATextThumbnailIs200By100WithTheTextOnlyInsideItsFrame)
{
    CapturedLog log;
    // The text is 27 characters repeated 40 times, 1080 in all, to fill the frame and put its
    // edges to the test.
    const std::optional<QImage> image =
        ContextStrip::createTextThumbnail(QStringLiteral("lorem ipsum dolor sit amet ").repeated(40), log.logger());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(200, 100));
    const QRgb background = QGuiApplication::palette().color(QPalette::Window).rgba();
    // Leaves a margin of 10 pixels on every side of the 200 by 100 picture, so x runs from 10 to
    // 189 and y from 10 to 89.
    const QRect frame(10, 10, 180, 80);
    bool drawnInside = false;
    for (int y = 0; y < image->height(); ++y) {
        for (int x = 0; x < image->width(); ++x) {
            const bool plain = image->pixel(x, y) == background;
            if (!frame.contains(x, y)) {
                // Stops at the first stray pixel and names its place, instead of reporting each
                // one.
                ASSERT_TRUE(plain) << x << "," << y;
            } else {
                drawnInside = drawnInside || !plain;
            }
        }
    }
    // Without this a blank picture would pass, as its margin is plain too.
    EXPECT_TRUE(drawnInside);
    const QStringList messages = logMessages(log.lines());
    EXPECT_GE(lineOf(messages, QStringLiteral("DEBUG Drawing text in rect: (10.0, 10.0, 180.0, 80.0)")), 0);
    EXPECT_GE(lineOf(messages, QStringLiteral("DEBUG Successfully created text thumbnail")), 0);
}
