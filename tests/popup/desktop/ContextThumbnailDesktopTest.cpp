#include "CapturedLog.h"
#include "TypingTarget.h"

#include "core/QuorbellePaths.h"
#include "popup/ContextStrip.h"
#include "popup/ContextThumbnailView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <gtest/gtest.h>

TEST(ContextThumbnailDesktop, TilesShowTheirCapturesOnTheScreen)
{
    CapturedLog log;
    const QString captures = QuorbellePaths::screenshots();
    QDir().mkpath(captures);
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(0x2e, 0x7d, 0x32));
    QPainter(&picture).fillRect(QRect(40, 40, 120, 80), QColor(0xff, 0xc1, 0x07));
    picture.save(captures + QStringLiteral("/shot.png"), "PNG");
    QFile text(captures + QStringLiteral("/note.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Meeting notes: ship the strip on Friday, then review the thumbnails with the team.");
    text.close();

    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setSpacing(8);
    QList<ContextThumbnailView*> tiles;
    const auto creator = [&](const QString& words) { return ContextStrip::createTextThumbnail(words, log.logger()); };
    for (const auto& [name, selected] : QList<std::pair<QString, bool>>{{QStringLiteral("note.txt"), true},
                                                                        {QStringLiteral("shot.png"), false},
                                                                        {QStringLiteral("x.jpg"), true}}) {
        auto* tile = new ContextThumbnailView(
            captures + QLatin1Char('/') + name, log.logger(), creator, selected, [] {}, [](const QString&) {}, &row);
        layout->addWidget(tile);
        tiles << tile;
    }
    row.move(200, 200);
    row.show();
    ASSERT_TRUE(waitUntil([&] { return tiles[0]->displayedThumbnail() && tiles[1]->displayedThumbnail(); }));
    QCoreApplication::processEvents();
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    row.grab().save(folder + QStringLiteral("/context-thumbnails.png"));
    EXPECT_EQ(tiles[0]->size(), QSize(160, 80));
    EXPECT_EQ(tiles[1]->size(), QSize(128, 80));
    EXPECT_EQ(tiles[2]->size(), QSize(100, 80));
}
