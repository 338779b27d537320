#pragma once

#include "HintPopupControllerTestBed.h"
#include "HintPopupTestBed.h"
#include "fakes/FakeWorkspace.h"

#include "core/ResourceManager.h"
#include "platform/WindowSystem.h"
#include "popup/HintPopupController.h"
#include "popup/HintPopupViewModel.h"
#include "popup/HintPopupWidgetPanel.h"
#include "popup/HintPopupWindow.h"
#include "popup/HistorySectionView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <memory>
#include <unistd.h>

// What the popup benchmarks share: the popup's window over fakes, and its controller.
namespace HintPopupBench {

// Before the application object is made: captures and logs go into `home`, and the web engine,
// whose sandbox refuses to run as root, runs as the test machines' root.
inline void prepareProcess(const QTemporaryDir& home)
{
    qputenv("HOME", home.path().toUtf8());
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
}

inline HintPopupWindowServices windowServices(HintPopupTestBed& bed, FakeWorkspace& workspace,
                                              ResourceManager& resources)
{
    return HintPopupWindowServices{
        .workspace = workspace,
        .pasteboard = bed.pasteboard,
        .resources = resources,
        .config = bed.config,
        .logger = bed.spells.bed.log.logger(),
        .createNewDefaultSession = []() -> QCoro::Task<> { co_return; },
        .showLargePreview = [](const QString&) {},
        .deviceId = [] { return QStringLiteral("device"); },
        .webappURL = QUrl(QStringLiteral("https://app.example.com")),
    };
}

// Runs the event loop until `done` holds; false after five seconds.
inline bool spinUntil(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (waited.elapsed() > 5000) {
            return false;
        }
    }
    return true;
}

// The main thread's longest stall from start() to stop(): how much later than due a 2 ms timer
// ran, at worst.
class StallMeter {
public:
    static constexpr int kTickMs = 2;

    StallMeter()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(kTickMs);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longestMs = std::max(m_longestMs, (now - m_lastTick) / 1e6 - kTickMs);
            m_lastTick = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_lastTick = 0;
        m_tick.start();
    }
    void stop() { m_tick.stop(); }
    double longestMs() const { return m_longestMs; }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    double m_longestMs = 0;
};

// The popup as the shortcut opens it: its controller with the real window on the display's
// window system; only the selection read (it may send a copy chord to another application) and
// the backend are played by fakes.
struct PopupBed {
    PopupBed()
    {
        bed.windowSystem = &WindowSystem::shared();
        controller = std::make_unique<HintPopupController>(controllerServices(), bed.popup.services());
    }

    HintPopupControllerServices controllerServices()
    {
        HintPopupControllerServices made = bed.services();
        made.makePanel = [this](HintPopupViewModel& viewModel, std::function<void()> close,
                                std::function<void()> enter) -> std::unique_ptr<HintPopupPanel> {
            window = new HintPopupWindow(viewModel, std::move(close), std::move(enter),
                                         windowServices(bed.popup, workspace, resources));
            return std::make_unique<HintPopupWidgetPanel>(window, WindowSystem::shared());
        };
        made.pointerPosition = [] { return QPoint(700, 300); };
        return made;
    }
    HintPopupViewModel& model() { return controller->viewModel(); }

    // Asks the agent for a long answer whose stream stays open after its first chunk, "Starting. ";
    // true once the transcript that shows it is there.
    bool startHeldAnswer()
    {
        bed.lines = {QStringLiteral(R"({"result":"Starting. "})")};
        model().setHintInput(QStringLiteral("Write me a long answer"));
        bed.holdStream = true;
        controller->triggerEnterActionAsync();
        return spinUntil([&] { return window->historySection()->htmlView() != nullptr; });
    }

    // A conversation of three answered turns, kept by a close as the one to show again.
    void keepAConversation()
    {
        model().switchToMode(HintPopupViewModel::askMode);
        for (int turn = 0; turn < 3; ++turn) {
            model().setHintInput(QStringLiteral("Question %1 about the quarterly report?").arg(turn));
            model().beginTurn();
            model().appendToLastTurn(QStringLiteral("Reading the report first."), TurnContentKind::thinking);
            model().setLastTurnThinkingDuration(1.5);
            model().appendToLastTurn(
                QStringLiteral("<p>Revenue rose 12% and churn fell to 3%; see https://example.com/report.</p>")
                    .repeated(4),
                TurnContentKind::response);
            model().finishPreviewUpdate();
        }
        controller->closeWindowAsync();
    }

    // Milliseconds from presentPopup() until the panel is exposed on the display.
    double presentAndMeasure(bool resetViewModel)
    {
        QElapsedTimer shown;
        shown.start();
        controller->presentPopup(resetViewModel);
        if (!spinUntil([&] { return window && window->windowHandle() && window->windowHandle()->isExposed(); })) {
            return -1;
        }
        return shown.nsecsElapsed() / 1e6;
    }
    void close()
    {
        controller->closeWindowAsync();
        // A window shown again before the toolkit has heard of its unmapping is never mapped.
        spinUntil([&] { return !window->windowHandle()->isExposed(); });
    }

    HintPopupControllerTestBed bed;
    FakeWorkspace workspace;
    ResourceManager resources{QStringLiteral(QUORBELLE_TEST_RESOURCE_DIR), bed.popup.spells.bed.log.logger()};
    HintPopupWindow* window = nullptr;
    std::unique_ptr<HintPopupController> controller;
};

} // namespace HintPopupBench
