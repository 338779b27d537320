/*
 * Shows three context thumbnails in a row on the real screen, two for captures written beforehand
 * and one for a path not among them, and checks the size each tile takes once the pictures have
 * loaded.
 */
#include "CapturedLog.h"
#include "SessionCaptures.h"
#include "TypingTarget.h"

#include "core/QuorbellePaths.h"
#include "popup/ContextStrip.h"
#include "popup/ContextThumbnailView.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <gtest/gtest.h>

TEST(ContextThumbnailDesktop, TilesShowTheirCapturesOnTheScreen)
{
    CapturedLog log;
    const QStringList captures = writeSessionCaptures(QuorbellePaths::screenshots());

    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setSpacing(8);
    QList<ContextThumbnailView*> tiles;
    const auto creator = [&](const QString& words) { return ContextStrip::createTextThumbnail(words, log.logger()); };
    const QString missing = QuorbellePaths::screenshots() + QStringLiteral("/x.jpg");
    for (const auto& [path, selected] :
         QList<std::pair<QString, bool>>{{captures.last(), true}, {captures.first(), false}, {missing, true}}) {
        auto* tile = new ContextThumbnailView(
            path, log.logger(), creator, selected, [] {}, [](const QString&) {}, &row);
        layout->addWidget(tile);
        tiles << tile;
    }
    row.move(200, 200);
    row.show();
    // Only the first two tiles are waited for, as the third has no capture to show.
    ASSERT_TRUE(waitUntil([&] { return tiles[0]->displayedThumbnail() && tiles[1]->displayedThumbnail(); }));
    // Lets pending layout and paint events run before the row is grabbed and measured.
    QCoreApplication::processEvents();
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    row.grab().save(folder + QStringLiteral("/context-thumbnails.png"));
    // The height is 80 throughout and only the width differs; the tile without a capture is 100
    // wide.
    EXPECT_EQ(tiles[0]->size(), QSize(160, 80));
    EXPECT_EQ(tiles[1]->size(), QSize(128, 80));
    EXPECT_EQ(tiles[2]->size(), QSize(100, 80));
}
