#include "HintPopupTestBed.h"
#include "TypingTarget.h"
#include "fakes/FakeWorkspace.h"

#include "core/QuorbellePaths.h"
#include "popup/ClipboardContextSectionView.h"
#include "popup/ContextStrip.h"
#include "popup/FooterSectionView.h"
#include "popup/HintPopupViewModel.h"
#include "popup/HintTitleBarAccessoryView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

void saveScreenshot(QWidget& widget, const QString& name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

TEST(PopupSectionsDesktop, TheFooterShowsItsPickersAndTheRunningStatus)
{
    HintPopupTestBed bed;
    HintPopupViewModel model(&bed.host, bed.services());
    FooterSectionView footer(model, bed.spells.bed.log.logger());
    footer.resize(420, footer.sizeHint().height());
    footer.show();
    model.setHintInput(QStringLiteral("Summarise"));
    model.beginTurn();
    ASSERT_TRUE(waitUntil([&] { return footer.animatedDots() == QStringLiteral("..."); }));
    EXPECT_EQ(footer.status()->text(), QStringLiteral("thinking..."));
    saveScreenshot(footer, QStringLiteral("popup-footer"));
}

TEST(PopupSectionsDesktop, TheTitleBarRowSitsAtTheRightEnd)
{
    HintPopupTestBed bed;
    HintPopupViewModel model(&bed.host, bed.services());
    FakeWorkspace workspace;
    model.setHintInput(QStringLiteral("Earlier question"));
    model.beginTurn();
    const HintPopupSnapshot kept = model.makeSnapshot();
    HintTitleBarAccessoryView bar(
        model, [] {},
        HintTitleBarAccessoryView::Services{
            .workspace = workspace,
            .lastSnapshot = [&] { return std::optional(kept); },
            .toggleSnapRightEdge = [] {},
            .deviceId = [] { return QStringLiteral("device"); },
            .webappURL = QUrl(QStringLiteral("https://app.example.com")),
        });
    model.setIsSnappedRight(true);
    bar.resize(360, 22);
    bar.show();
    ASSERT_TRUE(waitUntil([&] { return bar.isVisible(); }));
    EXPECT_GT(bar.restoreButton()->x(), 360 / 2);
    saveScreenshot(bar, QStringLiteral("popup-title-bar"));
}

TEST(PopupSectionsDesktop, TheClipboardStripShowsTheSessionsCaptures)
{
    HintPopupTestBed bed;
    HintPopupViewModel model(&bed.host, bed.services());
    Logger& logger = bed.spells.bed.log.logger();
    ClipboardContextSectionView section(
        model, ClipboardContextSectionView::Services{
                   .logger = logger,
                   .createNewDefaultSession = []() -> QCoro::Task<> { co_return; },
                   .showLargePreview = [](const QString&) {},
                   .textThumbnailCreator =
                       [&](const QString& text) { return ContextStrip::createTextThumbnail(text, logger); },
               });
    const QString captures = QuorbellePaths::screenshots();
    QDir().mkpath(captures);
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(0x15, 0x65, 0xc0));
    QPainter(&picture).fillRect(QRect(30, 30, 140, 90), QColor(0xff, 0xff, 0xff));
    picture.save(captures + QStringLiteral("/first.png"), "PNG");
    QFile text(captures + QStringLiteral("/second.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Quarterly numbers: revenue up 12%, churn down to 3%.");
    text.close();
    model.updateCurrentSessionContextPaths(
        {captures + QStringLiteral("/first.png"), captures + QStringLiteral("/second.txt")});
    model.toggleContextSelection(captures + QStringLiteral("/second.txt"));

    section.resize(460, section.sizeHint().height());
    section.show();
    ASSERT_TRUE(waitUntil([&] {
        const auto tiles = section.tiles();
        return std::all_of(tiles.cbegin(), tiles.cend(),
                           [](auto* tile) { return tile->displayedThumbnail().has_value(); });
    }));
    QCoreApplication::processEvents();
    saveScreenshot(section, QStringLiteral("popup-clipboard-strip"));
}
