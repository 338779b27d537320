#include "CapturedLog.h"
#include "TypingTarget.h"
#include "WritableApplication.h"
#include "X11TestKeys.h"
#include "app/ProcessServices.h"
#include "paste/KeystrokeOutput.h"
#include "paste/TypingActions.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/X11WindowSystem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTest>
#include <benchmark/benchmark.h>
#include <optional>

#include "platform/x11/X11KeyMap.h"

// Typing a text of about 2,000 characters into another application, against the sum of the fixed pauses
// between and after the keys. The budget: at most 5 % over the pauses, for a mostly ASCII text and
// for one where most characters are missing from the US layout and travel on borrowed keys; and for
// a short text of which about half, in dozens of different characters, lies outside the layout, as
// an answer in a few languages has it, typed into our target and into xterm and arriving exactly,
// with the number of keys the display's keymap has for such characters; with emoji and a joined
// family too into xterm, and arriving exactly in Writer, which pauses for them.
namespace {

constexpr qsizetype kTextLength = 2000;

// Whole paragraphs, so no emoji is cut in half.
QString repeatedToLength(const QString& paragraph)
{
    QString text;
    while (characterCount(text) < kTextLength) {
        text += paragraph;
    }
    return text;
}

QString mostlyAsciiText()
{
    return repeatedToLength(QStringLiteral(
        "Dear Ms. Keller, thank you for the quick reply! As discussed on Monday, the revised offer (v2.3) "
        "covers 14 units at 1,250 EUR each; delivery is planned for week 32.<qrb_return>"
        "Could you confirm the address & the contact person?\nBest regards, Jörg<qrb_tab>"));
}

// Accented Latin capitals and small letters, Cyrillic, Greek, CJK, Hangul and emoji with
// skin-tone modifiers and a joined family, as an answer in several languages would have them.
QString mostlyOutsideLayoutText()
{
    return repeatedToLength(
        QStringLiteral("Größe: ÄÖÜ äöü ß. Été à Paris? ÇA VA! Привет, как дела?<qrb_return>"
                       "Γειά σου! 你好，世界。你好吗？안녕하세요! 👍🏽👍🏽 "
                       "👨‍👩‍👧‍👦\n"));
}

QString mixedText()
{
    return QStringLiteral("Grüße aus Köln! Привет, друзья: Ωραία μέρα… Łódź, Ærø, Çà, façade; ¿Qué tal? "
                          "東京で会おう — Škoda Žiguli ÑØ ŒŸ. Ещё…");
}

// Two emoji and a joined family among the letters: five characters beyond the 16-bit range, which
// wait for the keys before them to land only where the application needs that (Writer).
QString mixedTextWithEmoji()
{
    return QStringLiteral("Grüße aus Köln 👋! Привет, друзья: Ωραία μέρα… Łódź, Ærø, Çà, façade; "
                          "👩‍👩‍👧 "
                          "¿Qué tal? 東京で会おう — Škoda Žiguli ÑØ ŒŸ 🎉. Ещё…");
}

// The share of characters that no key of a US layout carries.
double shareOutsideLayout(const QString& text)
{
    const QList<KeyAction> actions = typingActions(text, false).keys;
    const auto outside = std::count_if(actions.cbegin(), actions.cend(), [](const KeyAction& action) {
        return action.isCharacter() &&
               std::any_of(action.text.cbegin(), action.text.cend(), [](QChar c) { return c.unicode() > 0x7e; });
    });
    return double(outside) / double(actions.size()) * 100.0;
}

std::chrono::microseconds fixedPauses(const QString& text)
{
    std::chrono::microseconds total{0};
    for (const KeyAction& action : typingActions(text, false).keys) {
        total += KeystrokeOutput::kKeyEventDelay +
                 (action.isCharacter() ? KeystrokeOutput::kCharacterDelay : KeystrokeOutput::kSpecialTokenDelay);
    }
    return total;
}

// Types `text` once as the iteration's time; how long it took in milliseconds, none (and the
// benchmark skipped) when nothing could be typed.
std::optional<double> timedTyping(benchmark::State& state, KeystrokeOutput& output, const QString& text)
{
    QElapsedTimer elapsed;
    elapsed.start();
    if (!QCoro::waitFor(output.simulateKeyPress(text, false))) {
        state.SkipWithError("nothing could be typed");
        return std::nullopt;
    }
    const double milliseconds = double(elapsed.nsecsElapsed()) / 1e6;
    state.SetIterationTime(milliseconds / 1000.0);
    return milliseconds;
}

void typeText(benchmark::State& state, const QString& text)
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
    const double pauses = double(fixedPauses(text).count()) / 1000.0;
    double overhead = 0;
    for (auto _ : state) {
        const std::optional<double> milliseconds = timedTyping(state, output, text);
        if (!milliseconds) {
            return;
        }
        overhead = (*milliseconds - pauses) / pauses * 100.0;
    }
    state.counters["pauses_ms"] = pauses;
    state.counters["overhead_percent"] = overhead;
    state.counters["outside_layout_percent"] = shareOutsideLayout(text);
}

// How many keys the display's keymap has for characters outside the layout.
double spareKeys()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return 0;
    }
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    qsizetype count = 0;
    {
        X11KeyMap keyMap(display, X11Keyboard::kSpareKeyReuse);
        count = keyMap.refresh(state) ? keyMap.spareKeyCount() : 0;
    }
    XCloseDisplay(display);
    return double(count);
}

// Each iteration into a fresh document, which must then hold the text exactly. The keyboard is told
// which application the keys go to, as the app's typing tells it.
void typeMixedTextInto(benchmark::State& state, const QString& application, const QString& text)
{
    CapturedLog log;
    log.logger().setVerbose(false);
    X11Keyboard keyboard;
    X11WindowSystem windows{X11Connection::shared()};
    KeystrokeOutput output(keyboard, log.logger(), &windows);
    X11TestKeys keys;
    const double pauses = double(fixedPauses(text).count()) / 1000.0;
    QList<double> overheads;
    for (auto _ : state) {
        std::unique_ptr<WritableApplication> writable =
            application.isEmpty() ? nullptr : WritableApplication::named(application);
        TypingTarget target;
        if (writable ? !writable->start() : !target.start()) {
            state.SkipWithError("the application did not start");
            return;
        }
        const std::optional<double> milliseconds = timedTyping(state, output, text);
        if (!milliseconds) {
            return;
        }
        overheads << (*milliseconds - pauses) / pauses * 100.0;
        const QString typed =
            writable ? writable->textOnceItHolds(text, keys) : (target.waitForText(text) ? text : target.text());
        if (typed != text) {
            std::fprintf(stderr, "Typed: %s\n", qPrintable(typed));
            state.SkipWithError("the text did not arrive exactly");
            return;
        }
        // The next document starts when the keys of this one have been given back.
        QTest::qWait(int(X11Keyboard::kBorrowedKeyGrace.count()) + 500);
    }
    std::sort(overheads.begin(), overheads.end());
    state.counters["pauses_ms"] = pauses;
    state.counters["median_overhead_percent"] = overheads.isEmpty() ? 0 : overheads.at(overheads.size() / 2);
    state.counters["outside_layout_percent"] = shareOutsideLayout(text);
    QSet<QChar> distinct;
    for (const QChar c : text) {
        if (c.unicode() > 0x7e) {
            distinct.insert(c);
        }
    }
    state.counters["distinct_outside_layout"] = double(distinct.size());
    state.counters["spare_keys"] = spareKeys();
}

void typeMixedTextIntoTarget(benchmark::State& state)
{
    typeMixedTextInto(state, QString(), mixedText());
}

void typeMixedTextIntoXterm(benchmark::State& state)
{
    typeMixedTextInto(state, QStringLiteral("xterm"), mixedText());
}

void typeMixedTextWithEmojiIntoXterm(benchmark::State& state)
{
    typeMixedTextInto(state, QStringLiteral("xterm"), mixedTextWithEmoji());
}

void typeMixedTextWithEmojiIntoWriter(benchmark::State& state)
{
    typeMixedTextInto(state, QStringLiteral("writer"), mixedTextWithEmoji());
}

void typeMostlyAsciiText(benchmark::State& state)
{
    typeText(state, mostlyAsciiText());
}

void typeTextMostlyOutsideTheLayout(benchmark::State& state)
{
    typeText(state, mostlyOutsideLayoutText());
}

BENCHMARK(typeMostlyAsciiText)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(typeTextMostlyOutsideTheLayout)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(typeMixedTextIntoTarget)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(typeMixedTextIntoXterm)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(typeMixedTextWithEmojiIntoXterm)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(typeMixedTextWithEmojiIntoWriter)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ProcessServices services;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
