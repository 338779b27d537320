#include "ContextTarget.h"
#include "HintPopupControllerDesktopFixture.h"
#include "PageProbe.h"
#include "SessionCaptures.h"
#include "TestImages.h"
#include "WidgetClick.h"
#include "X11TestWindows.h"

#include "core/QuorbellePaths.h"
#include "paste/SpellbookView.h"
#include "paste/SpellbookViewModel.h"
#include "popup/ClipboardContextSectionView.h"
#include "popup/ContextThumbnailView.h"
#include "popup/FooterSectionView.h"
#include "popup/HintPopupViewModel.h"
#include "popup/HintTitleBarAccessoryView.h"
#include "popup/HistorySectionView.h"
#include "popup/PopupPlacement.h"
#include "popup/RightEdgeDocking.h"
#include "ui/HTMLStringView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The popup's own window driven by its controller: its height with the lower panel, the title
// bar's buttons under the pointer, and screenshots of both in every mode.
class HintPopupPanelDesktopTest : public HintPopupControllerDesktopFixture {
protected:
    HintPopupPanelDesktopTest() { withPopupWindow = true; }
    HintPopupViewModel& model() { return controller->viewModel(); }
    HintPopupWindow* popup() const { return static_cast<HintPopupWindow*>(popupWindow()); }
    HintTitleBarAccessoryView* titleBar() const { return popup()->titleBar(); }
    QRect visible() const { return WindowSystem::shared().mainScreenVisibleFrame().value(); }

    // The session holds a picture and a text capture, the spell list two spells, and both parts
    // of the lower panel are on.
    void fillTheLowerPanel()
    {
        bed.sessionPaths = writeSessionCaptures(QuorbellePaths::screenshots());
        bed.popup.spells.answer({{QStringLiteral("Polish"), true, QStringLiteral("2026-01-02T00:00:00Z")},
                                 {QStringLiteral("Summarise"), false, QStringLiteral("2026-01-01T00:00:00Z")}});
        model().setShowMagicClipboard(true);
        model().setShowSpells(true);
    }
    bool lowerPanelFilled()
    {
        return waitUntil([&] {
            const QList<ContextThumbnailView*> tiles = popup()->clipboardSection()->tiles();
            return tiles.size() == 2 && model().spellbookViewModel()->spells().size() == 2 &&
                   std::all_of(tiles.cbegin(), tiles.cend(),
                               [](ContextThumbnailView* tile) { return tile->displayedThumbnail().has_value(); });
        });
    }
    // An answered turn in `mode`; Write shows it as a preview to paste.
    void answer(const QString& mode)
    {
        model().switchToMode(mode);
        if (mode == HintPopupViewModel::writeMode) {
            model().setIsPreviewEnabled(true);
        }
        model().setHintInput(QStringLiteral("Summarise the captures"));
        model().beginTurn();
        model().appendToLastTurn(QStringLiteral("In %1 mode: revenue is up and churn is down.").arg(mode),
                                 TurnContentKind::response);
        if (mode != HintPopupViewModel::askMode) {
            model().appendToLastTurn(QStringLiteral("Revenue up 12%, churn 3%."), TurnContentKind::pastePreview);
        }
        model().finishPreviewUpdate();
    }
    bool transcriptShows(const QString& text)
    {
        if (!waitUntil([&] { return popup()->historySection()->htmlView() != nullptr; })) {
            return false;
        }
        PageProbe page(popup()->historySection()->htmlView());
        return page.waitFor(
            QStringLiteral("document.getElementById('content').textContent.indexOf('%1') >= 0").arg(text));
    }
    // The height below which the window's layout would squeeze a part.
    static int leastHeight(const QWidget* part)
    {
        return part->minimumHeight() > 0 ? part->minimumHeight() : part->minimumSizeHint().height();
    }
    // The popup is on the visible frame and every part shown has at least its least height, inside
    // the window: nothing is cut off at the bottom, and a transcript keeps its room.
    bool isWhole()
    {
        return waitUntil([&] {
            QWidget* window = popupWindow();
            if (!visible().contains(window->geometry())) {
                return false;
            }
            for (QWidget* part :
                 {static_cast<QWidget*>(popup()->historySection()), popup()->lowerPanel(),
                  static_cast<QWidget*>(popup()->clipboardSection()), static_cast<QWidget*>(popup()->spellbookView()),
                  static_cast<QWidget*>(popup()->footer())}) {
                if (!part->isVisibleTo(window)) {
                    continue;
                }
                const int bottom = part->mapTo(window, QPoint(0, part->height())).y();
                if (part->height() < leastHeight(part) || bottom > window->height()) {
                    return false;
                }
            }
            return true;
        });
    }
    std::string layoutText() const
    {
        const QRect frame = popupWindow()->geometry();
        QString text =
            QStringLiteral("popup %1,%2 %3x%4; ").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
        for (QWidget* part : {static_cast<QWidget*>(popup()->historySection()), popup()->lowerPanel(),
                              static_cast<QWidget*>(popup()->spellbookView())}) {
            text += QStringLiteral("%1 at %2 h %3 (least %4); ")
                        .arg(QString::fromLatin1(part->metaObject()->className()))
                        .arg(part->mapTo(popupWindow(), QPoint()).y())
                        .arg(part->height())
                        .arg(leastHeight(part));
        }
        return text.toStdString();
    }
    // Whether anything is drawn on the area's background (its top-left pixel).
    bool hasInk(const QRect& area)
    {
        const QImage image =
            popupWindow()->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != image.pixel(0, 0)) {
                    return true;
                }
            }
        }
        return false;
    }
    // The page draws a little after it has taken its new size: the shot waits for both.
    void screenshot(const QString& name) { screenshot(name, popupWindow()->frameGeometry()); }
    void screenshot(const QString& name, const QRect& area)
    {
        HTMLStringView* transcript = popup()->historySection()->htmlView();
        if (transcript && transcript->isVisible()) {
            EXPECT_TRUE(
                PageProbe(transcript).waitFor(QStringLiteral("window.innerHeight === %1").arg(transcript->height())));
            EXPECT_TRUE(
                waitUntil([&] { return hasInk(QRect(transcript->mapToGlobal(QPoint()), transcript->size())); }));
            QTest::qWait(200);
        }
        QCoreApplication::processEvents();
        const QImage image =
            popupWindow()->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + QStringLiteral("/popup-panel-") + name + QStringLiteral(".png")));
    }
    bool click(QWidget* control) { return clickWhenUnderPointer(pointer, control); }
    WindowFrame frameOf(quint64 window) { return WindowSystem::shared().windowFrame(window).value_or(WindowFrame{}); }
};

} // namespace

TEST_F(HintPopupPanelDesktopTest, TheLowerPanelIsShownWholeInEveryModeDockedOrNot)
{
    // The user once made the popup 260 high; it opens low on the screen.
    bed.popup.spells.bed.defaults.setNumbers(HintPopupController::windowSizeKey, {420, 260});
    fillTheLowerPanel();
    pointer.moveTo(QPoint(300, visible().bottom() - 60));
    ASSERT_TRUE(waitUntil([&] { return QCursor::pos() == QPoint(300, visible().bottom() - 60); }));
    open();
    ASSERT_TRUE(lowerPanelFilled());
    EXPECT_TRUE(isWhole()) << "past the fixed height, moved up from the bottom: " << layoutText();
    EXPECT_GT(popupWindow()->height(), 260);
    screenshot(QStringLiteral("write-empty"));

    for (const QString& mode : FooterSectionView::modes()) {
        SCOPED_TRACE(mode.toStdString());
        answer(mode);
        ASSERT_TRUE(transcriptShows(QStringLiteral("In %1 mode").arg(mode)));
        EXPECT_TRUE(isWhole()) << "past the chosen 260: " << layoutText();
        const int lowerPanel = popup()->lowerPanel()->height();
        screenshot(mode.toLower());

        controller->toggleSnapRightEdge(HintPopupController::dockedDefaultWidth, false);
        ASSERT_TRUE(
            waitUntil([&] { return popupWindow()->geometry() == RightEdgeDocking::dockFrame(visible(), 420, 200); }));
        model().setShowSpells(true); // docked, the spells are off until the user turns them on
        EXPECT_TRUE(isWhole()) << "docked: " << layoutText();
        EXPECT_TRUE(waitUntil([&] { return popup()->lowerPanel()->height() == lowerPanel; }))
            << "docked, the lower panel keeps its height: " << layoutText();
        screenshot(mode.toLower() + QStringLiteral("-docked"));
        controller->toggleSnapRightEdge(HintPopupController::dockedDefaultWidth, false);
        ASSERT_TRUE(waitUntil([&] { return !model().isSnappedRight() && popupWindow()->geometry().width() == 420; }));
        model().resetState();
    }
}

TEST_F(HintPopupPanelDesktopTest, TheTitleBarsButtonsDockRestoreAndStartAfreshUnderThePointer)
{
    ContextTarget wide({QStringLiteral("--colour"), QStringLiteral("green"), QStringLiteral("--rect"),
                        QStringLiteral("100,120,1500,600")});
    ASSERT_TRUE(wide.start());
    const quint64 servedWindow =
        WindowSystem::shared().focusedWindowOf(X11TestWindows::application(wide.processIdentifier())).value_or(0);
    ASSERT_TRUE(X11TestWindows::focusIsOn(servedWindow));
    const WindowFrame servedFrame = frameOf(servedWindow);
    fillTheLowerPanel();
    pointer.moveTo(QPoint(300, 300));
    open();
    ASSERT_TRUE(lowerPanelFilled());
    ASSERT_TRUE(isWhole());
    const RightEdgeDocking::PanelGeometry undocked{popupWindow()->geometry(), popupWindow()->minimumSize(),
                                                   popupWindow()->maximumSize()};
    const QRect docked = RightEdgeDocking::dockFrame(visible(), undocked.frame.width(), 200);

    ASSERT_TRUE(click(titleBar()->dockButton()));
    EXPECT_TRUE(waitUntil([&] { return !controller->isPanelMoving() && popupWindow()->geometry() == docked; }))
        << layoutText();
    EXPECT_TRUE(waitUntil([&] {
        return frameOf(servedWindow).rect.right() == RightEdgeDocking::strip(visible(), docked.width()).left() - 1;
    }));
    // The button came along with the panel.
    ASSERT_TRUE(click(titleBar()->dockButton()));
    EXPECT_TRUE(waitUntil([&] {
        return !controller->isPanelMoving() &&
               RightEdgeDocking::PanelGeometry{popupWindow()->geometry(), popupWindow()->minimumSize(),
                                               popupWindow()->maximumSize()} == undocked;
    })) << layoutText();
    EXPECT_TRUE(waitUntil([&] { return frameOf(servedWindow) == servedFrame; }));
    EXPECT_FALSE(model().isSnappedRight());

    // A conversation kept at closing comes back from the restore button of the next opening.
    answer(HintPopupViewModel::askMode);
    ASSERT_TRUE(transcriptShows(QStringLiteral("In Ask mode")));
    controller->closeAction();
    ASSERT_TRUE(waitUntil([&] { return !popupWindow()->isVisible(); }));
    open();
    ASSERT_TRUE(model().turns().isEmpty());
    ASSERT_TRUE(titleBar()->restoreButton()->isVisible());
    ASSERT_TRUE(click(titleBar()->restoreButton()));
    EXPECT_TRUE(waitUntil([&] { return model().turns().size() == 1 && model().isShowingLastPaste(); }));
    EXPECT_TRUE(transcriptShows(QStringLiteral("In Ask mode")));
    EXPECT_FALSE(titleBar()->restoreButton()->isEnabled());
    EXPECT_EQ(titleBar()->restoreButton()->toolTip(), QStringLiteral("showing previous"));
    EXPECT_TRUE(isWhole()) << layoutText();
    screenshot(QStringLiteral("restored"));

    // A new thread empties the conversation; the clipboard's captures stay for it.
    ASSERT_TRUE(click(titleBar()->newThreadButton()));
    EXPECT_TRUE(waitUntil([&] { return model().turns().isEmpty() && !model().isShowingLastPaste(); }));
    EXPECT_TRUE(titleBar()->restoreButton()->isEnabled());
    EXPECT_EQ(titleBar()->restoreButton()->toolTip(), QStringLiteral("show previous"));
    EXPECT_EQ(popup()->clipboardSection()->tiles().size(), 2);
    EXPECT_TRUE(isWhole()) << layoutText();

    // The options menu turns the spell list off, and the popup fits the smaller content.
    model().switchToMode(HintPopupViewModel::writeMode);
    const int withSpells = popupWindow()->height();
    // Open, the menu runs its own event loop: what the user does in it is driven from a timer.
    QMenu* options = titleBar()->optionsMenu();
    QStringList titles;
    bool picked = false;
    QTimer user;
    user.setInterval(50);
    QElapsedTimer driving;
    driving.start();
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (driving.elapsed() > 8000) {
            // Never left open: the test fails instead of waiting in the menu for ever.
            user.stop();
            options->close();
            return;
        }
        if (!options->isVisible()) {
            return;
        }
        QAction* spells = options->actions().at(1);
        const QPoint at = options->mapToGlobal(options->actionGeometry(spells).center());
        if (titles.isEmpty()) {
            for (const QAction* item : options->actions()) {
                titles << item->text() + (item->isChecked() ? QStringLiteral(" ✓") : QString());
            }
            screenshot(QStringLiteral("options"), popupWindow()->frameGeometry().united(options->geometry()));
            pointer.moveTo(at);
        } else if (options->activeAction() == spells) {
            user.stop();
            picked = true;
            pointer.click(at);
        }
    });
    user.start();
    ASSERT_TRUE(click(titleBar()->moreButton()));
    ASSERT_TRUE(waitUntil([&] { return picked && !options->isVisible(); }));
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Show Magic Clipboard ✓"), QStringLiteral("Show Spells ✓"),
                           QStringLiteral("Manage Extensions"), QStringLiteral("Show Preview Before Paste ✓")}));
    EXPECT_TRUE(waitUntil([&] { return !model().showSpells() && !popup()->spellbookView()->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return popupWindow()->height() < withSpells; })) << layoutText();
    EXPECT_TRUE(isWhole()) << layoutText();
}

// A fit asked for in the same turn of the event loop as the first answer runs before the
// transcript is shown; the transcript showing up still gets the popup to make room for it.
TEST_F(HintPopupPanelDesktopTest, TheFirstAnswerGetsItsRoomAlsoAfterAFitAskedForJustBefore)
{
    open();
    model().setShowSpells(!model().showSpells());
    answer(HintPopupViewModel::askMode);

    ASSERT_TRUE(transcriptShows(QStringLiteral("In %1 mode").arg(HintPopupViewModel::askMode)));
    EXPECT_TRUE(isWhole()) << layoutText();
    screenshot(QStringLiteral("first-answer"));
}

// The height is fitted to the content right after showing, while the window manager may still be
// mapping the window and the toolkit may still report a place of the mapping's: the popup opens
// beside the pointer every time, however quickly it is opened again.
TEST_F(HintPopupPanelDesktopTest, QuickOpeningsEachOpenBesideThePointer)
{
    const QList<QPoint> pointers = {{300, 200},  {900, 500}, {1400, 300}, {500, 700},
                                    {1200, 800}, {200, 400}, {800, 150},  {1500, 600}};
    for (int round = 0; round < 2; ++round) {
        for (const QPoint& at : pointers) {
            SCOPED_TRACE(QStringLiteral("pointer at %1,%2").arg(at.x()).arg(at.y()).toStdString());
            pointer.moveTo(at);
            ASSERT_TRUE(waitUntil([&] { return QCursor::pos() == at; }));
            QSignalSpy shown(controller.get(), &HintPopupController::popupShown);
            controller->presentPopup(true);
            ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty() && popupWindow()->isActiveWindow(); }));
            const QPoint expected =
                PopupPlacement::nearPointer(visible(), at, QSize(PopupPlacement::defaultWidth, popup()->height()));
            QTest::qWait(150);
            EXPECT_EQ(popupWindow()->geometry().topLeft(), expected);
            controller->closeWindowAsync();
            ASSERT_TRUE(waitUntil([&] { return !popupWindow()->isVisible(); }));
        }
    }
}

// Frameless, the popup is resized by its border and moved by its background, both by the window
// manager; the size the user leaves it at is the one it opens with next time.
TEST_F(HintPopupPanelDesktopTest, TheUserResizesThePopupByItsCornerAndMovesItByItsBackground)
{
    pointer.moveTo(QPoint(300, 200));
    open();
    answer(HintPopupViewModel::askMode);
    ASSERT_TRUE(transcriptShows(QStringLiteral("In %1 mode").arg(HintPopupViewModel::askMode)));
    // Up, with its transcript, and no longer moving.
    const auto settledFrame = [&] {
        QRect frame;
        EXPECT_TRUE(waitUntil([&] {
            const bool settled = popupWindow()->geometry() == frame && popupWindow()->isActiveWindow();
            frame = popupWindow()->geometry();
            return settled;
        }));
        return frame;
    };
    const QRect before = settledFrame();

    const QPoint corner = popupWindow()->mapToGlobal(QPoint(popupWindow()->width() - 2, popupWindow()->height() - 2));
    pointer.moveTo(corner);
    EXPECT_TRUE(waitUntil([&] {
        const QWidget* under = QApplication::widgetAt(corner);
        return under && under->cursor().shape() == Qt::SizeFDiagCursor;
    })) << "the corner shows the diagonal resize cursor";
    pointer.drag(corner, corner + QPoint(120, 90));
    const QSize grown = before.size() + QSize(120, 90);
    EXPECT_TRUE(waitUntil([&] { return popupWindow()->size() == grown; })) << layoutText();
    EXPECT_EQ(popupWindow()->pos(), before.topLeft()) << "the top-left corner stays";
    EXPECT_TRUE(waitUntil([&] {
        return bed.popup.spells.bed.defaults.numbersValue(HintPopupController::windowSizeKey) ==
               QList<double>{double(grown.width()), double(grown.height())};
    }));
    screenshot(QStringLiteral("resized"));

    controller->closeWindowAsync();
    ASSERT_TRUE(waitUntil([&] { return !popupWindow()->isVisible(); }));
    bed.popup.selection = QStringLiteral("a picked line");
    open();
    EXPECT_TRUE(waitUntil([&] { return popupWindow()->size() == grown; })) << "the next opening: " << layoutText();
    const QRect placed = settledFrame();

    // Below the footer, where no control is: background.
    const QPoint background =
        popupWindow()->mapToGlobal(QPoint(popupWindow()->width() / 2, popupWindow()->height() - 6));
    ASSERT_EQ(QApplication::widgetAt(background), popupWindow()) << layoutText();
    pointer.drag(background, background + QPoint(-150, -100));
    EXPECT_TRUE(waitUntil([&] { return popupWindow()->geometry() == placed.translated(-150, -100); })) << layoutText();
}
