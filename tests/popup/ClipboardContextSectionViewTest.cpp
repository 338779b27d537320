/*
 * Runs the clipboard section against a real view model in a test bed, with its outside services
 * replaced by lambdas that record calls in the fixture. File paths go into the model, and the
 * section's tiles, label and buttons are read back. Clicks travel the other way, into the model's
 * selection or to the recorded services. The section is driven through its own widgets, so what a
 * user would press is what gets tested.
 */
#include "HintPopupTestBed.h"
#include "LogLines.h"
#include "TypingTarget.h"

#include "core/QuorbellePaths.h"
#include "popup/ClipboardContextSectionView.h"
#include "popup/HintPopupViewModel.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Writes a small file into the captures folder, creating the folder first, and returns its full
// path. A second call with the same name overwrites the file.
QString capture(const QString& name)
{
    QDir().mkpath(QuorbellePaths::screenshots());
    const QString path = QuorbellePaths::screenshots() + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("words");
    return path;
}

// Keeps the order of the tiles, so comparing the result with a list also checks how they are
// arranged.
QStringList pathsOf(const QList<ContextThumbnailView*>& tiles)
{
    QStringList paths;
    for (const ContextThumbnailView* tile : tiles) {
        paths << tile->path();
    }
    return paths;
}

} // namespace

// The members are built in the order they are declared, and that order matters: the model takes
// the bed's host and services, and the section takes the model and a logger from the bed. The
// section stands last so that it is also destroyed first, while all it refers to still exists.
class ClipboardContextSectionViewTest : public ::testing::Test {
protected:
    ClipboardContextSectionView::Services services()
    {
        return ClipboardContextSectionView::Services{
            .logger = bed.spells.bed.log.logger(),
            .createNewDefaultSession = [this]() -> QCoro::Task<> {
                // Counted before the failure check, so a failed request still counts. The flag is
                // read at each call, which lets a test switch to failure after the section is
                // built.
                ++newSessions;
                if (newSessionFails) {
                    throw std::runtime_error("the disk is full");
                }
                // Makes the lambda a coroutine. The exception above is therefore held in the task
                // and comes out where the task is awaited, not at the call itself.
                co_return;
            },
            .showLargePreview = [this](const QString& path) { previews << path; },
            .textThumbnailCreator = [](const QString&) -> std::optional<QImage> {
                return QImage(20, 10, QImage::Format_RGB32);
            },
        };
    }

    HintPopupTestBed bed;
    HintPopupViewModel model{&bed.host, bed.services()};
    int newSessions = 0;
    bool newSessionFails = false;
    QStringList previews;
    ClipboardContextSectionView section{model, services()};
};

TEST_F(ClipboardContextSectionViewTest, AnEmptyClipboardSaysSoAndOffersNoButtons)
{
    EXPECT_FALSE(section.emptyLabel()->isHidden());
    EXPECT_EQ(section.emptyLabel()->text(), QStringLiteral("Your clipboard is empty."));
    EXPECT_TRUE(section.buttonRow()->isHidden());
    EXPECT_TRUE(section.tiles().isEmpty());
}

TEST_F(ClipboardContextSectionViewTest, TilesShowTheNewestCaptureFirstAndKeepTheirThumbnails)
{
    const QString a = capture(QStringLiteral("a.txt"));
    const QString b = capture(QStringLiteral("b.txt"));
    const QString c = capture(QStringLiteral("c.txt"));
    model.updateCurrentSessionContextPaths({a, b, c});
    // The model's paths run from oldest to newest and the tiles run the other way: a, b, c is
    // shown as c, b, a.
    EXPECT_EQ(pathsOf(section.tiles()), QStringList({c, b, a}));
    EXPECT_TRUE(section.emptyLabel()->isHidden());
    EXPECT_FALSE(section.buttonRow()->isHidden());

    // A new capture adds a tile; the tiles already there stay the same widgets.
    ContextThumbnailView* first = section.tiles().last();
    const QString d = capture(QStringLiteral("d.txt"));
    model.updateCurrentSessionContextPaths({a, b, c, d});
    EXPECT_EQ(pathsOf(section.tiles()), QStringList({d, c, b, a}));
    // Compares widget pointers: the oldest capture is still last and must be the very same tile,
    // so its loaded thumbnail is not thrown away.
    EXPECT_EQ(section.tiles().last(), first);

    model.updateCurrentSessionContextPaths({});
    EXPECT_TRUE(section.tiles().isEmpty());
    EXPECT_FALSE(section.emptyLabel()->isHidden());
}

TEST_F(ClipboardContextSectionViewTest, TheButtonsPickAndClear)
{
    const QString a = capture(QStringLiteral("a.txt"));
    const QString b = capture(QStringLiteral("b.txt"));
    model.updateCurrentSessionContextPaths({a, b});
    // New files arrive already picked, so the picks are cleared to begin from a known state.
    model.deselectAllContexts();
    // The first tile belongs to b, the newer of the two captures.
    ContextThumbnailView* tileB = section.tiles().first();
    EXPECT_EQ(tileB->thumbnailOpacity(), 0.4);

    tileB->selectionButton()->click();
    EXPECT_EQ(model.selectedContextPaths(), QSet<QString>{b});
    EXPECT_EQ(tileB->thumbnailOpacity(), 1.0);
    // The same button undoes the pick, and its tool tip goes back to offering one.
    tileB->selectionButton()->click();
    EXPECT_TRUE(model.selectedContextPaths().isEmpty());
    EXPECT_EQ(tileB->selectionButton()->toolTip(), QStringLiteral("Select context"));

    section.selectAllButton()->click();
    EXPECT_EQ(model.selectedContextPaths(), (QSet<QString>{a, b}));
    section.deselectAllButton()->click();
    EXPECT_TRUE(model.selectedContextPaths().isEmpty());
    EXPECT_GE(
        lineOf(logMessages(bed.spells.bed.log.lines()), QStringLiteral("DEBUG Deselect All → no contexts selected")),
        0);

    tileB->previewButton()->click();
    EXPECT_EQ(previews, QStringList{b});

    // Clearing only asks for a new session: the strip changes when its files arrive.
    section.clearClipboardButton()->click();
    EXPECT_EQ(newSessions, 1);
    EXPECT_EQ(section.tiles().size(), 2);
    // The exception's text must end up in the log and the tiles must stay, so a failed request
    // costs the user nothing.
    newSessionFails = true;
    section.clearClipboardButton()->click();
    EXPECT_GE(lineOf(logMessages(bed.spells.bed.log.lines()),
                     QStringLiteral("ERROR Failed to create new timestamped session: the disk is full")),
              0);
    EXPECT_EQ(section.tiles().size(), 2);
}
