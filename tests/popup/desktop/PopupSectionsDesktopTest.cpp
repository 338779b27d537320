/*
 * Shows three parts of the popup on their own, checks what can be read from them and saves a
 * picture of each. Each test builds a HintPopupTestBed and a model over it, brings the model into
 * the state to be shown, gives the widget a fixed size, shows it and waits for it to settle before
 * the grab. The pictures are saved and not compared with anything, so the assertions alone decide
 * the result.
 */
#include "HintPopupTestBed.h"
#include "SessionCaptures.h"
#include "ShortcutKeysAsShipped.h"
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
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The pictures land beside the test binary, and a later run replaces those of the same name.
void saveScreenshot(QWidget& widget, const QString& name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

TEST(PopupSectionsDesktop, TheFooterShowsItsPickersAndTheRunningStatus)
{
    // Locals go in reverse order, so the bed comes before the model that points to its host, and
    // the model before the view built on it.
    HintPopupTestBed bed;
    HintPopupViewModel model(&bed.host, bed.services());
    FooterSectionView footer(model, bed.spells.bed.log.logger(), shortcutKeysAsShipped());
    footer.resize(420, footer.sizeHint().height());
    footer.show();
    model.setHintInput(QStringLiteral("Summarise"));
    model.beginTurn();
    // The dots are animated, so the test waits for the frame with three and reads the status text
    // before the event loop can run on.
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
    // The lastSnapshot callback below refers to this local, so it has to be declared before the
    // bar and outlive it.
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
    // Half of 360 is 180: the button's left edge must lie past the middle, whatever the style's
    // exact spacing.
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
    const QStringList captures = writeSessionCaptures(QuorbellePaths::screenshots());
    model.updateCurrentSessionContextPaths(captures);
    // Toggles only the text capture, the last of the two.
    model.toggleContextSelection(captures.last());

    section.resize(460, section.sizeHint().height());
    section.show();
    // A tile has no thumbnail until its own is displayed, and a grab before that would show it
    // unfinished.
    ASSERT_TRUE(waitUntil([&] {
        const auto tiles = section.tiles();
        return std::all_of(tiles.cbegin(), tiles.cend(),
                           [](auto* tile) { return tile->displayedThumbnail().has_value(); });
    }));
    // Lets events still queued after the last thumbnail, such as repaints, run before the grab.
    QCoreApplication::processEvents();
    saveScreenshot(section, QStringLiteral("popup-clipboard-strip"));
}
