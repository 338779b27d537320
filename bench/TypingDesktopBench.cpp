#include "CapturedLog.h"
#include "TypingTarget.h"
#include "paste/KeystrokeOutput.h"
#include "paste/TypingActions.h"
#include "platform/x11/X11Keyboard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

// Typing a 2,000-character text into another application, against the sum of the fixed pauses
// between and after the keys. The budget: at most 5 % over the pauses.
namespace {

QString sampleText()
{
    const QString paragraph = QStringLiteral(
        "Dear Ms. Keller, thank you for the quick reply! As discussed on Monday, the revised offer (v2.3) "
        "covers 14 units at 1,250 EUR each; delivery is planned for week 32.<qrb_return>"
        "Could you confirm the address & the contact person?\nBest regards, Jörg<qrb_tab>");
    QString text;
    while (text.size() < 2000) {
        text += paragraph;
    }
    text.truncate(2000);
    return text;
}

std::chrono::microseconds fixedPauses(const QString& text)
{
    std::chrono::microseconds total{0};
    for (const KeyAction& action : typingActions(text, false)) {
        total += KeystrokeOutput::kKeyEventDelay +
                 (action.isCharacter() ? KeystrokeOutput::kCharacterDelay : KeystrokeOutput::kSpecialTokenDelay);
    }
    return total;
}

void typeTwoThousandCharacters(benchmark::State& state)
{
    TypingTarget target;
    if (!target.start()) {
        state.SkipWithError("the typing target did not start");
        return;
    }
    CapturedLog log;
    log.logger().setVerbose(false);
    X11Keyboard keyboard;
    KeystrokeOutput output(keyboard, log.logger());
    const QString text = sampleText();
    const double pauses = double(fixedPauses(text).count()) / 1000.0;
    double overhead = 0;
    for (auto _ : state) {
        QElapsedTimer elapsed;
        elapsed.start();
        if (!QCoro::waitFor(output.simulateKeyPress(text, false))) {
            state.SkipWithError("nothing could be typed");
            return;
        }
        const double milliseconds = double(elapsed.nsecsElapsed()) / 1e6;
        state.SetIterationTime(milliseconds / 1000.0);
        overhead = (milliseconds - pauses) / pauses * 100.0;
    }
    state.counters["pauses_ms"] = pauses;
    state.counters["overhead_percent"] = overhead;
}

BENCHMARK(typeTwoThousandCharacters)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
