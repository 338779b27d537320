/*
 * Shows the popup's window on the screen over a view model fed by test beds, and checks what a
 * user sees and reaches: focus, Tab order, transcript, buttons, banners, captures and tooltips.
 * Tests change the model or send keys and pointer moves, then wait until the window or the
 * transcript's page has followed, because activation, loading and drawing end later. The fixture's
 * bed, model and window are made in that order, each from the ones before. Pictures are taken from
 * the screen, so the window must be shown and uncovered first.
 */
#include "HintPopupWindowTestBed.h"
#include "PageProbe.h"
#include "QtPrinters.h"
#include "SessionCaptures.h"
#include "ShownText.h"
#include "TestImages.h"
#include "TypingTarget.h"
#include "UnwrittenPipe.h"
#include "WidgetClick.h"
#include "X11TestPointer.h"

#include "core/QuorbellePaths.h"
#include "paste/SpellbookView.h"
#include "paste/SpellbookViewModel.h"
#include "popup/ClipboardContextSectionView.h"
#include "popup/ContextPill.h"
#include "popup/ContextThumbnailView.h"
#include "popup/CustomTextField.h"
#include "popup/FooterMenuButton.h"
#include "popup/FooterSectionView.h"
#include "popup/HintPopupViewModel.h"
#include "popup/HintPopupWindow.h"
#include "popup/HintTitleBarAccessoryView.h"
#include "popup/HistorySectionView.h"
#include "popup/PopupBanner.h"
#include "ui/FocusRing.h"
#include "ui/HTMLStringView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// Whether anything is drawn on the image's background (its top-left pixel).
bool hasInk(const QImage& image)
{
    // Stops at the first pixel that differs, so a blank area costs a full scan. A null image has
    // no rows and counts as blank, which keeps a waiting caller waiting.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != image.pixel(0, 0)) {
                return true;
            }
        }
    }
    return false;
}

// The popup's window in the states a user meets, each kept as a screenshot in the build's
// tests/screenshots folder.
class HintPopupWindowDesktopTest : public ::testing::Test {
protected:
    HintPopupWindowDesktopTest()
    {
        // Set before the first show, since changing the flags of a visible window hides it.
        // Staying on top keeps other windows out of the screen grabs.
        window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window.setGeometry(80, 60, 400, 540);
    }
    void showWindow()
    {
        window.show();
        window.raise();
        window.activateWindow();
        // Activation is granted by the window system some time after it is asked for, and key and
        // focus checks need it. A failed assertion leaves this helper only, and the calling test
        // goes on.
        ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    }
    QImage grab(const QRect& area)
    {
        // Window 0 stands for the whole screen: the image holds what is visible in that area, open
        // menus included, and not just the widget's own drawing.
        return window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    }
    // The page draws a little after its content is in place: the transcript must show some.
    void screenshot(const char* name)
    {
        QCoreApplication::processEvents();
        // Without a transcript there is no view and nothing to wait for, so the empty popup is
        // grabbed at once.
        if (HTMLStringView* view = window.historySection()->htmlView()) {
            const QRect area(view->mapToGlobal(QPoint()), view->size());
            EXPECT_TRUE(waitUntil([&] { return hasInk(grab(area)); }));
        }
        const QImage image = grab(window.frameGeometry());
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        // mkpath also succeeds when the folder is there already, and a later run writes over
        // pictures of the same name.
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + QStringLiteral("/popup-") + QLatin1String(name) + QStringLiteral(".png")));
    }
    // The view is null until the transcript has something to show, so callers wait for htmlView()
    // before they ask for a probe.
    PageProbe page() { return PageProbe(window.historySection()->htmlView()); }
    void answerTurn(const QString& query, const QString& answer,
                    const std::optional<QString>& suggestion = std::nullopt)
    {
        // The order matters: the appended texts go to the last turn, so beginTurn() has to come
        // before them. Without it they would have an earlier turn, or none, to go to.
        model.setHintInput(query);
        model.beginTurn();
        model.appendToLastTurn(QStringLiteral("Looking at the document first."), TurnContentKind::thinking);
        model.setLastTurnThinkingDuration(2.4);
        model.appendToLastTurn(answer, TurnContentKind::response);
        if (suggestion) {
            model.appendToLastTurn(*suggestion, TurnContentKind::pastePreview);
        }
        model.finishPreviewUpdate();
    }

    // A session of two captures, a picture and a text, both picked; the spell list holds two spells.
    void fillTheLowerPanel()
    {
        // The files are written before the model hears of their paths, as the tiles load their
        // pictures from them.
        capturePaths = writeSessionCaptures(QuorbellePaths::screenshots());
        model.updateCurrentSessionContextPaths(capturePaths);
        // The answer is laid ready before loadSpells() asks for it. The wait then ends when both
        // spells are in the model.
        bed.spells.answer({{QStringLiteral("Polish"), true, QStringLiteral("2026-01-02T00:00:00Z")},
                           {QStringLiteral("Summarise"), false, QStringLiteral("2026-01-01T00:00:00Z")}});
        model.spellbookViewModel()->loadSpells(true);
        ASSERT_TRUE(waitUntil([&] { return model.spellbookViewModel()->spells().size() == 2; }));
        model.setShowMagicClipboard(true);
        model.setShowSpells(true);
    }
    bool thumbnailsLoaded()
    {
        return waitUntil([&] {
            // The tiles are fetched on each try, so ones made meanwhile count. The test for an
            // empty list is needed because all_of is true of no tiles at all.
            const QList<ContextThumbnailView*> tiles = window.clipboardSection()->tiles();
            return !tiles.isEmpty() && std::all_of(tiles.cbegin(), tiles.cend(), [](ContextThumbnailView* tile) {
                return tile->displayedThumbnail().has_value();
            });
        });
    }
    // In screen coordinates, which is what the test pointer moves in.
    static QPoint centreOf(const QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

    // Members are destroyed in reverse order, so the window goes before the model and the beds it
    // was built from. Moving a declaration would change that.
    HintPopupTestBed bed;
    HintPopupViewModel model{&bed.host, bed.services()};
    HintPopupWindowTestBed windowBed{bed};
    QStringList capturePaths;
    HintPopupWindow window{model, [] {}, [] {}, windowBed.services()};
};

TEST_F(HintPopupWindowDesktopTest, AnEmptyWriteWindowTakesTheKeyboardInItsInput)
{
    showWindow();
    EXPECT_TRUE(waitUntil([&] { return window.inputField()->hasFocus(); }));
    EXPECT_EQ(window.inputField()->placeholderText(), QStringLiteral("Write anything with Quorbelle (⇅ for history)"));
    EXPECT_FALSE(window.sendButton()->isEnabled());
    // No turn was begun, so no transcript view exists, and the screenshot below has no page to
    // wait for.
    EXPECT_EQ(window.historySection()->htmlView(), nullptr);
    screenshot("write-empty");
}

TEST_F(HintPopupWindowDesktopTest, TabShowsWhereTheFocusIsAndTypingAlwaysReachesTheInput)
{
    showWindow();
    ASSERT_TRUE(waitUntil([&] { return window.inputField()->hasFocus(); }));
    const auto* ring = window.findChild<FocusRing*>();
    ASSERT_NE(ring, nullptr);
    auto surrounds = [&](const QWidget* control) {
        // Brings the control's rectangle into the window's coordinates to compare it with the
        // ring's. contains() is true of an equal rectangle as well, so the inequality asks for a
        // margin: a control at 10,10 of 80 by 20 passes with a ring at 8,8 of 84 by 24, not with
        // one of its own size.
        const QRect around(control->mapTo(&window, QPoint(0, 0)), control->size());
        return ring->isVisible() && ring->target() == control && ring->geometry().contains(around) &&
               ring->geometry() != around;
    };
    EXPECT_TRUE(waitUntil([&] { return surrounds(window.inputField()); }));

    QStringList reached;
    for (int press = 0; press < 3; ++press) {
        // Read on each press, because the key has to go to the control that the press before
        // reached.
        QWidget* before = QApplication::focusWidget();
        QTest::keyClick(before, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, before) << "Tab moves on";
        EXPECT_TRUE(waitUntil([&] { return surrounds(now); })) << now->metaObject()->className();
        reached << QString::fromLatin1(now->metaObject()->className());
    }
    EXPECT_TRUE(reached.contains(QStringLiteral("FooterMenuButton"))) << reached.join(u',').toStdString();
    screenshot("focus-ring");

    // A key typed on a picker is typing all the same; the keys after it follow the focus.
    for (const QChar key : QStringLiteral("Hi there")) {
        // Each key goes to whichever control has the focus by then. The H lands on the picker and
        // has to be handed on with the focus. Were it dropped, the input would read "i there".
        QTest::keyClicks(QApplication::focusWidget(), QString(key));
    }
    EXPECT_EQ(window.inputField()->text(), QStringLiteral("Hi there"));
    EXPECT_TRUE(window.inputField()->hasFocus());
    // A chord is not typing.
    EXPECT_FALSE(HintPopupWindow::isTyping(QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, "\x01")));
    // Having text is not enough to count as typing: Tab carries a tab character, and Ctrl+A above
    // carries a control character.
    EXPECT_FALSE(HintPopupWindow::isTyping(QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t")));
    // Shift alone does not make a chord, and the text may differ from the key's own letter.
    EXPECT_TRUE(HintPopupWindow::isTyping(QKeyEvent(QEvent::KeyPress, Qt::Key_E, Qt::ShiftModifier, "É")));
}

// A whole Tab cycle never stops on a strip that merely holds other controls: the pill row, empty
// until context is added, or the capture strip.
TEST_F(HintPopupWindowDesktopTest, ATabCycleStopsOnControlsOnlyAndTheStripScrollsOnlyWhenFull)
{
    fillTheLowerPanel();
    // Taller than the fixture's 540, to give the lower panel room below the input.
    window.setGeometry(80, 60, 420, 640);
    showWindow();
    ASSERT_TRUE(thumbnailsLoaded());
    ASSERT_TRUE(waitUntil([&] { return window.inputField()->hasFocus(); }));
    QStringList holders;
    // The bound ends the loop if Tab does not come back to the input. This test looks only at
    // where Tab stops; the next one asserts the return.
    for (int press = 0; press < 40; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == window.inputField()) {
            break;
        }
        // The cast gives null for controls that are not scroll areas, so ordinary stops pass by
        // both checks.
        const auto* strip = qobject_cast<QScrollArea*>(now);
        if (strip != nullptr && strip->parentWidget()->objectName() == QStringLiteral("inputBlock")) {
            holders << QStringLiteral("the pill row");
        }
        if (strip != nullptr && window.clipboardSection()->isAncestorOf(strip)) {
            holders << QStringLiteral("the capture strip");
        }
    }
    EXPECT_TRUE(holders.isEmpty()) << holders.join(u',').toStdString();

    // Two tiles fit the strip's width: no bar, though its room stays.
    auto* strip = window.clipboardSection()->findChild<QScrollArea*>();
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(window.clipboardSection()->tiles().size(), 2);
    EXPECT_FALSE(strip->horizontalScrollBar()->isVisible());
    screenshot("strip-two-tiles");
    // Too many for its width: the bar comes, its thumb at the start.
    QStringList many = capturePaths;
    for (int copy = 0; copy < 3; ++copy) {
        for (const QString& path : capturePaths) {
            // The suffix goes in before the last dot: "a.png" becomes "a-0.png", then "a-1.png"
            // and "a-2.png". Three copies of two captures, with the two themselves, make eight
            // tiles.
            const QString duplicate = QString(path).insert(path.lastIndexOf(u'.'), QStringLiteral("-%1").arg(copy));
            QFile::copy(path, duplicate);
            many << duplicate;
        }
    }
    model.updateCurrentSessionContextPaths(many);
    EXPECT_TRUE(waitUntil([&] { return strip->horizontalScrollBar()->isVisible(); }));
    // Tiles were added while the strip was on show, yet it must still stand at its beginning.
    EXPECT_EQ(strip->horizontalScrollBar()->value(), 0);
}

// Tab goes through the popup as it reads, top to bottom and each row left to right, however the
// pills, tiles and spells were made: one cycle wraps once, from the last spell to the title bar.
TEST_F(HintPopupWindowDesktopTest, ATabCycleFollowsTheLayout)
{
    fillTheLowerPanel();
    window.setGeometry(80, 60, 420, 640);
    showWindow();
    ASSERT_TRUE(thumbnailsLoaded());
    ASSERT_TRUE(waitUntil([&] { return window.inputField()->hasFocus(); }));
    // Remade after the others were made.
    model.setWebSearchEnabled(true);
    model.setWebSearchEnabled(false);
    QCoreApplication::processEvents();

    // Holds the stops after the input, up to and including the input itself. The step from the
    // input to the first stop is therefore not among the pairs compared below.
    QList<QWidget*> cycle;
    for (int press = 0; press < 40; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        cycle << now;
        if (now == window.inputField()) {
            break;
        }
    }
    // The loop runs at least once, so last() has an element. If Tab did not return within 40
    // presses, the last stop is some other control and the test ends here.
    ASSERT_EQ(cycle.last(), window.inputField()) << "Tab never comes back to the input";
    const auto place = [&](const QWidget* widget) { return QRect(widget->mapTo(&window, QPoint()), widget->size()); };
    int wraps = 0;
    QStringList jumps;
    for (qsizetype i = 1; i < cycle.size(); ++i) {
        const QRect from = place(cycle[i - 1]);
        const QRect to = place(cycle[i]);
        // Two controls share a row when the next one's centre lies within the height of the one
        // before. From a control at y 100 to 129, a centre at 112 is the same row and must lie
        // further right, while one at 150 is a lower row. Anything else counts as a jump.
        const bool sameRow = to.center().y() >= from.top() && to.center().y() <= from.bottom();
        const bool onward = sameRow ? to.left() > from.left() : to.center().y() > from.bottom();
        if (!onward) {
            ++wraps;
            jumps << QStringLiteral("%1 -> %2")
                         .arg(QString::fromLatin1(cycle[i - 1]->metaObject()->className()),
                              QString::fromLatin1(cycle[i]->metaObject()->className()));
        }
    }
    // The jump from the bottom back to the top is the one allowed. Zero would mean the cycle did
    // not go round the whole window.
    EXPECT_EQ(wraps, 1) << jumps.join(u',').toStdString();
    // A cycle that skips controls could still be in good order, so three from different parts are
    // asked for by name.
    EXPECT_TRUE(cycle.contains(window.addContextButton()));
    EXPECT_TRUE(cycle.contains(window.titleBar()->newThreadButton()));
    EXPECT_TRUE(cycle.contains(window.footer()->modePicker()));
}

// The context row's "+" opens its menu from the keyboard too, and says so when it has nothing to add.
TEST_F(HintPopupWindowDesktopTest, AddContextOpensItsMenuBySpaceAndReturnAndSaysWhenItIsEmpty)
{
    showWindow();
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Space ? "space" : "Return");
        window.addContextButton()->setFocus(Qt::TabFocusReason);
        QStringList items;
        // Set up before the key is sent, because keyClick does not return while the menu is open.
        // The timer fires inside the menu's loop, reads the rows and closes it; code after the
        // click would come too late.
        QTimer::singleShot(0, [&] {
            // The menu runs its own loop while it is open.
            waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; });
            // The wait above can also end without a menu, so the cast is made and tested once
            // more. The list then stays empty and the check below reports it.
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions()) {
                    // The state is written into the text, so one comparison covers the wording,
                    // the number of rows and whether they can be chosen.
                    items << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
                }
                screenshot(key == Qt::Key_Space ? "add-context-empty" : "add-context-empty-return");
                // Ends the menu's loop and so lets the keyClick below return.
                menu->close();
            }
        });
        QTest::keyClick(window.addContextButton(), key);
        EXPECT_TRUE(waitUntil([&] { return !items.isEmpty(); })) << "no menu";
        EXPECT_EQ(items, QStringList{HintPopupWindow::noSpellsItem + QStringLiteral(" (disabled)")});
        QTest::qWait(100);
    }
}

TEST_F(HintPopupWindowDesktopTest, AStreamingAnswerShowsInTheTranscriptWithTheStopButton)
{
    model.switchToMode(HintPopupViewModel::askMode);
    showWindow();
    model.setHintInput(QStringLiteral("What does this paragraph say?"));
    model.beginTurn();
    model.appendToLastTurn(QStringLiteral("Reading the paragraph…"), TurnContentKind::thinking);
    model.appendToLastTurn(QStringLiteral("It says the meeting moves to Thursday, see https://example.com/agenda"),
                           TurnContentKind::response);
    // The view is made some time after the turn begins. page() takes the pointer as it is at the
    // call, so it must not be asked earlier.
    ASSERT_TRUE(waitUntil([&] { return window.historySection()->htmlView() != nullptr; }));
    ASSERT_TRUE(
        page().waitFor(QStringLiteral("document.getElementById('content').textContent.indexOf('Thursday') >= 0")));
    // The turn was begun and not finished, so the popup is still generating: the stop button is
    // there in place of the send button.
    EXPECT_TRUE(window.stopButton()->isVisible());
    EXPECT_FALSE(window.sendButton()->isVisible());
    EXPECT_EQ(window.stopButton()->toolTip(), QStringLiteral("Stop Generation"));
    screenshot("streaming");
}

// The transcript takes the turns from the view model each time it shows them, and holds none in
// between: an answer it held would be shared, and the line after each update would copy all of
// it (10 MB answers held the popup for most of their stream).
TEST_F(HintPopupWindowDesktopTest, AStreamingAnswerGrowsWhereItIsFromOneUpdateOfTheTranscriptToTheNext)
{
    model.switchToMode(HintPopupViewModel::askMode);
    showWindow();
    model.setHintInput(QStringLiteral("Write it all out"));
    model.beginTurn();
    QSignalSpy updates(&model, &HintPopupViewModel::turnsChanged);
    // 1024 characters a line, so the 300 appended below make an answer of 307,200.
    const QString line(1024, u'x');
    // Longer than the transcript shows, so that only the turn holds all of it.
    for (int lines = 0; lines < 300; ++lines) {
        model.appendToLastTurn(line, TurnContentKind::response);
    }
    ASSERT_TRUE(waitUntil([&] { return window.historySection()->htmlView() != nullptr; }));

    int copies = 0;
    qsizetype updated = updates.count();
    for (int lines = 0; lines < 8; ++lines) {
        // Waits for an update newer than the last one counted. Each append is thus made just after
        // the transcript has read the turns, when a string it had kept would still be shared.
        ASSERT_TRUE(waitUntil([&] { return updates.count() > updated; }));
        updated = updates.count();
        // The transcript shows the update.
        QCoreApplication::processEvents();
        // A reference on purpose: a QString copy here would share the data and itself force the
        // copying that the test looks for.
        const QString& answer = *model.turns().last().response;
        const QChar* before = answer.constData();
        // A string that has to grow may move its data for good reason. Only an append that fitted
        // the spare room and still changed the address counts: the data was then shared and had to
        // be copied first.
        const bool hadRoom = answer.capacity() - answer.size() >= line.size();
        model.appendToLastTurn(line, TurnContentKind::response);
        copies += hadRoom && model.turns().last().response->constData() != before ? 1 : 0;
    }
    EXPECT_EQ(copies, 0);
}

// A plain answer reads as prose in the page's font with its line breaks; an emoji sequence is one
// picture; the model picker marks the model in use.
TEST_F(HintPopupWindowDesktopTest, APlainAnswerReadsAsProseAndTheModelPickerMarksTheModelInUse)
{
    model.switchToMode(HintPopupViewModel::askMode);
    showWindow();
    // The second model and not the first, and the menu's action at the same index is looked at
    // below, so the menu has to list the models in this order.
    model.setSelectedMagicPasteModel(model.availableMagicPasteModels().at(1));
    // U+200D joins its neighbours into one picture. The two sequences after "The team" touch
    // without a joiner between them, so they have to come out as two pictures. The single and
    // double line breaks are there to be kept.
    answerTurn(QStringLiteral("Who writes the spells?"),
               QString::fromUtf8("The mage \U0001F9D9\u200D\u2642\uFE0F writes them.\nThe team "
                                 "\U0001F468\u200D\U0001F4BB\U0001F469\u200D\U0001F52C checks them.\n\nDone."));
    ASSERT_TRUE(waitUntil([&] { return window.historySection()->htmlView() != nullptr; }));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('content').textContent.indexOf('Done.') >= 0")));
    screenshot("plain-answer");

    QMenu* models = window.footer()->modelPicker()->menu();
    // popup() returns at once, so the test can go on with the menu open. Raised by its own height,
    // a menu 120 high starts 120 above the picker and ends at its top edge.
    models->popup(window.footer()->modelPicker()->mapToGlobal(QPoint(0, -models->sizeHint().height())));
    ASSERT_TRUE(waitUntil([&] { return models->isVisible(); }));
    EXPECT_TRUE(models->actions().at(1)->isChecked());
    QCoreApplication::processEvents();
    // Gives the menu time to be drawn, as being visible does not yet mean that its pixels are on
    // the screen.
    QTest::qWait(200);
    // The menu may reach beyond the popup, so the area joins both frames; screenshot() would cut
    // it at the window's edge.
    const QImage menu = grab(models->geometry().united(window.frameGeometry()));
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    EXPECT_TRUE(menu.save(folder + QStringLiteral("/popup-model-picker.png")));
    models->hide();
}

TEST_F(HintPopupWindowDesktopTest, TheSendAndStopButtonsGrowUnderThePointer)
{
    model.switchToMode(HintPopupViewModel::askMode);
    showWindow();
    model.setHintInput(QStringLiteral("What changed since Monday?"));
    // The pointer follows the button while the popup still settles its layout under load.
    X11TestPointer pointer;
    EXPECT_TRUE(waitUntil([&] {
        pointer.moveTo(centreOf(window.sendButton()));
        return window.sendButton()->scale() == RoundActionButton::hoveredScale;
    }));
    screenshot("send-hovered");

    model.beginTurn();
    model.appendToLastTurn(QStringLiteral("Looking at the calendar…"), TurnContentKind::response);
    ASSERT_TRUE(waitUntil([&] { return window.historySection()->htmlView() != nullptr; }));
    ASSERT_TRUE(
        page().waitFor(QStringLiteral("document.getElementById('content').textContent.indexOf('calendar') >= 0")));
    ASSERT_TRUE(window.stopButton()->isVisible());
    // Moves the pointer off first, so that the stop button is entered anew and does not merely
    // happen to stand where the pointer was left.
    pointer.moveTo(centreOf(window.inputField()));
    EXPECT_TRUE(waitUntil([&] {
        pointer.moveTo(centreOf(window.stopButton()));
        return window.stopButton()->scale() == RoundActionButton::hoveredScale;
    }));
    // A colour keeps its alpha in integer steps, so 0.85 may not come back exactly and is compared
    // with a tolerance.
    EXPECT_NEAR(window.stopButton()->fill().alphaF(), 0.85, 0.01);
    screenshot("stop-hovered");
}

TEST_F(HintPopupWindowDesktopTest, AnErrorBannerStandsAboveTheInput)
{
    model.switchToMode(HintPopupViewModel::agentMode);
    model.updateInitialSelection(QStringLiteral("Quarterly numbers\nRevenue\t120"));
    model.setErrorMessage(QStringLiteral("Error: The agent could not be reached. Please try again."));
    model.setWarningMessage(QStringLiteral("The window changed since the last answer."));
    showWindow();
    // No turn was begun: the selection by itself is enough to bring up the transcript, and the
    // page is then searched for a word of it.
    ASSERT_TRUE(waitUntil([&] { return window.historySection()->htmlView() != nullptr; }));
    ASSERT_TRUE(
        page().waitFor(QStringLiteral("document.getElementById('content').textContent.indexOf('Revenue') >= 0")));
    screenshot("error-banner");
}

// Laid out whole, 5 MB of error kept the popup busy for over half a minute.
TEST_F(HintPopupWindowDesktopTest, AHugeAgentErrorShowsAsAShortBannerInThePopupsWidth)
{
    model.switchToMode(HintPopupViewModel::agentMode);
    showWindow();
    const int width = window.width();
    // Has HTML and Markdown marks in it, the first within the part that is shown, so the
    // comparison below also demands that they stay as written.
    QString trace = QStringLiteral("Agent error: <b>Traceback</b> (most recent call last): ");
    // Stops at the first length of 5,242,880 characters or more, so the text ends after a whole
    // line of the trace.
    while (trace.size() < 5 * 1024 * 1024) {
        trace += QStringLiteral("File \"agent/tools.py\", line 42, in run_tool **retry** ");
    }
    model.setErrorMessage(trace);
    QCoreApplication::processEvents();

    EXPECT_TRUE(window.errorBanner()->isVisible());
    // The first 300 characters and an ellipsis, 301 in all, whatever the length of the message.
    EXPECT_EQ(window.errorBanner()->text(), trace.left(300) + QStringLiteral("…"));
    EXPECT_EQ(window.width(), width);
    // With the window 540 high, the banner has to stay under 180.
    EXPECT_LT(window.errorBanner()->height(), window.height() / 3);
    screenshot("huge-error-banner");
}

TEST_F(HintPopupWindowDesktopTest, AnAgentSuggestionPastesFromItsButton)
{
    // Served by the bed and named to the model as the originating application, so the suggestion
    // has a place to go when its button is clicked.
    bed.serve(HintPopupTestBed::application(QStringLiteral("Editor")));
    model.updateOriginatingApp(HintPopupTestBed::application(QStringLiteral("Editor")));
    model.switchToMode(HintPopupViewModel::agentMode);
    showWindow();
    answerTurn(QStringLiteral("Draft a reply"), QStringLiteral("Here is a short reply you can send."),
               QStringLiteral("Thanks, Thursday works for me."));
    ASSERT_TRUE(waitUntil([&] { return window.historySection()->htmlView() != nullptr; }));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.querySelector('button') !== null")));
    screenshot("agent-suggestion");

    // The button is part of the page and not a widget, so the page is asked where it lies on the
    // screen and the pointer clicks there.
    X11TestPointer().click(page().screenCentreOf(QStringLiteral("button")));
    // The suggestion alone has to arrive, without the sentence of the response shown above it.
    EXPECT_TRUE(waitUntil([&] { return bed.pasteboard.text() == QStringLiteral("Thanks, Thursday works for me."); }));
    EXPECT_EQ(bed.host.activations, 1);
}

TEST_F(HintPopupWindowDesktopTest, TheToolsSurroundTheInputInEveryMode)
{
    fillTheLowerPanel();
    window.setGeometry(80, 60, 420, 760);
    model.setHintInput(QStringLiteral("Earlier question"));
    model.beginTurn();
    // The snapshot is taken before resetState() clears the thread. Kept by the host, it is what
    // the restore button has to offer in each mode below.
    bed.host.kept = model.makeSnapshot();
    model.resetState();
    showWindow();
    ASSERT_TRUE(thumbnailsLoaded());
    for (const QString& mode : FooterSectionView::modes()) {
        SCOPED_TRACE(mode.toStdString());
        model.switchToMode(mode);
        // Ask mode gets an answer without a suggestion; the other modes get one with it.
        answerTurn(QStringLiteral("Summarise the captures"),
                   QStringLiteral("In %1 mode: revenue is up and churn is down.").arg(mode),
                   mode == HintPopupViewModel::askMode ? std::nullopt
                                                       : std::optional(QStringLiteral("Revenue up 12%, churn 3%.")));
        ASSERT_TRUE(waitUntil([&] { return window.historySection()->htmlView() != nullptr; }));
        // The answer names its mode, so a page still showing the answer of the round before does
        // not end the wait.
        ASSERT_TRUE(page().waitFor(
            QStringLiteral("document.getElementById('content').textContent.indexOf('In %1 mode') >= 0").arg(mode)));
        EXPECT_EQ(window.footer()->modePicker()->label(), mode);
        EXPECT_TRUE(window.titleBar()->restoreButton()->isVisible());
        // Top to bottom: title bar, input, footer, strip, spells.
        const auto top = [&](const QWidget* widget) { return widget->mapTo(&window, QPoint()).y(); };
        EXPECT_LT(top(window.titleBar()), top(window.inputField()));
        EXPECT_LT(top(window.inputField()), top(window.footer()));
        EXPECT_LT(top(window.footer()), top(window.clipboardSection()));
        EXPECT_LT(top(window.clipboardSection()), top(window.spellbookView()));
        // The order alone would also hold for a panel pushed out of sight. The lower edge of the
        // last part must be within the window, at most 760 when it has the height set above.
        EXPECT_LE(window.spellbookView()->mapTo(&window, QPoint(0, window.spellbookView()->height())).y(),
                  window.height());
        // The byte array made here lives until the call has returned, so the pointer into it stays
        // valid while screenshot() uses it.
        screenshot(QStringLiteral("tools-%1").arg(mode.toLower()).toLatin1().constData());
        // Clears this mode's turn, so that the next round starts with an empty thread.
        model.resetState();
    }
}

TEST_F(HintPopupWindowDesktopTest, TheStripsTilesArePickedAndPreviewedWithThePointer)
{
    fillTheLowerPanel();
    window.setGeometry(80, 60, 420, 640);
    showWindow();
    ASSERT_TRUE(thumbnailsLoaded());
    ContextThumbnailView* text = window.clipboardSection()->tiles().first();
    ASSERT_EQ(text->path(), capturePaths.last()) << "the newest capture comes first";
    ASSERT_TRUE(text->isSelected());

    X11TestPointer pointer;
    const auto click = [&](QWidget* control) { return clickWhenUnderPointer(pointer, control); };
    // The tile starts out picked, so the first click drops it and the second picks it again. The
    // model and the tile are both checked after the first.
    ASSERT_TRUE(click(text->selectionButton()));
    EXPECT_TRUE(waitUntil([&] { return !model.selectedContextPaths().contains(capturePaths.last()); }));
    EXPECT_FALSE(text->isSelected());
    EXPECT_EQ(text->selectionButton()->toolTip(), ContextThumbnailView::selectToolTip);
    ASSERT_TRUE(click(text->selectionButton()));
    EXPECT_TRUE(waitUntil([&] { return model.selectedContextPaths().contains(capturePaths.last()); }));

    ASSERT_TRUE(click(text->previewButton()));
    // Comparing the whole list shows that one preview was asked for, of this capture, and that the
    // two clicks on the selection button opened none.
    EXPECT_TRUE(waitUntil([&] { return windowBed.previews == QStringList{capturePaths.last()}; }));
    ASSERT_TRUE(click(window.clipboardSection()->clearClipboardButton()));
    EXPECT_TRUE(waitUntil([&] { return windowBed.newSessions == 1; }));
}

// A tooltip as the window shows it over `widget`, hovered; empty when it shows none.
QString toolTipOver(QWidget* widget)
{
    const QPoint centre = widget->rect().center();
    // The event is sent straight to the widget, so neither the pointer nor the hover delay plays a
    // part, and it has been handled when sendEvent returns.
    QHelpEvent hover(QEvent::ToolTip, centre, widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &hover);
    return QToolTip::isVisible() ? shownText(QToolTip::text()) : QString();
}

// Text from other programs and the backend shows as written wherever the window shows it, and
// nothing it names as markup is opened: each names a pipe no one writes to.
TEST_F(HintPopupWindowDesktopTest, TextFromOutsideShowsAsWrittenAndOpensNothing)
{
    // Made before any text that names it is loaded, so that it is there whenever something might
    // open it.
    UnwrittenPipe pipe;
    // Taken as HTML, this would make the toolkit load the pipe as a picture. Opening a pipe for
    // reading waits for a writer, so it would show as a step that does not end in time.
    const QString markup = QStringLiteral("<img src=\"%1\">").arg(UnwrittenPipe::name());
    // A different trap from the tag: in a menu, a single & is taken as a mnemonic mark and is not
    // drawn.
    const QString ampersand = QStringLiteral("R&D");
    bed.spells.answer({{markup, true, QStringLiteral("2026-01-02T00:00:00Z")},
                       {ampersand, true, QStringLiteral("2026-01-01T00:00:00Z")}});
    model.spellbookViewModel()->loadSpells(true);
    ASSERT_TRUE(waitUntil([&] { return model.spellbookViewModel()->spells().size() == 2; }));
    QStringList spellRows;
    // Built from the model's list and not from the two names above, so the expected rows are in
    // the order in which the model holds the spells.
    for (const SpellSummary& spell : model.spellbookViewModel()->spells()) {
        spellRows << QStringLiteral("Spell: ") + spell.name;
    }
    const QString capture =
        writeTestFile(QuorbellePaths::screenshots(), markup + QStringLiteral(".png"), pngBytes(40, 20));
    showWindow();

    // setUp brings the outside text into the window, shown reads back what is displayed, and
    // written is what it has to equal. The rows run in order on one window without a reset between
    // them, so each finds what the earlier ones left.
    struct Row {
        const char* place;
        std::function<void()> setUp;
        std::function<QString()> shown;
        QString written;
    };
    const Row rows[] = {
        {"the send button's tooltip, naming the application in front",
         [&] {
             // Has to come before the next line, which reads the application from the host's
             // originating entry.
             bed.serve(HintPopupTestBed::application(markup));
             model.updateOriginatingApp(bed.host.originating->application);
             answerTurn(QStringLiteral("question"), QStringLiteral("answer"));
             // With the input empty and an answer at hand, the send button offers to insert the
             // response, and its tooltip names the application.
             model.setHintInput(QString());
         },
         [&] { return toolTipOver(window.sendButton()); }, QStringLiteral("Insert response to ") + markup},
        {"a capture's tile's tooltip, naming its path",
         [&] {
             model.updateCurrentSessionContextPaths({capture});
             model.setShowMagicClipboard(true);
             ASSERT_TRUE(thumbnailsLoaded());
         },
         [&] { return toolTipOver(window.clipboardSection()->tiles().constFirst()); }, capture},
        {"the add-context menu's rows", [&] { Q_EMIT window.addContextButton()->menu()->aboutToShow(); },
         [&] {
             // The rows' texts as the menu draws them, where a lone & marks a mnemonic.
             QStringList drawn;
             for (const QAction* action : window.addContextButton()->menu()->actions()) {
                 // iconText() drops mnemonic marks as drawing does: "R&&D" gives "R&D", while an
                 // unescaped "R&D" would give "RD" and fail the comparison.
                 drawn << action->iconText();
             }
             return drawn.join(u'\n');
         },
         spellRows.join(u'\n')},
        {"the pinned spell's pill",
         [&] {
             for (const SpellSummary& spell : model.spellbookViewModel()->spells()) {
                 if (spell.name == markup) {
                     model.addContextItem(spell);
                 }
             }
         },
         [&] {
             // The pill is found by its own text, but the label inside it is what gets compared,
             // as that is what is drawn.
             const QList<ContextPill*> pills = window.findChildren<ContextPill*>();
             const auto spell = std::find_if(pills.cbegin(), pills.cend(), [](const ContextPill* pill) {
                 return pill->text().startsWith(QStringLiteral("Spell: "));
             });
             // A missing pill or label gives an empty string, so the row fails on its comparison
             // and not on a null pointer.
             const QLabel* label = spell == pills.cend() ? nullptr : (*spell)->findChild<QLabel*>();
             // The label's format goes along because it decides whether the same string is drawn
             // as plain text or read as markup.
             return label ? shownText(label->text(), label->textFormat()) : QString();
         },
         QStringLiteral("Spell: ") + markup},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.place);
        QString shown;
        // Setting up, handling events and reading back all run under the time limit, since a pipe
        // could be opened in any of the three.
        EXPECT_TRUE(pipe.endsInTime([&] {
            row.setUp();
            QCoreApplication::processEvents();
            shown = row.shown();
            QToolTip::hideText();
        }));
        EXPECT_EQ(shown, row.written);
    }
}

} // namespace
