#include "HintPopupControllerTestBed.h"
#include "TypingTarget.h"
#include "X11TestKeys.h"
#include "X11TestPointer.h"

#include "popup/HintPopupController.h"
#include "popup/HintPopupWidgetPanel.h"
#include "popup/PopupPlacement.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The popup's controller on the test display: the real window system, a pointer and keys played
// as the user's, and a plain window with an input field standing in for the popup's views.
class HintPopupControllerDesktopTest : public ::testing::Test {
protected:
    HintPopupControllerServices services()
    {
        HintPopupControllerServices made = bed.services();
        HintPopupControllerServices real{
            .logger = made.logger,
            .userDefaults = made.userDefaults,
            .windowSystem = WindowSystem::shared(),
            .toasts = made.toasts,
            .ownProcessId = QCoreApplication::applicationPid(),
            .makePanel = [this](HintPopupViewModel&, std::function<void()>,
                                std::function<void()>) -> std::unique_ptr<HintPopupPanel> {
                ++panelsMade;
                auto* window = new QWidget;
                auto* layout = new QVBoxLayout(window);
                input = new QLineEdit(window);
                layout->addWidget(input);
                return std::make_unique<HintPopupWidgetPanel>(window, WindowSystem::shared());
            },
            .pointerPosition = [] { return QCursor::pos(); },
            .closeLargePreview = {},
        };
        real.deviceId = made.deviceId;
        real.currentSessionId = made.currentSessionId;
        real.currentSessionContentPaths = made.currentSessionContentPaths;
        real.activeWindowInfo = made.activeWindowInfo;
        real.agentChatStream = made.agentChatStream;
        real.trackAgenticQuery = made.trackAgenticQuery;
        real.now = made.now;
        return real;
    }
    QWidget* popupWindow() const
    {
        auto* panel = static_cast<HintPopupWidgetPanel*>(controller->panel());
        return panel ? panel->widget() : nullptr;
    }
    bool focusIsOn(quint64 window)
    {
        return waitUntil([&] {
            const std::optional<FocusedWindow> focused = WindowSystem::shared().focusedWindow();
            return focused && focused->id == window;
        });
    }
    void open()
    {
        QSignalSpy shown(controller.get(), &HintPopupController::popupShown);
        controller->presentPopup(true);
        ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
        ASSERT_TRUE(waitUntil([&] { return popupWindow()->isActiveWindow(); }));
    }

    HintPopupControllerTestBed bed;
    int panelsMade = 0;
    QLineEdit* input = nullptr;
    std::unique_ptr<HintPopupController> controller =
        std::make_unique<HintPopupController>(services(), bed.popup.services());
    X11TestPointer pointer;
    X11TestKeys keys;
};

} // namespace

TEST_F(HintPopupControllerDesktopTest, OpensBesideThePointerAndEscapeGivesTheKeyboardBack)
{
    TypingTarget target;
    ASSERT_TRUE(target.start());
    const QPoint at(300, 200);
    pointer.moveTo(at);
    ASSERT_TRUE(waitUntil([&] { return QCursor::pos() == at; }));
    ASSERT_TRUE(focusIsOn(target.windowId()));

    open();
    EXPECT_EQ(controller->originatingApp()->id, target.windowId());
    const std::optional<QRect> visible = WindowSystem::shared().mainScreenVisibleFrame();
    ASSERT_TRUE(visible);
    EXPECT_TRUE(waitUntil([&] {
        return popupWindow()->frameGeometry().topLeft() ==
               PopupPlacement::nearPointer(*visible, at, popupWindow()->size());
    })) << popupWindow()->frameGeometry().x() << "," << popupWindow()->frameGeometry().y();
    EXPECT_EQ(popupWindow()->size(), QSize(400, 120));

    keys.hold(QStringLiteral("Escape"));
    keys.letGo(QStringLiteral("Escape"));
    EXPECT_TRUE(waitUntil([&] { return !popupWindow()->isVisible(); }));
    EXPECT_TRUE(focusIsOn(target.windowId()));
    EXPECT_TRUE(target.text().isEmpty()) << "the Escape stayed with the popup";
}

TEST_F(HintPopupControllerDesktopTest, FollowsTheWindowsTheUserGoesToButNeverOurs)
{
    TypingTarget first;
    ASSERT_TRUE(first.start(TypingTarget::Field::richText, QStringLiteral("First")));
    TypingTarget second;
    ASSERT_TRUE(second.start(TypingTarget::Field::richText, QStringLiteral("Second")));
    ASSERT_TRUE(focusIsOn(second.windowId())) << "the window manager has made it the active window";
    open();
    EXPECT_EQ(controller->originatingApp()->id, second.windowId());

    QWidget ours;
    ours.resize(200, 100);
    ours.show();
    ours.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return ours.isActiveWindow(); }));
    QTest::qWait(3 * int(HintPopupController::kFrontWindowPoll.count()));
    EXPECT_EQ(controller->originatingApp()->id, second.windowId()) << "our own window is never served";

    RunningApplication firstApp;
    firstApp.processIdentifier = first.processIdentifier();
    WindowSystem::shared().activate(firstApp, first.windowId());
    EXPECT_TRUE(waitUntil([&] { return controller->originatingApp()->id == first.windowId(); }));
}

TEST_F(HintPopupControllerDesktopTest, TwoQuickOpeningsLeaveOnePanelAndOneKeyFilter)
{
    TypingTarget target;
    ASSERT_TRUE(target.start());
    controller->presentPopup(true);
    controller->presentPopup(QStringLiteral("Ask"), true);
    ASSERT_TRUE(waitUntil([&] { return popupWindow() && popupWindow()->isActiveWindow(); }));
    QTest::qWait(200);
    EXPECT_EQ(panelsMade, 1);
    const QWidgetList tops = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(tops.begin(), tops.end(), [](QWidget* w) { return w->isVisible(); }), 1);

    // Return in the input runs the Enter action once: an empty Write input with preview on asks
    // for nothing, so the popup stays and nothing is sent.
    keys.hold(QStringLiteral("Return"));
    keys.letGo(QStringLiteral("Return"));
    QTest::qWait(200);
    EXPECT_TRUE(popupWindow()->isVisible());
    EXPECT_EQ(bed.popup.spells.bed.log.linesContaining(QStringLiteral("🎯 Enter key detected by monitor")).size(), 1);
}
