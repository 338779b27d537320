/*
 * Drives the queue of finished paste results as a user would, with pointer and key events on X11,
 * against two text windows A and B. The fixture leaves B focused and then builds the manager;
 * trackA files a request while A is in front, goes to B and only then saves the result, so a
 * result is ready while another window has the focus. The tests act on the popup, the shortcut or
 * the manager, then read the windows' text, the toasts, the log and the saved results. Outcomes
 * arrive through the event loop, so they are mostly polled for.
 */
#include "CapturedLog.h"
#include "ClipboardOwner.h"
#include "ProcessTree.h"
#include "TypingTarget.h"
#include "X11TestKeys.h"
#include "X11TestPointer.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/RecordingToastPresenter.h"
#include "paste/DetailPanel.h"
#include "paste/HoverableRowView.h"
#include "paste/PasteResultManager.h"
#include "paste/PasteboardOutput.h"
#include "platform/GlobalHotkeys.h"
#include "platform/Keyboard.h"
#include "platform/Pasteboard.h"
#include "platform/WindowSystem.h"
#include "ui/HTMLStringView.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QPushButton>
#include <QWindow>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Joins A's request to its result: trackA passes the same key to both calls. In the test with two
// rows it also decides the order, as "typing-target" sorts before "z.other".
const QString kTargetId = QStringLiteral("typing-target");

class PasteResultDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(a.start(TypingTarget::Field::richText, QStringLiteral("Draft A")));
        // B starts second and the wait below makes sure that it holds the focus, so the manager is
        // built with a known window in front.
        ASSERT_TRUE(b.start(TypingTarget::Field::richText, QStringLiteral("Notes B")));
        ASSERT_TRUE(waitUntil([&] { return focusedId() == b.windowId(); }));
        // The factory hands each HTML view the fake workspace, so a link opened from a preview
        // ends up in workspace.openedUrls, where a test can count it.
        m_manager = std::make_unique<PasteResultManager>(
            windowSystem, output, Pasteboard::shared(), toasts, log.logger(), &GlobalHotkeys::shared(),
            [this](const QString& html) { return new HTMLStringView(html, workspace); });
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (HasFailure()) {
            for (const QString& line : log.lines()) {
                std::cerr << line.toStdString() << "\n";
            }
        }
        // The manager is null when an ASSERT in SetUp returned before it was built.
        if (m_manager) {
            m_manager->closePopups();
        }
        m_manager.reset();
        // Handles what the closing popups left queued while the fixture's other members still
        // exist.
        QCoreApplication::processEvents();
    }

    PasteResultManager& manager() { return *m_manager; }
    // Gives 0 when no window has the focus, so callers can compare ids without checking for an
    // empty optional.
    quint64 focusedId()
    {
        const std::optional<FocusedWindow> focused = windowSystem.focusedWindow();
        return focused ? focused->id : 0;
    }
    bool bringToFront(TypingTarget& target)
    {
        const std::optional<FocusedWindow> before = windowSystem.focusedWindow();
        // Starts from the process id alone and takes the full entry if the window system lists
        // that process, so activation is still tried for a target that is not listed.
        RunningApplication application;
        application.processIdentifier = target.processIdentifier();
        for (const RunningApplication& running : windowSystem.runningApplications()) {
            if (running.processIdentifier == target.processIdentifier()) {
                application = running;
            }
        }
        windowSystem.activate(application, target.windowId());
        // Activation is only a request to the window system; the focus moves later, or not at all,
        // and then this returns false.
        return waitUntil([&] { return focusedId() == target.windowId(); });
    }
    // A paste asked for in A; the user then goes on to B.
    void trackA(const QString& result)
    {
        ASSERT_TRUE(bringToFront(a));
        const std::optional<FocusedWindow> front = windowSystem.focusedWindow();
        // The application and window id come from the window in front at this moment, so this has
        // to run before B is brought forward.
        manager().trackPasteRequest(kTargetId, QStringLiteral("Draft A"), QStringLiteral(R"({"hint":"Reply"})"),
                                    front->application, front->id);
        ASSERT_TRUE(bringToFront(b));
        manager().savePasteResult(result, kTargetId, QStringLiteral("Draft A"));
        ASSERT_TRUE(waitUntil([&] { return listShows(1); }));
    }
    // The list is on screen with `count` rows, the last result in it ready.
    bool listShows(qsizetype count)
    {
        // The order of the checks matters: there is no window handle until the native window
        // exists, and first() needs a row. `count` must therefore be at least 1.
        ShortcutHandlingPanel* panel = manager().currentPopup();
        return panel && panel->windowHandle() && panel->windowHandle()->isExposed() && rows().size() == count &&
               rows().first()->findChild<QPushButton*>(QStringLiteral("paste"))->isEnabled();
    }
    // Searches the popup anew on each call and gives an empty list without one. Ask again after
    // the list changes instead of keeping a row's pointer.
    QList<HoverableRowView*> rows()
    {
        return manager().currentPopup() ? manager().currentPopup()->findChildren<HoverableRowView*>()
                                        : QList<HoverableRowView*>();
    }
    static QPoint centreOf(QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }
    // The modifiers go down before the letter and come up after it, so "v" is pressed and released
    // with both held.
    void pressPasteKey()
    {
        keys.hold(QStringLiteral("Alt_L"));
        keys.hold(QStringLiteral("Shift_L"));
        keys.hold(QStringLiteral("v"));
        keys.letGo(QStringLiteral("v"));
        keys.letGo(QStringLiteral("Shift_L"));
        keys.letGo(QStringLiteral("Alt_L"));
    }

    CapturedLog log;
    TypingTarget a;
    TypingTarget b;
    X11TestPointer pointer;
    X11TestKeys keys;
    FakeWorkspace workspace;
    RecordingToastPresenter toasts;
    WindowSystem& windowSystem = WindowSystem::shared();
    // Built from windowSystem and log, so both must stay declared above it: members are
    // initialised in the order of their declaration.
    PasteboardOutput output{Pasteboard::shared(), Keyboard::shared(), windowSystem, log.logger()};
    // Declared last, so it would be destroyed before the members it was built from even if
    // TearDown had not reset it.
    std::unique_ptr<PasteResultManager> m_manager;
};

} // namespace

TEST_F(PasteResultDesktopTest, ThePasteButtonPastesIntoTheWindowTheRequestCameFrom)
{
    trackA(QStringLiteral("Hello from the queue"));
    // B has the focus here, so text that arrives in A shows that the paste goes by the tracked
    // window and not by the one in front.
    pointer.click(centreOf(rows().first()->findChild<QPushButton*>(QStringLiteral("paste"))));
    EXPECT_TRUE(a.waitForText(QStringLiteral("Hello from the queue"))) << a.text().toStdString();
    EXPECT_EQ(b.text(), QString());
    EXPECT_TRUE(waitUntil([&] { return manager().currentPopup() == nullptr; }));
    // Read without a wait: by the time the popup has gone, the pasted result must have left the
    // queue.
    EXPECT_TRUE(manager().savedPasteResults().isEmpty());
}

TEST_F(PasteResultDesktopTest, AltShiftVPastesFromAnyWindowAndTheWindowInFrontGetsNoKey)
{
    trackA(QStringLiteral("By shortcut"));
    pressPasteKey();
    EXPECT_TRUE(a.waitForText(QStringLiteral("By shortcut"))) << a.text().toStdString();
    EXPECT_EQ(b.text(), QString());
    // The text alone would not show a swallowed shortcut, so the keys B received are checked too.
    EXPECT_EQ(b.keys(), QStringList());
    EXPECT_TRUE(waitUntil([&] { return manager().savedPasteResults().isEmpty(); }));
}

TEST_F(PasteResultDesktopTest, ARenamedOrEndedWindowKeepsItsResult)
{
    trackA(QStringLiteral("Kept"));
    // The request was filed under the title "Draft A"; the window and its process stay the same,
    // and only the title no longer matches.
    ASSERT_TRUE(a.setTitle(QStringLiteral("Another tab")));
    manager().handlePasteButtonClick(manager().savedPasteResults().firstInKeyOrder());
    // The click handler's outcome is known only later, so the toast is what tells that the attempt
    // has ended.
    ASSERT_TRUE(waitUntil([&] { return !toasts.toasts().isEmpty(); }));
    EXPECT_EQ(toasts.toasts().first().message, "Please switch to the correct tab.");
    EXPECT_EQ(a.text(), QString());
    // A refused paste must not use up the result; the second attempt below needs it as well.
    EXPECT_EQ(manager().savedPasteResults().size(), 1);

    a.kill();
    manager().handlePasteButtonClick(manager().savedPasteResults().firstInKeyOrder());
    ASSERT_TRUE(waitUntil([&] { return toasts.toasts().size() == 2; }));
    // The name between the two ends is left open, so only the fixed wording around it is compared.
    EXPECT_TRUE(toasts.toasts().at(1).message.startsWith("Unable to paste as "));
    EXPECT_TRUE(toasts.toasts().at(1).message.endsWith(" is not running"));
    EXPECT_EQ(manager().savedPasteResults().size(), 1);
    EXPECT_EQ(b.text(), QString());
}

TEST_F(PasteResultDesktopTest, TheDetailFollowsThePointerAndAClickPinsIt)
{
    // Reads the clipboard back later, to check what the copy button put there.
    ClipboardOwner reader;
    ASSERT_TRUE(reader.start());
    trackA(QStringLiteral("a <b>bold</b> answer"));
    // The request below takes its application from the focused window, so B has to be confirmed in
    // front first.
    ASSERT_TRUE(bringToFront(b));
    // Its key sorts after A's: A's row is the first.
    manager().trackPasteRequest(QStringLiteral("z.other"), QStringLiteral("Notes B"), std::nullopt,
                                windowSystem.focusedWindow()->application, b.windowId());
    manager().savePasteResult(QStringLiteral("plain answer"), QStringLiteral("z.other"), QStringLiteral("Notes B"));
    ASSERT_TRUE(waitUntil([&] { return listShows(2); }));

    const QRect list = manager().currentPopup()->geometry();
    pointer.moveTo(rows().at(0)->mapToGlobal(QPoint(20, 16)));
    ASSERT_TRUE(waitUntil([&] { return manager().detailPopup() != nullptr; }));
    // QRect::bottom() is the last row of pixels inside the rectangle, so the 1 steps just below
    // the list and the 4 is the gap. A list at y 100 with height 50 has its bottom at 149, and the
    // detail belongs at 154.
    EXPECT_EQ(manager().detailPopup()->pos(), QPoint(list.x(), list.bottom() + 1 + 4));
    EXPECT_EQ(manager().currentlyHoveredKey(), rows().at(0)->objectName());

    // Row to row: the detail never goes in between.
    const QString second = rows().at(1)->objectName();
    pointer.moveTo(rows().at(1)->mapToGlobal(QPoint(20, 16)));
    EXPECT_TRUE(waitUntil([&] {
        // Checked on each poll and not only at the end, so a detail that closes and reopens on the
        // way to the second row is noticed when a poll falls in between.
        EXPECT_NE(manager().detailPopup(), nullptr);
        return manager().currentlyHoveredKey() == second;
    }));

    // A point expected to lie outside both the list and the detail, so that the hover ends.
    pointer.moveTo(QPoint(5, 700));
    EXPECT_TRUE(waitUntil([&] { return manager().detailPopup() == nullptr; }, 2s));
    // Exactly one line means that the hide delay ran to its end once for the second row.
    EXPECT_EQ(log.linesContaining("Hide delay finished for key " + second).size(), 1);

    // A click pins the detail until its "✕".
    pointer.click(rows().at(0)->mapToGlobal(QPoint(20, 16)));
    ASSERT_TRUE(waitUntil([&] { return manager().selectedKey().has_value() && manager().detailPopup(); }));
    pointer.moveTo(QPoint(5, 700));
    // That something does not happen can't be polled for, so a fixed time passes before the detail
    // is looked for again.
    QCoro::waitFor(QCoro::sleepFor(300ms));
    ASSERT_NE(manager().detailPopup(), nullptr);

    // Copying HTML gives plain text only.
    pointer.click(centreOf(manager().detailPopup()->findChild<QPushButton*>(QStringLiteral("copy"))));
    ASSERT_TRUE(waitUntil([&] {
        // The plain text is the result as it was saved, with the "<b>" tags still in it.
        const auto formats = reader.read();
        return formats && formats->value("text/plain") == "a <b>bold</b> answer";
    }));
    EXPECT_FALSE(reader.read()->contains("text/html"));

    pointer.click(centreOf(manager().detailPopup()->findChild<QPushButton*>(QStringLiteral("close"))));
    // Closing must clear the selection along with the popup.
    EXPECT_TRUE(waitUntil([&] { return manager().detailPopup() == nullptr && !manager().selectedKey(); }));
}

// Runs in a process of its own (as CTest runs every test): it checks that the web engine comes
// only with the first HTML preview.
TEST_F(PasteResultDesktopTest, HtmlInTheDetailRunsNothingAndNeverNavigates)
{
    ASSERT_FALSE(HTMLStringView::isEngineLoaded());
    EXPECT_TRUE(ProcessTree::webEngineProcessesOf(QCoreApplication::applicationPid()).isEmpty());
    trackA(QStringLiteral("<p id=\"p\">before</p><img src=x onerror=\"document.title='pwned'\">"
                          "<a id=\"https\" href=\"https://example.com/x\">web</a>"
                          "<a id=\"blank\" target=\"_blank\" href=\"https://example.com/blank\">new</a>"
                          "<a id=\"file\" href=\"file:///etc/passwd\">file</a>"
                          "<a id=\"js\" href=\"javascript:document.title='js'\">js</a>"));
    // A saved HTML result in the list must not start the engine; only the detail opened below
    // does.
    EXPECT_TRUE(ProcessTree::webEngineProcessesOf(QCoreApplication::applicationPid()).isEmpty());

    pointer.moveTo(rows().at(0)->mapToGlobal(QPoint(20, 16)));
    ASSERT_TRUE(waitUntil([&] { return manager().detailPopup() != nullptr; }));
    pointer.click(rows().at(0)->mapToGlobal(QPoint(20, 16)));
    ASSERT_TRUE(waitUntil([&] { return manager().selectedKey().has_value() && manager().detailPopup(); }));
    auto* view = manager().detailPopup()->findChild<HTMLStringView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(HTMLStringView::isEngineLoaded());

    auto evaluate = [&](const QString& script) {
        // The result is shared with the callback because an answer may come after the wait has
        // timed out and this call has returned. The optional tells "no answer yet" from an answer
        // that is an invalid QVariant.
        const auto result = std::make_shared<std::optional<QVariant>>();
        view->evaluate(script, [result](const QVariant& value) { *result = value; });
        EXPECT_TRUE(waitUntil([&] { return result->has_value(); }));
        return result->value_or(QVariant());
    };
    // The view exists before its document has loaded, so the links can't be clicked until the
    // first paragraph is found.
    ASSERT_TRUE(waitUntil([&] { return evaluate("document.getElementById('p') !== null").toBool(); }, 10s));
    const QVariant page = evaluate("location.href");
    for (const char* id : {"https", "blank", "file", "js"}) {
        // The closing "true" gives each script a plain value to return, whatever the click does.
        evaluate(QStringLiteral("document.getElementById('%1').click(); true").arg(QLatin1String(id)));
    }
    EXPECT_TRUE(waitUntil([&] { return workspace.openedUrls.size() == 2; }, 5s));
    // Two opened links satisfy the wait above; this pause gives a wrongly opened third one time to
    // show up before the exact comparison.
    QCoro::waitFor(QCoro::sleepFor(300ms));
    // The web links go to the workspace in the order they were clicked, the one for a new window
    // included; the file and script links must add nothing.
    EXPECT_EQ(workspace.openedUrls, (QList<QUrl>{QUrl("https://example.com/x"), QUrl("https://example.com/blank")}));
    EXPECT_EQ(evaluate("location.href"), page);
    EXPECT_TRUE(evaluate("document.getElementById('p') !== null").toBool());
    // The image's error handler would set the title to "pwned" and the script link would set it to
    // "js", so the title shows whether either ran.
    EXPECT_NE(evaluate("document.title").toString(), "pwned");
    EXPECT_NE(evaluate("document.title").toString(), "js");
}
