/*
 * Runs the paste manager against fake windows, pasteboard, keyboard and hotkeys, with real list
 * and detail panels. A request is tracked for a window, a result is saved under the same
 * identifier and title, and a button or the shortcut then brings the window forward, delivers the
 * content and drops the entry. Much of this happens in later event loop turns, so tests call
 * settle() for scheduled steps and waitUntil() for a whole paste. Success shows as an emptied
 * queue and one paste chord; a failure keeps the entry and shows a toast.
 */
#include "paste/PasteResultManager.h"
#include "paste/DetailPanel.h"
#include "paste/HoverableRowView.h"
#include "paste/PasteShortcut.h"
#include "paste/PasteboardOutput.h"
#include "paste/TailElidedLabel.h"

#include "CapturedLog.h"
#include "TestEnvironment.h"
#include "TestImages.h"
#include "TypingTarget.h"
#include "core/UserDefaults.h"
#include "fakes/FakeGlobalHotkeys.h"
#include "fakes/FakeKeyboard.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeWindowSystem.h"
#include "fakes/RecordingToastPresenter.h"
#include "platform/ShortcutStore.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Toast = RecordingToastPresenter::Toast;

namespace {

const QString kEditorId = QStringLiteral("org.example.Editor");
const quint64 kDraftWindow = 10;
const quint64 kInboxWindow = 20;

// The start time is derived from the pid, 707 for pid 101 and 1414 for 202, so copies of one
// application agree and the two applications differ when a paste target is compared with the
// focused window.
RunningApplication makeApplication(qint64 pid, const QString& name, const QString& id)
{
    RunningApplication application;
    application.processIdentifier = pid;
    application.localizedName = name;
    application.bundleIdentifier = id;
    application.startTime = quint64(pid) * 7;
    return application;
}

// An editor with a "Draft" window, a mail application with an "Inbox" window, and the queue.
struct QueueDesk {
    QueueDesk()
    {
        // The titles have to be in place before focus() is called, because it looks the window's
        // title up there. "user text" is the baseline that later checks use to tell whether a
        // paste disturbed the pasteboard.
        windowSystem.running = {editor, mail};
        windowSystem.titles = {{kDraftWindow, QStringLiteral("Draft")}, {kInboxWindow, QStringLiteral("Inbox")}};
        focus(kDraftWindow);
        pasteboard.copyFromOtherApplication(PasteboardSnapshot{{{"text/plain", "user text"}}});
        settle();
    }
    // Closes the panels while the manager and the fakes it refers to still exist; the members are
    // destroyed after this body.
    ~QueueDesk() { manager.closePopups(); }

    // Sets the focused window directly, as if the user had switched, without recording an
    // activation. The activations list therefore shows what the manager asked for. Any window
    // other than the draft counts as belonging to the mail application.
    void focus(quint64 window)
    {
        windowSystem.focused =
            FocusedWindow{window, windowSystem.titles.value(window), window == kDraftWindow ? editor : mail};
    }
    // Runs the steps the manager scheduled.
    static void settle()
    {
        // Several passes, so that a step scheduled by an earlier step gets its turn too. This does
        // not wait for timers that are not yet due; tests of delays sleep or poll instead.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }
    // A request from the editor's "Draft" window, then the user moves on to the mail window.
    quint64 trackDraft(const std::optional<QString>& hintJson = std::nullopt)
    {
        focus(kDraftWindow);
        const quint64 id =
            manager.trackPasteRequest(kEditorId, QStringLiteral("Draft"), hintJson, editor, kDraftWindow);
        // Leaving the draft window matters for images: one that arrives while its tracked window
        // is still in front is pasted at once and would not wait in the list.
        focus(kInboxWindow);
        settle();
        return id;
    }
    QString draftKey() const { return kEditorId + QStringLiteral("_Draft"); }
    // Counts only the press, so a chord with its release counts once.
    int chords() const { return int(keyboard.events.count(QStringLiteral("down Control+V"))); }
    // Looks the row up again on each call, because the list changes as entries change and an old
    // pointer may no longer belong to the current panel. Returns null when there are fewer rows
    // than asked for, but the panel itself has to exist.
    QPushButton* rowButton(int row, const QString& name) const
    {
        const QList<HoverableRowView*> rows = manager.currentPopup()->findChildren<HoverableRowView*>();
        return rows.value(row) ? rows.value(row)->findChild<QPushButton*>(name) : nullptr;
    }

    RunningApplication editor = makeApplication(101, QStringLiteral("Editor"), kEditorId);
    RunningApplication mail = makeApplication(202, QStringLiteral("Mail"), QStringLiteral("org.example.Mail"));
    // Each object below is built from references to earlier ones, so the order must stay. The
    // manager comes last, which also means it is destroyed first, while everything it uses is
    // still alive.
    CapturedLog log;
    UserDefaults defaults{TestEnvironment::home() + QStringLiteral("/Quorbelle.conf")};
    ShortcutStore store{defaults, log.logger()};
    FakeGlobalHotkeys hotkeys{store, log.logger()};
    FakePasteboard pasteboard;
    FakeKeyboard keyboard;
    FakeWindowSystem windowSystem;
    RecordingToastPresenter toasts;
    PasteboardOutput output{pasteboard, keyboard, windowSystem, log.logger()};
    PasteResultManager manager{windowSystem, output, pasteboard, toasts, log.logger(), &hotkeys, {}};
};

// The desk is a separate struct so that a table-driven test can build a new one for each case,
// while ordinary tests inherit one and use its members by name.
class PasteResultManagerTest : public ::testing::Test, protected QueueDesk {};

} // namespace

TEST_F(PasteResultManagerTest, ATrackedTextIsPastedBackIntoItsOwnWindow)
{
    trackDraft(QStringLiteral(R"({"hint":"Reply"})"));
    ASSERT_NE(manager.currentPopup(), nullptr);
    EXPECT_EQ(rowButton(0, "paste")->text(), "Processing...");
    EXPECT_FALSE(rowButton(0, "paste")->isEnabled());

    manager.savePasteResult(QStringLiteral("Dear Sam"), kEditorId, QStringLiteral("Draft"));
    // The row shows the new state only after the manager's scheduled steps have run, so the button
    // is read after settling.
    settle();
    EXPECT_EQ(rowButton(0, "paste")->text(), "Paste (Alt+Shift+V)");

    rowButton(0, "paste")->click();
    ASSERT_TRUE(waitUntil([&] { return manager.savedPasteResults().isEmpty(); }));
    // An assertion that stops the test, because first() on an empty list would be invalid.
    ASSERT_EQ(windowSystem.activations.size(), 1);
    EXPECT_EQ(windowSystem.activations.first().second, kDraftWindow);
    EXPECT_EQ(windowSystem.focusedWindow()->id, kDraftWindow);
    EXPECT_EQ(pasteboard.data("text/plain"), "Dear Sam");
    EXPECT_EQ(chords(), 1);
    // The last result pasted closes both panels.
    settle();
    EXPECT_EQ(manager.currentPopup(), nullptr);
    EXPECT_EQ(manager.detailPopup(), nullptr);
    EXPECT_TRUE(toasts.toasts().isEmpty());
}

// xterm hands Control+Shift+V to the program running in it as Control+V.
TEST_F(PasteResultManagerTest, AnXtermGetsAQueuedTextTypedInsteadOfAPasteChord)
{
    editor.bundleIdentifier = QStringLiteral("debian-xterm");
    // The fake holds copies of the applications, so the changed identifier has to be stored again
    // here, in frontmost and, through focus(), in the focused window.
    windowSystem.running = {editor, mail};
    windowSystem.frontmost = editor;
    focus(kDraftWindow);
    manager.trackPasteRequest(*editor.bundleIdentifier, QStringLiteral("Draft"), std::nullopt, editor, kDraftWindow);
    manager.savePasteResult(QStringLiteral("ls"), *editor.bundleIdentifier, QStringLiteral("Draft"));
    settle();

    // The draft window is in front the whole time, yet the text waited for this click. Only images
    // are pasted on arrival.
    rowButton(0, "paste")->click();
    ASSERT_TRUE(waitUntil([&] { return manager.savedPasteResults().isEmpty(); }));
    // Comparing the whole event list rules out a paste chord as well as stray keys. The pasteboard
    // is not needed for typing, so it still holds the user's text.
    EXPECT_EQ(keyboard.events, QStringList({"begin", "down l", "up l", "down s", "up s", "end"}));
    EXPECT_EQ(pasteboard.data("text/plain"), "user text");
}

TEST_F(PasteResultManagerTest, ResultsWithoutATrackedRequest)
{
    // A text without a request is dropped with a log line, whereas an image in the same position
    // is kept. The difference is that the image can find its target by identifier among the
    // running applications.
    manager.savePasteResult(QStringLiteral("lost"), kEditorId, QStringLiteral("Draft"));
    settle();
    EXPECT_TRUE(manager.savedPasteResults().isEmpty());
    EXPECT_EQ(log.linesContaining("❌ No pending paste request found for key: " + draftKey()).size(), 1);

    // An image waits, ready, for the first running application with its identifier.
    manager.savePasteResult(PasteImage{pngBase64(4, 3)}, kEditorId, QStringLiteral("Draft"),
                            QStringLiteral(R"({"hint":"Chart"})"));
    settle();
    const PasteData* entry = manager.savedPasteResults().find(draftKey());
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isReady());
    EXPECT_EQ(entry->targetApp->processIdentifier, editor.processIdentifier);
    EXPECT_EQ(entry->hint, "Chart");
    // The draft window has had the focus since the desk was built, but an image nobody requested
    // is still not pasted on arrival. That is reserved for tracked requests.
    EXPECT_EQ(chords(), 0);
}

TEST_F(PasteResultManagerTest, AnImageForTheWindowTheUserIsStillInIsPastedAtOnce)
{
    // Done by hand instead of with trackDraft(), which would move the focus to the mail window and
    // make the image wait.
    focus(kDraftWindow);
    manager.trackPasteRequest(kEditorId, QStringLiteral("Draft"), std::nullopt, editor, kDraftWindow);
    manager.savePasteResult(PasteImage{pngBase64(4, 3)}, kEditorId, QStringLiteral("Draft"));
    ASSERT_TRUE(waitUntil([&] { return manager.savedPasteResults().isEmpty(); }));
    EXPECT_EQ(chords(), 1);
    // The window was already in front, so the manager had no reason to activate it.
    EXPECT_TRUE(windowSystem.activations.isEmpty());

    // Elsewhere it waits in the list.
    trackDraft();
    manager.savePasteResult(PasteImage{pngBase64(4, 3)}, kEditorId, QStringLiteral("Draft"));
    settle();
    EXPECT_TRUE(manager.savedPasteResults().find(draftKey())->isReady());
    // Still the one chord from the first image.
    EXPECT_EQ(chords(), 1);
}

TEST_F(PasteResultManagerTest, AnImageThatCannotBePastedAtOnceStaysInTheList)
{
    keyboard.available = false;
    focus(kDraftWindow);
    manager.trackPasteRequest(kEditorId, QStringLiteral("Draft"), std::nullopt, editor, kDraftWindow);
    manager.savePasteResult(PasteImage{pngBase64(4, 3)}, kEditorId, QStringLiteral("Draft"));
    // The failed attempt ends in a later event loop turn, so the toast is the sign that it is over
    // and the entry can be inspected.
    ASSERT_TRUE(waitUntil([&] { return !toasts.toasts().isEmpty(); }));
    const PasteData* entry = manager.savedPasteResults().find(draftKey());
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isReady());
    // A flag left set would mark the entry as still being pasted, although the attempt has ended.
    EXPECT_FALSE(entry->inFlight);
    EXPECT_EQ(toasts.toasts().first(), (Toast{"Unable to paste to Editor", ToastKind::error, 5}));
}

TEST_F(PasteResultManagerTest, ASecondRequestReplacesTheFirstAndOnlyAStuckRequestIsRemoved)
{
    const quint64 first = trackDraft();
    manager.savePasteResult(QStringLiteral("old"), kEditorId, QStringLiteral("Draft"));
    const quint64 second = trackDraft();
    // The new request discards the text that had already arrived: the entry is pending again and
    // "old" is gone.
    EXPECT_FALSE(manager.savedPasteResults().find(draftKey())->isReady());

    // The clean-up of the first request carries an outdated id and must not touch the second one,
    // although both share a key. With the second id the entry goes, and since it was the last, the
    // panel closes.
    manager.removePasteRequestAndReload(kEditorId, QStringLiteral("Draft"), first);
    settle();
    ASSERT_NE(manager.savedPasteResults().find(draftKey()), nullptr);
    manager.removePasteRequestAndReload(kEditorId, QStringLiteral("Draft"), second);
    settle();
    EXPECT_TRUE(manager.savedPasteResults().isEmpty());
    EXPECT_EQ(manager.currentPopup(), nullptr);
}

TEST_F(PasteResultManagerTest, PasteChecksThatKeepTheEntry)
{
    // arrange runs after the result is saved and just before the paste, so each problem appears
    // while a ready entry is waiting.
    struct Case {
        const char* name;
        std::function<void(QueueDesk&)> arrange;
        std::optional<Toast> toast;
    };
    const Case cases[] = {
        {"no target", [](QueueDesk&) {}, std::nullopt},
        {"terminated", [](QueueDesk& t) { t.windowSystem.ended.insert(t.editor.processIdentifier); },
         Toast{"Unable to paste as Editor is not running", ToastKind::error, 5}},
        {"never in front", [](QueueDesk& t) { t.windowSystem.activationFocuses = false; },
         Toast{"Unable to paste to Editor", ToastKind::error, 5}},
        {"title changed", [](QueueDesk& t) { t.windowSystem.titles[kDraftWindow] = QStringLiteral("Other tab"); },
         Toast{"Please switch to the correct tab.", ToastKind::warning, 5}},
        {"paste fails", [](QueueDesk& t) { t.keyboard.available = false; },
         Toast{"Unable to paste to Editor", ToastKind::error, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new desk per case keeps toasts, chords and queue entries from one case out of the
        // next.
        QueueDesk t;
        if (std::string(c.name) == "no target") {
            // Tracked without an application or a window, so there is nothing to paste into. This
            // case expects no toast, and the checks follow after settling alone.
            t.manager.trackPasteRequest(kEditorId, QStringLiteral("Draft"), std::nullopt);
        } else {
            t.trackDraft();
        }
        t.manager.savePasteResult(QStringLiteral("text"), kEditorId, QStringLiteral("Draft"));
        c.arrange(t);
        t.manager.handlePasteButtonClick(t.draftKey());
        if (c.toast) {
            // The longer limit leaves room for the case in which the manager waits for a window
            // that never takes the focus.
            ASSERT_TRUE(waitUntil([&] { return !t.toasts.toasts().isEmpty(); }, 3s));
            // Comparing the whole list also catches a second toast for the same failure.
            EXPECT_EQ(t.toasts.toasts(), QList<Toast>{*c.toast});
        }
        t.settle();
        const PasteData* entry = t.manager.savedPasteResults().find(t.draftKey());
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(entry->inFlight);
        EXPECT_EQ(t.chords(), 0);
        // The user's own text is on the pasteboard at the end of each case, including the one
        // where the keyboard is unavailable.
        EXPECT_EQ(t.pasteboard.data("text/plain"), "user text");
    }
}

TEST_F(PasteResultManagerTest, PressingPasteTwicePastesOnce)
{
    trackDraft();
    manager.savePasteResult(QStringLiteral("once"), kEditorId, QStringLiteral("Draft"));
    // With activation not moving the focus, the first paste is held waiting, so the second press
    // arrives while it is still under way. The later focus() call then plays the window coming to
    // the front.
    windowSystem.activationFocuses = false;
    manager.handlePasteButtonClick(draftKey());
    manager.handlePasteButtonClick(draftKey());
    focus(kDraftWindow);
    ASSERT_TRUE(waitUntil([&] { return manager.savedPasteResults().isEmpty(); }));
    // Waits out the activation limit after the first paste has finished, so that a second one, had
    // it been started, would show up in the counts below.
    QCoro::waitFor(QCoro::sleepFor(PasteResultManager::kActivationLimit));
    EXPECT_EQ(chords(), 1);
    EXPECT_EQ(windowSystem.activations.size(), 1);
}

TEST_F(PasteResultManagerTest, ANewerResultArrivingDuringThePasteStays)
{
    trackDraft();
    manager.savePasteResult(QStringLiteral("first"), kEditorId, QStringLiteral("Draft"));
    manager.handlePasteButtonClick(draftKey());
    // Replaces the entry while the paste of "first" is under way. When that paste ends, the entry
    // under the key is no longer the one it started with, so it must be left alone.
    manager.savePasteResult(QStringLiteral("second"), kEditorId, QStringLiteral("Draft"));
    // Waits for the chord and not for an empty queue, since the newer result keeps the queue from
    // emptying.
    ASSERT_TRUE(waitUntil([&] { return chords() == 1; }));
    settle();
    ASSERT_NE(manager.savedPasteResults().find(draftKey()), nullptr);
    EXPECT_EQ(manager.savedPasteResults().find(draftKey())->content.value, "second");
}

TEST_F(PasteResultManagerTest, TheShortcutPastesOnlyWhenTheFirstKeyIsReady)
{
    settle();
    ASSERT_TRUE(manager.monitoringEnabled());
    ASSERT_TRUE(hotkeys.isGrabbed(PasteShortcut::name()));
    EXPECT_EQ(store.shortcut(PasteShortcut::name()), PasteShortcut::binding());

    // Nothing queued: the key does nothing.
    hotkeys.press(PasteShortcut::name());
    settle();
    EXPECT_TRUE(windowSystem.activations.isEmpty());

    // "a.first" sorts before the editor's key and is still pending.
    focus(kInboxWindow);
    manager.trackPasteRequest(QStringLiteral("a.first"), QStringLiteral("Inbox"), std::nullopt, mail, kInboxWindow);
    trackDraft();
    manager.savePasteResult(QStringLiteral("ready"), kEditorId, QStringLiteral("Draft"));
    settle();
    // The label names the shortcut even though pressing it would do nothing now. Whether it acts
    // depends on the first key in key order, not on the first row shown, and the missing action on
    // the panel reflects that.
    EXPECT_EQ(rowButton(0, "paste")->text(), "Paste (Alt+Shift+V)");
    EXPECT_FALSE(manager.currentPopup()->optionTabAction);
    hotkeys.press(PasteShortcut::name());
    settle();
    EXPECT_TRUE(windowSystem.activations.isEmpty());

    // Once the first key is gone, the key pastes the ready one.
    manager.handleCancelButtonClick(QStringLiteral("a.first_Inbox"));
    settle();
    EXPECT_TRUE(manager.currentPopup()->optionTabAction);
    hotkeys.press(PasteShortcut::name());
    ASSERT_TRUE(waitUntil([&] { return manager.savedPasteResults().isEmpty(); }));
    EXPECT_EQ(pasteboard.data("text/plain"), "ready");
}

TEST_F(PasteResultManagerTest, AShortcutThatCannotBeGrabbedIsAWarningAndButtonsStillPaste)
{
    FakeGlobalHotkeys taken{store, log.logger()};
    // Has to be set before the manager's scheduled set-up runs in settle(), or the grab would
    // succeed.
    taken.takenElsewhere = {PasteShortcut::binding()};
    PasteResultManager other{windowSystem, output, pasteboard, toasts, log.logger(), &taken, {}};
    settle();
    // The fixture's own manager writes to the same log, so a count of one also shows that its grab
    // raised no warning.
    EXPECT_EQ(log.linesContaining("⚠️ Alt+Shift+V could not be set up").size(), 1);

    focus(kDraftWindow);
    other.trackPasteRequest(kEditorId, QStringLiteral("Draft"), std::nullopt, editor, kDraftWindow);
    focus(kInboxWindow);
    other.savePasteResult(QStringLiteral("by button"), kEditorId, QStringLiteral("Draft"));
    other.handlePasteButtonClick(draftKey());
    ASSERT_TRUE(waitUntil([&] { return other.savedPasteResults().isEmpty(); }));
    // The desk's destructor closes the panels of its own manager only, so this one is closed by
    // hand.
    other.closePopups();
}

TEST_F(PasteResultManagerTest, TheShellReregisteringItsShortcutsKeepsThePasteKey)
{
    settle();
    // Registering and removing handlers for a different shortcut name must not release the key the
    // paste manager holds.
    hotkeys.onKeyUp(ShortcutName::magicCopy(), [] {});
    hotkeys.removeHandlers(ShortcutName::magicCopy());
    EXPECT_TRUE(hotkeys.isGrabbed(PasteShortcut::name()));
}

TEST_F(PasteResultManagerTest, RowsOfTheListPanel)
{
    focus(kInboxWindow);
    // No title is given, so the key becomes "org.example.Mail_unknown". The editor's row comes
    // first because it is ready, even though it was tracked second.
    manager.trackPasteRequest(QStringLiteral("org.example.Mail"), std::nullopt, std::nullopt, mail, kInboxWindow);
    trackDraft(QStringLiteral(R"({"hint":"A very long hint indeed"})"));
    manager.savePasteResult(QStringLiteral("x"), kEditorId, QStringLiteral("Draft"));
    settle();
    const QList<HoverableRowView*> rows = manager.currentPopup()->findChildren<HoverableRowView*>();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0)->objectName(), draftKey());
    // Two rows make the panel 97 high and one row makes it 56, so it grows by 41 for the second
    // row and shrinks again when that row is cancelled.
    EXPECT_EQ(manager.currentPopup()->size(), QSize(360, 97));
    EXPECT_EQ(rowButton(1, "paste")->text(), "Processing...");
    EXPECT_TRUE(rowButton(1, "cancel")->isEnabled());

    // Placed 20 in from the top right of the work area.
    EXPECT_EQ(manager.currentPopup()->pos(), QPoint(1920 - 360 - 20, 20));
    EXPECT_TRUE(windowSystem.onAllDesktops.contains(manager.currentPopup()->winId()));

    rowButton(1, "cancel")->click();
    settle();
    EXPECT_EQ(manager.savedPasteResults().size(), 1);
    EXPECT_EQ(manager.currentPopup()->size(), QSize(360, 56));

    // Titles and hints come from other applications: markup in them shows as written.
    manager.trackPasteRequest(QStringLiteral("a.app"), QStringLiteral("<b>Bold</b>"),
                              QStringLiteral(R"({"hint":"<i>x</i>"})"), mail, kInboxWindow);
    settle();
    QStringList shown;
    for (const TailElidedLabel* label : manager.currentPopup()->findChildren<TailElidedLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        if (label->fullText().contains('<')) {
            // A tooltip has no plain text setting like the label's and treats text that looks like
            // markup as rich text, so the angle bracket has to be escaped to appear as written.
            EXPECT_TRUE(label->toolTip().contains("&lt;")) << label->toolTip().toStdString();
        }
        shown << label->fullText();
    }
    EXPECT_TRUE(shown.contains("<b>Bold</b>"));
    EXPECT_TRUE(shown.contains("<i>x</i>"));
}

TEST_F(PasteResultManagerTest, TheDetailFollowsThePointerAndAClickPinsIt)
{
    trackDraft();
    manager.savePasteResult(QStringLiteral("Dear Sam"), kEditorId, QStringLiteral("Draft"));
    manager.trackPasteRequest(QStringLiteral("org.example.Mail"), QStringLiteral("Inbox"), std::nullopt, mail,
                              kInboxWindow);
    manager.savePasteResult(QStringLiteral("Hello"), QStringLiteral("org.example.Mail"), QStringLiteral("Inbox"));
    settle();
    const QString mailKey = QStringLiteral("org.example.Mail_Inbox");
    QList<HoverableRowView*> rows = manager.currentPopup()->findChildren<HoverableRowView*>();
    ASSERT_EQ(rows.size(), 2);

    // The row's actions are called directly in place of a moving pointer, so the order of enter
    // and exit is exact.
    rows[0]->mouseEnteredAction();
    ASSERT_NE(manager.detailPopup(), nullptr);
    const QRect list = manager.currentPopup()->geometry();
    // The detail sits 4 below the list, with the same left edge and the same width.
    EXPECT_EQ(manager.detailPopup()->pos(), QPoint(list.x(), list.y() + list.height() + 4));
    EXPECT_EQ(manager.detailPopup()->width(), 360);
    EXPECT_EQ(manager.currentlyHoveredKey(), draftKey());

    // From row to row the detail changes without going away.
    rows[0]->mouseExitedAction();
    rows[1]->mouseEnteredAction();
    // Sleeps past the hide delay that began on leaving the first row. Entering the second row has
    // to cancel that hide, or the detail would be gone by now.
    QCoro::waitFor(QCoro::sleepFor(PasteResultManager::kHideDetailDelay + 50ms));
    ASSERT_NE(manager.detailPopup(), nullptr);
    EXPECT_EQ(manager.currentlyHoveredKey(), mailKey);

    // Back within the delay keeps it; away for longer hides it.
    rows[1]->mouseExitedAction();
    rows[1]->mouseEnteredAction();
    QCoro::waitFor(QCoro::sleepFor(PasteResultManager::kHideDetailDelay + 50ms));
    EXPECT_NE(manager.detailPopup(), nullptr);
    rows[1]->mouseExitedAction();
    // Leaving only starts the delay, so the detail is still there immediately afterwards and
    // disappears later.
    EXPECT_NE(manager.detailPopup(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return manager.detailPopup() == nullptr; }, 1s));

    // A click pins the row's detail; hovering elsewhere changes nothing until its "✕".
    rows[0]->clickAction();
    settle();
    EXPECT_EQ(manager.selectedKey(), draftKey());
    ASSERT_NE(manager.detailPopup(), nullptr);
    // Fetched again because pointers taken before the click need not belong to the panel as it is
    // now.
    rows = manager.currentPopup()->findChildren<HoverableRowView*>();
    EXPECT_TRUE(rows[0]->forceHighlight());
    EXPECT_FALSE(rows[1]->forceHighlight());
    rows[1]->mouseEnteredAction();
    rows[1]->mouseExitedAction();
    QCoro::waitFor(QCoro::sleepFor(PasteResultManager::kHideDetailDelay + 50ms));
    ASSERT_NE(manager.detailPopup(), nullptr);
    // Entering the other row did not even change the hovered key: while a row is pinned, hovering
    // is ignored altogether.
    EXPECT_EQ(manager.currentlyHoveredKey(), draftKey());
    // A second click on the pinned row is not a toggle. It only logs, and the close button is what
    // removes the pin.
    rows[0]->clickAction();
    EXPECT_EQ(log.linesContaining("Clicked already selected item. No change.").size(), 1);

    manager.detailPopup()->findChild<QPushButton*>(QStringLiteral("close"))->click();
    settle();
    EXPECT_EQ(manager.detailPopup(), nullptr);
    EXPECT_EQ(manager.selectedKey(), std::nullopt);
    EXPECT_FALSE(manager.currentPopup()->findChildren<HoverableRowView*>()[0]->forceHighlight());
}

TEST_F(PasteResultManagerTest, CopyingTheDetail)
{
    trackDraft();
    manager.savePasteResult(QStringLiteral("a <b>bold</b> answer"), kEditorId, QStringLiteral("Draft"));
    manager.copyDetailToClipboard(draftKey());
    // Text goes as plain text only, markup and all; nothing is restored afterwards.
    EXPECT_EQ(pasteboard.content.formats,
              (QList<std::pair<QString, QByteArray>>{{"text/plain", "a <b>bold</b> answer"}}));

    // Saving again replaces the content of the ready entry under the same key, so no new request
    // is needed. Copying does not use an entry up either, which is why the size below is still 1.
    manager.savePasteResult(PasteImage{pngBase64(4, 3)}, kEditorId, QStringLiteral("Draft"));
    manager.copyDetailToClipboard(draftKey());
    ASSERT_EQ(pasteboard.content.formats.size(), 1);
    EXPECT_EQ(pasteboard.content.formats.first().first, "image/png");
    EXPECT_EQ(manager.savedPasteResults().size(), 1);

    // This content cannot be turned into an image. Writes are still accepted at this point, so the
    // failure comes from preparing the content and gets its own message.
    manager.savePasteResult(PasteImage{QStringLiteral("bm90IGFuIGltYWdl")}, kEditorId, QStringLiteral("Draft"));
    manager.copyDetailToClipboard(draftKey());
    // Switched on only now, so that valid text reaches the write and fails there with the other
    // message.
    pasteboard.refuseWrites = true;
    manager.savePasteResult(QStringLiteral("text"), kEditorId, QStringLiteral("Draft"));
    manager.copyDetailToClipboard(draftKey());
    // An unknown key is passed over silently: five copies were asked for, but only four toasts are
    // expected.
    manager.copyDetailToClipboard(QStringLiteral("missing_key"));
    EXPECT_EQ(toasts.toasts(), (QList<Toast>{{"Copied to clipboard!", ToastKind::success, 5},
                                             {"Copied to clipboard!", ToastKind::success, 5},
                                             {"Failed to prepare content for copying", ToastKind::error, 5},
                                             {"Failed to copy", ToastKind::error, 5}}));
}
