/*
 * Opens the popup next to other windows on the test display and checks where it appears, which
 * window counts as the originating one, and where the keyboard goes. The tests leave
 * withPopupWindow false, so the panel is the plain window with an input field. Results that arrive
 * through the window system are polled with waitUntil, while fixed waits leave time for something
 * unwanted to happen.
 */
#include "HintPopupControllerDesktopFixture.h"

#include "popup/PopupPlacement.h"

#include <QApplication>
#include <QTest>

using namespace std::chrono_literals;

namespace {

class HintPopupControllerDesktopTest : public HintPopupControllerDesktopFixture {};

} // namespace

TEST_F(HintPopupControllerDesktopTest, OpensBesideThePointerAndEscapeGivesTheKeyboardBack)
{
    TypingTarget target;
    ASSERT_TRUE(target.start());
    const QPoint at(300, 200);
    pointer.moveTo(at);
    // The controller reads the pointer through QCursor::pos(), so the popup is opened only once
    // that reports the new place.
    ASSERT_TRUE(waitUntil([&] { return QCursor::pos() == at; }));
    ASSERT_TRUE(X11TestWindows::focusIsOn(target.windowId()));

    open();
    EXPECT_EQ(controller->originatingApp()->id, target.windowId());
    const std::optional<QRect> visible = WindowSystem::shared().mainScreenVisibleFrame();
    ASSERT_TRUE(visible);
    // The expected corner is worked out again at each poll from the window's current size, so a
    // late resize or move by the window manager is allowed for.
    EXPECT_TRUE(waitUntil([&] {
        return popupWindow()->frameGeometry().topLeft() ==
               PopupPlacement::nearPointer(*visible, at, popupWindow()->size());
    })) << popupWindow()->frameGeometry().x()
        << "," << popupWindow()->frameGeometry().y();
    EXPECT_EQ(popupWindow()->size(), QSize(400, 120));

    keys.hold(QStringLiteral("Escape"));
    keys.letGo(QStringLiteral("Escape"));
    EXPECT_TRUE(waitUntil([&] { return !popupWindow()->isVisible(); }));
    EXPECT_TRUE(X11TestWindows::focusIsOn(target.windowId()));
    EXPECT_TRUE(target.text().isEmpty()) << "the Escape stayed with the popup";
}

TEST_F(HintPopupControllerDesktopTest, FollowsTheWindowsTheUserGoesToButNeverOurs)
{
    TypingTarget first;
    ASSERT_TRUE(first.start(TypingTarget::Field::richText, QStringLiteral("First")));
    TypingTarget second;
    ASSERT_TRUE(second.start(TypingTarget::Field::richText, QStringLiteral("Second")));
    ASSERT_TRUE(X11TestWindows::focusIsOn(second.windowId())) << "the window manager has made it the active window";
    open();
    EXPECT_EQ(controller->originatingApp()->id, second.windowId());

    // Announcements reach their observers in the order they began observing: once this one has
    // heard that our window is active, so has the popup.
    QObject listener;
    bool heardOurs = false;
    QWidget ours;
    WindowSystem::shared().observeActivations(&listener, [&] {
        const std::optional<FocusedWindow> focused = WindowSystem::shared().focusedWindow();
        // Once true it stays true, even if a later announcement names another window or none.
        heardOurs = heardOurs || (focused && focused->id == ours.winId());
    });
    ours.resize(200, 100);
    ours.show();
    ours.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return heardOurs; }));
    EXPECT_EQ(controller->originatingApp()->id, second.windowId()) << "our own window is never served";

    RunningApplication firstApp;
    firstApp.processIdentifier = first.processIdentifier();
    WindowSystem::shared().activate(firstApp, first.windowId());
    // Having ignored our own window, the controller still follows the next foreign one.
    EXPECT_TRUE(waitUntil([&] { return controller->originatingApp()->id == first.windowId(); }));
}

TEST_F(HintPopupControllerDesktopTest, TwoQuickOpeningsLeaveOnePanelAndOneKeyFilter)
{
    TypingTarget target;
    ASSERT_TRUE(target.start());
    // Nothing here waits between the two calls, so the second opening is asked for before the test
    // has seen the first one finish.
    controller->presentPopup(true);
    controller->presentPopup(QStringLiteral("Ask"), true);
    ASSERT_TRUE(waitUntil([&] { return popupWindow() && popupWindow()->isActiveWindow(); }));
    QTest::qWait(200);
    EXPECT_EQ(panelsMade, 1);
    const QWidgetList tops = QApplication::topLevelWidgets();
    // A leftover second panel would be another visible top-level widget and make this 2.
    EXPECT_EQ(std::count_if(tops.begin(), tops.end(), [](QWidget* w) { return w->isVisible(); }), 1);

    // Return in the input runs the Enter action once: an empty Write input with preview on asks
    // for nothing, so the popup stays and nothing is sent.
    keys.hold(QStringLiteral("Return"));
    keys.letGo(QStringLiteral("Return"));
    QTest::qWait(200);
    EXPECT_TRUE(popupWindow()->isVisible());
    // Each key filter that saw the Return would log its own line, so a doubled filter would give
    // 2.
    EXPECT_EQ(bed.popup.spells.bed.log.linesContaining(QStringLiteral("🎯 Enter key detected by monitor")).size(), 1);
}
