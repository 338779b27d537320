/*
 * Runs the accepted preview's whole way back into the target application: bring its window to the
 * front, close the popup, take a picture, paste, take another picture and compare. The fixture
 * replaces the surroundings with fakes and callbacks that write into one list of events, so the
 * tests can check the order across them. Different pictures together with a paste that reached the
 * window mean success; otherwise the popup comes back with an error banner. A target that is gone
 * or cannot be activated ends the run earlier, with a toast and the popup left open.
 */
#include "CapturedLog.h"
#include "LogLines.h"
#include "TypingTarget.h"
#include "fakes/FakeWindowSystem.h"
#include "fakes/RecordingToastPresenter.h"

#include "popup/PreviewPasteBack.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Images of the same colour are equal and those of different colours are not, which is all the
// comparison before and after a paste needs.
QImage plain(QColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class PreviewPasteBackTest : public ::testing::Test {
protected:
    // The target is window 77 of process 5150, and its entry in windowFrames is what makes it
    // exist for the fake. The focus starts on the popup's own window, 99, so a paste has to switch
    // windows first.
    PreviewPasteBackTest()
    {
        target.application.processIdentifier = 5150;
        target.application.bundleIdentifier = QStringLiteral("org.example.Editor");
        target.id = 77;
        windows.windowFrames.insert(77, WindowFrame{QRect(0, 0, 800, 600), false});
        windows.focused = FocusedWindow{99, QStringLiteral("Chat"), popupApplication()};
    }

    static RunningApplication popupApplication()
    {
        RunningApplication us;
        us.processIdentifier = 1;
        return us;
    }

    // The lambdas capture the fixture, so a test can change captures or pasteReaches after
    // pasteBack is built and still affect the next run. The waits are a few milliseconds, with 300
    // ms at most for the activation, because the tests sit through them in real time.
    PreviewPasteBack::Services services()
    {
        return PreviewPasteBack::Services{
            .logger = log.logger(),
            .windowSystem = windows,
            .toasts = toasts,
            .showCursorOverlay = [this] { events << QStringLiteral("overlay shown"); },
            .hideCursorOverlay = [this] { events << QStringLiteral("overlay hidden"); },
            .closeLargePreview = [this] { events << QStringLiteral("preview closed"); },
            .closePopup = [this]() -> QCoro::Task<> {
                events << QStringLiteral("popup closed");
                co_return;
            },
            .reopenPopup = [this](std::optional<QPoint> origin) -> QCoro::Task<> {
                events << QStringLiteral("popup reopened at %1,%2").arg(origin->x()).arg(origin->y());
                co_return;
            },
            .showErrorBanner = [this](const QString& message) { events << QStringLiteral("banner ") + message; },
            .captureFrontWindow = [this]() -> QCoro::Task<std::optional<QImage>> {
                events << QStringLiteral("capture");
                // Pictures are handed out in order, the one before the paste first. An empty list
                // answers like a failed capture, so a run that takes more pictures than the test
                // supplied cannot pass as a success.
                co_return captures.isEmpty() ? std::nullopt : std::optional(captures.takeFirst());
            },
            .pasteText = [this](QString text, quint64 window) -> QCoro::Task<bool> {
                events << QStringLiteral("paste text %1 into %2").arg(text).arg(window);
                co_return pasteReaches;
            },
            .pasteImage = [this](QString base64, quint64 window) -> QCoro::Task<bool> {
                events << QStringLiteral("paste image %1 into %2").arg(base64).arg(window);
                co_return true;
            },
            .trackPasteToApp = [this](const AnalyticsManager::PasteToApp& paste) { tracked << paste; },
            .activationLimit = 300ms,
            .activationPoll = 10ms,
            .pasteDelay = 10ms,
            .verificationDelay = 10ms,
        };
    }

    // Starts a run and returns without waiting for its end. The event holds only the mode and
    // request identifier; the source and pasted text that a test finds in tracked are filled in by
    // acceptPastePreview.
    void accept(const QString& content = QStringLiteral("Dear team"), bool isImage = false)
    {
        AnalyticsManager::PasteToApp event;
        event.mode = QStringLiteral("Write");
        event.agentRequestId = QStringLiteral("req-1");
        pasteBack.acceptPastePreview(content, isImage, target, QPoint(300, 200), event);
    }

    // The run goes on in coroutines after accept() returns, so results may be checked only once
    // this has returned true.
    bool waitForEnd()
    {
        return waitUntil([&] { return !pasteBack.isRunning(); });
    }

    CapturedLog log;
    FakeWindowSystem windows;
    RecordingToastPresenter toasts;
    FocusedWindow target;
    QStringList events;
    QList<std::optional<QImage>> captures;
    QList<AnalyticsManager::PasteToApp> tracked;
    // What the paste answers: false when its chord was never fetched.
    bool pasteReaches = true;
    // Declared last on purpose: members are built in order, and services() hands out log, windows
    // and toasts. It is also destroyed first, before the objects its callbacks use.
    PreviewPasteBack pasteBack{services()};
};

TEST_F(PreviewPasteBackTest, APasteThatChangesTheWindowClosesThePopup)
{
    captures = {plain(Qt::white), plain(Qt::black)};
    accept();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(windows.activations.size(), 1);
    EXPECT_EQ(windows.activations.first().second, 77u);
    // The preview and popup are closed before the first picture, so neither is on screen while the
    // pictures are compared. The same two closings come again at the end, once the check has
    // succeeded.
    EXPECT_EQ(events,
              QStringList({QStringLiteral("overlay shown"), QStringLiteral("overlay hidden"),
                           QStringLiteral("preview closed"), QStringLiteral("popup closed"), QStringLiteral("capture"),
                           QStringLiteral("paste text Dear team into 77"), QStringLiteral("capture"),
                           QStringLiteral("preview closed"), QStringLiteral("popup closed")}));
    ASSERT_EQ(tracked.size(), 1);
    EXPECT_EQ(tracked.first().source, QStringLiteral("hint_popup_accept_paste_preview"));
    EXPECT_EQ(tracked.first().pasteText, QStringLiteral("Dear team"));
    EXPECT_EQ(tracked.first().mode, QStringLiteral("Write"));
    EXPECT_EQ(tracked.first().agentRequestId, QStringLiteral("req-1"));
    EXPECT_TRUE(toasts.toasts().isEmpty());
    EXPECT_GE(
        lineOf(logMessages(log.lines()), QStringLiteral("INFO Screenshot verification: screenshots differ – success")),
        0);
}

TEST_F(PreviewPasteBackTest, APasteThatChangesNothingOrCannotBeCheckedReopensThePopupWithTheBanner)
{
    const QString banner = QStringLiteral("banner Paste failed: please re-select the paste area in the target app");
    const QString reopened = QStringLiteral("popup reopened at 300,200");
    struct Case {
        const char* name;
        QList<std::optional<QImage>> captures;
        bool pasted;
        bool pasteReaches = true;
    };
    // The second column of outcomes tells whether the paste was attempted. A missing first picture
    // stops the run before the paste, since there would be nothing to compare with; a missing
    // second one is noticed only afterwards. All four rows must end alike.
    const QList<Case> cases = {
        {"the same picture before and after", {plain(Qt::white), plain(Qt::white)}, true},
        {"no capture before the paste", {std::nullopt}, false},
        {"no capture after the paste", {plain(Qt::white), std::nullopt}, true},
        // The window changed, but the paste was never fetched: whatever changed it, it was not the answer.
        {"a paste that never reached the window", {plain(Qt::white), plain(Qt::black)}, true, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        events.clear();
        // The previous round activated the target, so the focus is put back on the popup to make
        // this round switch windows again.
        windows.focused = FocusedWindow{99, QStringLiteral("Chat"), popupApplication()};
        captures = each.captures;
        pasteReaches = each.pasteReaches;
        accept();
        ASSERT_TRUE(waitForEnd());
        // The log is not cleared between rounds, so this covers the rounds already run as well.
        EXPECT_TRUE(log.linesContaining("Paste verification succeeded").isEmpty());
        EXPECT_EQ(events.contains(QStringLiteral("paste text Dear team into 77")), each.pasted);
        // Guards the next line, where a shorter list would give a negative start position.
        ASSERT_GE(events.size(), 2);
        // Only the last two events are compared, because what comes before them differs from row
        // to row. The popup must be back before the banner is shown in it.
        EXPECT_EQ(events.mid(events.size() - 2), QStringList({reopened, banner}));
    }
}

TEST_F(PreviewPasteBackTest, NothingIsPastedWhenTheTargetIsGoneOrNeverComesToTheFront)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString toast;
        // A target that no longer exists is not tracked as a paste, while a failed switch to an
        // existing one is.
        bool tracked;
    };
    const QList<Case> cases = {
        {"the application quit", [&] { windows.ended.insert(5150); }, PreviewPasteBack::notAvailableText, false},
        {"its window is gone", [&] { windows.windowFrames.clear(); }, PreviewPasteBack::notAvailableText, false},
        {"the activation is refused", [&] { windows.refusesActivation = true; }, PreviewPasteBack::switchFailedText,
         true},
        {"the window never comes to the front", [&] { windows.activationFocuses = false; },
         PreviewPasteBack::switchFailedText, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        FakeWindowSystem fresh;
        fresh.windowFrames.insert(77, WindowFrame{QRect(0, 0, 800, 600), false});
        fresh.focused = FocusedWindow{99, QStringLiteral("Chat"), popupApplication()};
        // Assigning a fresh fake clears flags such as refusesActivation from the round before, and
        // keeps the object that pasteBack was built with. It has to happen before arrange(), which
        // would otherwise be undone.
        windows = fresh;
        tracked.clear();
        events.clear();
        // Toasts pile up over the rounds, so the check counts from here.
        const qsizetype shown = toasts.toasts().size();
        each.arrange();
        accept();
        ASSERT_TRUE(waitForEnd());
        ASSERT_EQ(toasts.toasts().size(), shown + 1);
        EXPECT_EQ(toasts.toasts().last(), (RecordingToastPresenter::Toast{each.toast, ToastKind::error, 5.0}));
        EXPECT_EQ(tracked.size(), each.tracked ? 1 : 0);
        // The popup stays, nothing is pasted, and the pointer's busy sign is gone.
        EXPECT_EQ(events, QStringList({QStringLiteral("overlay shown"), QStringLiteral("overlay hidden")}));
    }
}

// The second call arrives while the first run is still going and must be dropped, not queued. A
// queued one would show up as a second activation, paste and tracking entry.
TEST_F(PreviewPasteBackTest, ASecondReturnWhileThePasteRunsPastesNothingMore)
{
    captures = {plain(Qt::white), plain(Qt::black)};
    accept();
    accept();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(events.filter(QStringLiteral("paste text")).size(), 1);
    EXPECT_EQ(windows.activations.size(), 1);
    EXPECT_EQ(tracked.size(), 1);
}

TEST_F(PreviewPasteBackTest, AnImageIsPastedAsAnImage)
{
    captures = {plain(Qt::white), plain(Qt::black)};
    // The flag alone selects the image path; the Base64 text reaches pasteImage unchanged.
    accept(QStringLiteral("iVBORw0KGgo="), true);
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(events.contains(QStringLiteral("paste image iVBORw0KGgo= into 77")));
}
