/*
 * Drives "Paste to App" from the click in the transcript to the text arriving in another
 * application's field. The fixture mixes real and scripted parts: window system, clipboard,
 * keyboard and pointer belong to the X11 display, while the answers come from lines put into the
 * test bed. The target application must be started and focused before the popup is presented,
 * since the popup takes it as the application to paste into. Each turn then streams an answer,
 * waits for its button, clicks it, and checks the field, the clipboard and the return of the
 * focus.
 */
#include "HintPopupControllerTestBed.h"
#include "HintPopupWindowTestBed.h"
#include "PageProbe.h"
#include "TypingTarget.h"
#include "X11TestPointer.h"
#include "X11TestWindows.h"

#include "platform/WindowSystem.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/X11Pasteboard.h"
#include "popup/HintPopupController.h"
#include "popup/HintPopupViewModel.h"
#include "popup/HintPopupWidgetPanel.h"
#include "popup/HintPopupWindow.h"
#include "popup/HistorySectionView.h"
#include "ui/HTMLStringView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The whole popup over the typing-target application: its real window with the transcript on the
// web engine, the display's window system, clipboard and keyboard; only the backend's stream is
// scripted.
class AgentPasteDesktopTest : public ::testing::Test {
protected:
    HintPopupControllerServices controllerServices()
    {
        // Has to be set before bed.services() is called, so that the services handed out are built
        // with the real window system.
        bed.windowSystem = &WindowSystem::shared();
        HintPopupControllerServices made = bed.services();
        // Keeps a pointer to the window it makes, which is how the tests reach the real window
        // behind the controller's panel.
        made.makePanel = [this](HintPopupViewModel& viewModel, std::function<void()> close,
                                std::function<void()> enter) -> std::unique_ptr<HintPopupPanel> {
            window = new HintPopupWindow(viewModel, std::move(close), std::move(enter), windowBed.services());
            return std::make_unique<HintPopupWidgetPanel>(window, WindowSystem::shared());
        };
        made.pointerPosition = [] { return QPoint(900, 500); };
        return made;
    }
    HintPopupServices viewModelServices()
    {
        // Everything comes from the test bed's fakes except the pasteboard and the keyboard, which
        // are the real ones. Designated initializers must keep the order in which the struct
        // declares its members.
        const HintPopupServices fakes = bed.popup.services();
        return HintPopupServices{
            .logger = fakes.logger,
            .config = fakes.config,
            .userDefaults = fakes.userDefaults,
            .notifications = fakes.notifications,
            .hintHistory = fakes.hintHistory,
            .pasteboard = pasteboard,
            .keyboard = keyboard,
            .spellbook = fakes.spellbook,
            .selectedText = fakes.selectedText,
            .accessibilityInfo = fakes.accessibilityInfo,
            .trackPasteToApp = fakes.trackPasteToApp,
            .pasteText = fakes.pasteText,
            .now = fakes.now,
            .spreadsheetURLPrefix = fakes.spreadsheetURLPrefix,
        };
    }
    HintPopupViewModel& model() { return controller->viewModel(); }
    // Makes a new probe at each call, for the view there is now. The window and its HTML view must
    // exist already, so the test waits for htmlView() first.
    PageProbe page() { return PageProbe(window->historySection()->htmlView()); }

    // An agent answer whose suggestion is `suggestion`, streamed into a new turn.
    void answer(const QString& question, const QString& suggestion)
    {
        const int before = int(model().turns().size());
        // The scripted stream has to be in place before the question is sent. Building the second
        // line with QJsonDocument escapes the suggestion's line breaks and quotes, which would
        // otherwise break the one-line JSON.
        bed.lines = {
            QStringLiteral(R"({"result":"Here is something you can paste."})"),
            QString::fromUtf8(
                QJsonDocument(QJsonObject{{QStringLiteral("paste"), suggestion}}).toJson(QJsonDocument::Compact))};
        model().setHintInput(question);
        controller->triggerEnterActionAsync();
        // Waits for both the turn and the controller to finish, so the next question does not meet
        // a running stream. On failure the assertion leaves only this helper, not the calling
        // test.
        ASSERT_TRUE(waitUntil([&] {
            return model().turns().size() == before + 1 && !model().turns().last().isStreaming &&
                   !controller->isChatStreaming();
        }));
    }

    HintPopupControllerTestBed bed;
    X11Pasteboard pasteboard;
    X11Keyboard keyboard;
    HintPopupWindowTestBed windowBed{bed.popup, pasteboard};
    HintPopupWindow* window = nullptr;
    // Declared after the beds, pasteboard, keyboard and window pointer that its services use, so
    // they are ready when it is built and outlive it when the fixture is destroyed.
    std::unique_ptr<HintPopupController> controller =
        std::make_unique<HintPopupController>(controllerServices(), viewModelServices());
    X11TestPointer pointer;
};

} // namespace

// A plain suggestion offered as HTML too would lose its line break in the rich field; one with
// markup keeps it. Each paste hands the keyboard back to the popup, so the second one is pressed
// there like the first.
TEST_F(AgentPasteDesktopTest, PasteToAppPutsEachSuggestionIntoTheServedFieldAndComesBack)
{
    TypingTarget target;
    ASSERT_TRUE(target.start());
    ASSERT_TRUE(X11TestWindows::focusIsOn(target.windowId()));
    // Set up before the popup is presented, so that a signal sent during the call is not missed.
    QSignalSpy shown(controller.get(), &HintPopupController::popupShown);
    controller->presentPopup(HintPopupViewModel::agentMode, true);
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty() && window->isActiveWindow(); }));
    ASSERT_TRUE(controller->originatingApp().has_value());
    ASSERT_EQ(controller->originatingApp()->id, target.windowId());

    struct Case {
        const char* label;
        QString suggestion;
        QString fieldText;
        bool offeredAsHtml;
    };
    const Case cases[] = {
        {"plain lines", QStringLiteral("Thanks, Anna!\nSee you Thursday."),
         QStringLiteral("Thanks, Anna!\nSee you Thursday."), false},
        {"markup", QStringLiteral("<b>Agenda</b> attached"), QStringLiteral("Agenda attached"), true},
    };
    // The field is never cleared, so the expected text grows: after the second turn it is "Thanks,
    // Anna!\nSee you Thursday.Agenda attached".
    QString expected;
    for (int turn = 0; turn < int(std::size(cases)); ++turn) {
        const Case& c = cases[turn];
        SCOPED_TRACE(c.label);
        answer(QStringLiteral("Draft a reply %1").arg(turn), c.suggestion);
        ASSERT_TRUE(waitUntil([&] { return window->historySection()->htmlView() != nullptr; }));
        // The first turn's button is still in the transcript during the second, so the button is
        // chosen by its turn index.
        const QString button = QStringLiteral("button[data-turn-index='%1']").arg(turn);
        ASSERT_TRUE(page().waitFor(QStringLiteral("document.querySelector(\"%1\") !== null").arg(button)));

        pointer.click(page().screenCentreOf(button));
        expected += c.fieldText;
        EXPECT_TRUE(target.waitForText(expected)) << target.text().toStdString();
        const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(offered, nullptr);
        EXPECT_EQ(offered->hasHtml(), c.offeredAsHtml) << offered->formats().join(u',').toStdString();
        EXPECT_EQ(offered->text(), c.fieldText) << "the plain flavour is the text a reader sees";
        if (c.offeredAsHtml) {
            EXPECT_EQ(offered->html(), c.suggestion);
            // The target reports its field as HTML; the weight 700 there shows that it took the
            // markup and not just the plain text.
            EXPECT_TRUE(
                target.state().value(QStringLiteral("html")).toString().contains(QStringLiteral("font-weight:700")));
        }
        EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); })) << "the popup has the keyboard again";
        EXPECT_TRUE(window->isVisible());
    }
    // The use is counted on the turn after the paste.
    EXPECT_TRUE(waitUntil([&] { return bed.popup.pastesTracked.size() == 2; })) << bed.popup.pastesTracked.size();
}
