#include "HintPopupTestBed.h"
#include "PageProbe.h"
#include "TypingTarget.h"
#include "X11TestPointer.h"
#include "fakes/FakeWorkspace.h"

#include "core/ResourceManager.h"
#include "popup/CustomTextField.h"
#include "popup/HintPopupViewModel.h"
#include "popup/HintPopupWindow.h"
#include "popup/HTMLStringView.h"
#include "popup/HistorySectionView.h"

#include <QCoreApplication>
#include <QDir>
#include <QScreen>
#include <QToolButton>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

// Whether anything is drawn on the image's background (its top-left pixel).
bool hasInk(const QImage& image)
{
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
        window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window.setGeometry(80, 60, 400, 540);
    }
    void showWindow()
    {
        window.show();
        window.raise();
        window.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    }
    QImage grab(const QRect& area)
    {
        return window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    }
    // The page draws a little after its content is in place: the transcript must show some.
    void screenshot(const char* name)
    {
        QCoreApplication::processEvents();
        if (HTMLStringView* view = window.historySection()->htmlView()) {
            const QRect area(view->mapToGlobal(QPoint()), view->size());
            EXPECT_TRUE(waitUntil([&] { return hasInk(grab(area)); }));
        }
        const QImage image = grab(window.frameGeometry());
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + QStringLiteral("/popup-") + QLatin1String(name) + QStringLiteral(".png")));
    }
    PageProbe page() { return PageProbe(window.historySection()->htmlView()->findChild<QWebEngineView*>()); }
    void answerTurn(const QString& query, const QString& answer, const std::optional<QString>& suggestion = std::nullopt)
    {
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

    HintPopupTestBed bed;
    HintPopupViewModel model{&bed.host, bed.services()};
    FakeWorkspace workspace;
    ResourceManager resources{QStringLiteral(QUORBELLE_TEST_RESOURCE_DIR), bed.spells.bed.log.logger()};
    HintPopupWindow window{model, [] {}, [] {},
                           HintPopupWindowServices{workspace, bed.pasteboard, resources, bed.config,
                                                   bed.spells.bed.log.logger()}};
};

TEST_F(HintPopupWindowDesktopTest, AnEmptyWriteWindowTakesTheKeyboardInItsInput)
{
    showWindow();
    EXPECT_TRUE(waitUntil([&] { return window.inputField()->hasFocus(); }));
    EXPECT_EQ(window.inputField()->placeholderText(), QStringLiteral("Write anything with Quorbelle (⇅ for history)"));
    EXPECT_FALSE(window.sendButton()->isEnabled());
    EXPECT_EQ(window.historySection()->htmlView(), nullptr);
    screenshot("write-empty");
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
    ASSERT_TRUE(waitUntil([&] { return window.historySection()->htmlView() != nullptr; }));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('content').textContent.indexOf('Thursday') >= 0")));
    EXPECT_TRUE(window.stopButton()->isVisible());
    EXPECT_FALSE(window.sendButton()->isVisible());
    EXPECT_EQ(window.stopButton()->toolTip(), QStringLiteral("Stop Generation"));
    screenshot("streaming");
}

TEST_F(HintPopupWindowDesktopTest, AnErrorBannerStandsAboveTheInput)
{
    model.switchToMode(HintPopupViewModel::agentMode);
    model.updateInitialSelection(QStringLiteral("Quarterly numbers\nRevenue\t120"));
    model.setErrorMessage(QStringLiteral("**Error:** The agent could not be reached. Please try again."));
    model.setWarningMessage(QStringLiteral("The window changed since the last answer."));
    showWindow();
    ASSERT_TRUE(waitUntil([&] { return window.historySection()->htmlView() != nullptr; }));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('content').textContent.indexOf('Revenue') >= 0")));
    screenshot("error-banner");
}

TEST_F(HintPopupWindowDesktopTest, AnAgentSuggestionPastesFromItsButton)
{
    bed.serve(HintPopupTestBed::application(QStringLiteral("Editor")));
    model.updateOriginatingApp(HintPopupTestBed::application(QStringLiteral("Editor")));
    model.switchToMode(HintPopupViewModel::agentMode);
    showWindow();
    answerTurn(QStringLiteral("Draft a reply"), QStringLiteral("Here is a short reply you can send."),
               QStringLiteral("Thanks, Thursday works for me."));
    ASSERT_TRUE(waitUntil([&] { return window.historySection()->htmlView() != nullptr; }));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.querySelector('button') !== null")));
    screenshot("agent-suggestion");

    X11TestPointer().click(page().screenCentreOf(QStringLiteral("button")));
    EXPECT_TRUE(waitUntil([&] { return bed.pasteboard.text() == QStringLiteral("Thanks, Thursday works for me."); }));
    EXPECT_EQ(bed.host.activations, 1);
}

} // namespace
