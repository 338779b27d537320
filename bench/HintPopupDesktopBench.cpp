#include "HintPopupTestBed.h"
#include "TestImages.h"
#include "fakes/FakeWorkspace.h"

#include "core/QuorbellePaths.h"
#include "core/ResourceManager.h"
#include "popup/ClipboardContextSectionView.h"
#include "popup/ContextThumbnailView.h"
#include "popup/HintPopupViewModel.h"
#include "popup/HintPopupWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>

// The chat popup's window with its footer and a clipboard strip of 20 captures (full-screen
// PNG screenshots and texts), shown and hidden again as the controller does: from show() to the
// first frame drawn. The first showing of a run makes the window and is reported on its own;
// the thumbnails load in the background after it and are not waited for.
namespace {

constexpr int kCaptures = 20;

struct PopupBed {
    PopupBed()
    {
        const QString captures = QuorbellePaths::screenshots();
        const QByteArray png = pngBytes(1920, 1080, QColor(0x15, 0x65, 0xc0));
        QStringList paths;
        for (int i = 0; i < kCaptures; ++i) {
            paths << (i % 2 == 0 ? writeTestFile(captures, QStringLiteral("capture-%1.png").arg(i), png)
                                 : writeTestFile(captures, QStringLiteral("capture-%1.txt").arg(i),
                                                 QByteArray("Quarterly numbers: revenue up, churn down. ").repeated(20)));
        }
        model.updateCurrentSessionContextPaths(paths);
        model.setShowMagicClipboard(true);
        window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window.setGeometry(80, 60, 420, 640);
    }

    // Milliseconds from show() until the window is on screen and drawn once.
    double showAndMeasure()
    {
        QElapsedTimer shown;
        shown.start();
        window.show();
        while (!window.windowHandle() || !window.windowHandle()->isExposed()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (shown.elapsed() > 5000) {
                return -1;
            }
        }
        window.repaint();
        return shown.nsecsElapsed() / 1e6;
    }
    void hide()
    {
        window.hide();
        QCoreApplication::processEvents();
    }

    HintPopupTestBed bed;
    HintPopupViewModel model{&bed.host, bed.services()};
    FakeWorkspace workspace;
    ResourceManager resources{QStringLiteral(QUORBELLE_TEST_RESOURCE_DIR), bed.spells.bed.log.logger()};
    HintPopupWindow window{model, [] {}, [] {},
                           HintPopupWindowServices{
                               .workspace = workspace,
                               .pasteboard = bed.pasteboard,
                               .resources = resources,
                               .config = bed.config,
                               .logger = bed.spells.bed.log.logger(),
                               .createNewDefaultSession = []() -> QCoro::Task<> { co_return; },
                               .showLargePreview = [](const QString&) {},
                               .deviceId = [] { return QStringLiteral("device"); },
                               .webappURL = QUrl(QStringLiteral("https://app.example.com")),
                           }};
};

void popupShownWithAStripOf20Captures(benchmark::State& state)
{
    PopupBed bed;
    const double first = bed.showAndMeasure();
    bed.hide();
    double longest = 0;
    for (auto _ : state) {
        const double ms = bed.showAndMeasure();
        if (ms < 0) {
            state.SkipWithError("the popup never came on screen");
            return;
        }
        state.SetIterationTime(ms / 1000);
        longest = std::max(longest, ms);
        bed.hide();
    }
    const QList<ContextThumbnailView*> tiles = bed.window.clipboardSection()->tiles();
    state.counters["first_ms"] = first;
    state.counters["longest_warm_ms"] = longest;
    state.counters["tiles"] = double(tiles.size());
}

BENCHMARK(popupShownWithAStripOf20Captures)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Captures and logs go into a home of their own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
