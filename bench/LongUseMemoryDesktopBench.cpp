/*
 * Runs the application as a separate process against a fake backend held by the benchmark, and
 * compares its memory before and after a hundred scripted actions. LongUse owns the tray, the
 * backend, the application and the target windows; its start() must succeed before startTargets(),
 * and both before any action. Each action brings a window to the front, sends X11 keys and then
 * waits for a counter in m_counts to rise, so the backend's signals are what tells success from
 * failure. The benchmark function takes the memory readings between these steps, prints them as
 * tables and turns the two limits into a pass or an error.
 */
#include "AppBenchMain.h"
#include "AppLauncher.h"
#include "MousepadTarget.h"
#include "ProcessTree.h"
#include "TestTray.h"
#include "X11TestKeys.h"
#include "X11TestWindows.h"
#include "XtermCat.h"
#include "e2e/AppTestBed.h"

#include "core/UserDefaults.h"
#include "platform/WindowSystem.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <optional>

// The memory the built application gives back once it idles again after a stretch of use, as a
// tray application that runs all day holds it: a fresh signed-up start idles with its main window
// closed, then the user works through a mix of actions (Magic Paste of a few hundred to two
// thousand characters with a pasted part into mousepad, Magic Copy of a selection and of an
// xterm, popup questions opened by Alt+L, a new session by Alt+N), then leaves it alone for two
// minutes. Goal: idle RSS within 10 MB of the fresh start's, and the app's own anonymous memory
// (RssAnon) at most 1.5 times the fresh start's. Alt+V's key-up to its request and Alt+L to the
// popup on screen are timed while the app is in use and again once it idled, so that what it gives
// back never slows the next shortcut.
namespace {

using namespace std::chrono_literals;

// Divides evenly by the five cases in act(): forty pastes, and twenty each of the terminal copies,
// the popup questions and the selection copies with a new session.
constexpr int kActions = 100;
// The limits and the idle time are also spelled out in the error messages and the printed table,
// so a change here needs the same change in those texts.
constexpr double kRssMarginMB = 10;
constexpr double kAnonFactor = 1.5;
constexpr int kFreshIdleMs = 15000;
constexpr int kIdleAfterUseMs = 120000;

struct Memory {
    double residentMB = 0;
    double anonymousMB = 0;
};

// Empty when the resident size reads as zero, which the caller takes as the process having ended.
// Both figures are divided by 1024, from KiB to the MB used in the limits.
std::optional<Memory> memoryOf(qint64 processId)
{
    const Memory memory{double(ProcessTree::residentKiB(processId)) / 1024,
                        double(ProcessTree::anonymousKiB(processId)) / 1024};
    return memory.residentMB > 0 ? std::optional(memory) : std::nullopt;
}

// What the user types and pastes: `typed` characters as keys, then a pasted part of `pasted`.
QByteArray pasteStream(int typed, int pasted)
{
    const QString sentence = QStringLiteral("The revised offer covers fourteen units at the agreed price. ");
    QString text;
    // Whole sentences are added until the text is long enough, then cut to size below. For 200
    // characters, four sentences of 61 make 244, and left() keeps the first 200.
    while (text.size() < typed) {
        text += sentence;
    }
    QString paste;
    while (paste.size() < pasted) {
        paste += sentence;
    }
    // Compact JSON keeps each event on one line, which the stream needs because a line break ends
    // a data field.
    const auto line = [](const char* key, const QString& value) -> QByteArray {
        return "data: " + QJsonDocument(QJsonObject{{QLatin1String(key), value}}).toJson(QJsonDocument::Compact) + "\n";
    };
    return line("text", text.left(typed)) + line("text_paste", paste.left(pasted));
}

// One run of the application and everything around it. Methods that return bool or an optional
// report failure that way; only start() and startTargets() also mark the benchmark as failed, so a
// single lost action does not end the run.
class LongUse {
public:
    explicit LongUse(benchmark::State& state)
        : m_state(state)
    {
    }

    bool start()
    {
        if (!m_tray.isRunning() || !m_backend.listen()) {
            return fail("no tray or no loopback backend");
        }
        // The answers and the counting must be in place before the launch, since the wait below
        // counts a sessions request that the application sends while starting. The seeded device
        // and the log setting are likewise written before the process exists to read them.
        answer();
        m_app.seedSignedUpDevice();
        // A user's log is not verbose.
        UserDefaults(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                     QStringLiteral("/Quorbelle/Quorbelle.conf"))
            .setBool(QStringLiteral("VerboseLogging"), false);
        // Kept for the memory readings and for telling the application's own windows from others
        // in popupIsUp().
        m_processId = m_app.start().processId();
        if (m_app.waitForDockedIcons() != 1 || !waitForRequests("/api/v1/sessions", 1)) {
            return fail("the application did not start");
        }
        return m_app.closeMainWindow() || fail("the main window did not show or did not close");
    }

    bool startTargets()
    {
        return (m_terminal.start() && m_editor.start()) || fail("mousepad or the xterm did not start");
    }

    qint64 processId() const { return m_processId; }

    // One action of the mix; false when it did not reach the backend.
    bool act(int index)
    {
        // Index 0 and 3 paste, 1 copies the terminal, 2 asks in the popup, and 4 copies a
        // selection and then opens a session. In the last case a failed copy skips the new
        // session, and the two together count as one action.
        switch (index % 5) {
        case 0:
        case 3:
            return magicPaste(index);
        case 1:
            return magicCopyOfTheTerminal();
        case 2:
            return popupQuestion();
        default:
            return magicCopyOfASelection() && newSession();
        }
    }

    // Alt+V into the editor, from its key-up to the prediction request.
    std::optional<double> magicPasteKeyUpToRequest()
    {
        if (!front(m_editor.processIdentifier())) {
            return std::nullopt;
        }
        // Both counts are read before the keys go down. The counters run on for the whole life of
        // the application, so only a rise above these values belongs to this paste.
        const qsizetype before = count("/api/v1/predict/paste");
        const qsizetype completed = count(kPasteComplete);
        m_keys().hold(QStringLiteral("Alt_L"));
        m_keys().hold(QStringLiteral("v"));
        QTest::qWait(50);
        m_keys().letGo(QStringLiteral("v"));
        // The clock starts between the two releases, so bringing the editor forward and the 50 ms
        // hold stay out of the figure.
        QElapsedTimer keyUp;
        keyUp.start();
        m_keys().letGo(QStringLiteral("Alt_L"));
        if (!waitForRequests("/api/v1/predict/paste", before + 1)) {
            return std::nullopt;
        }
        const double ms = double(keyUp.nsecsElapsed()) / 1e6;
        // The answer is typed and pasted, and the user's clipboard put back, before the next keys.
        if (!waitForRequests(kPasteComplete, completed + 1)) {
            return std::nullopt;
        }
        QTest::qWait(500);
        return ms;
    }

    // Alt+L to the popup on screen, then a question, its answer, and Escape.
    std::optional<double> popupOpening()
    {
        if (!front(m_editor.processIdentifier())) {
            return std::nullopt;
        }
        // Started before the keys go down, so the figure includes the 60 ms that press() itself
        // waits.
        QElapsedTimer opening;
        opening.start();
        press({QStringLiteral("Alt_L"), QStringLiteral("l")});
        if (!QTest::qWaitFor([&] { return popupIsUp(); }, 10000)) {
            return std::nullopt;
        }
        const double ms = double(opening.nsecsElapsed()) / 1e6;
        // Read only now, after the time was taken, so that typing the question and waiting for its
        // answer do not touch the figure.
        const qsizetype before = count("/api/v1/agent/chat");
        for (const char* key : {"w", "h", "y", "space", "s", "o", "Return"}) {
            press({QString::fromLatin1(key)});
        }
        const bool asked = waitForRequests("/api/v1/agent/chat", before + 1);
        // The answer streams into the transcript.
        QTest::qWait(1500);
        press({QStringLiteral("Escape")});
        QTest::qWaitFor([&] { return !popupIsUp(); }, 5000);
        // The time counts only if the question also reached the backend; a popup that opened but
        // sent nothing is a failed action.
        return asked ? std::optional(ms) : std::nullopt;
    }

private:
    void answer()
    {
        // With recording off, requests are tallied only through the two signals connected at the
        // end of this method.
        m_backend.setRecording(false);
        AppTestBed::answerLaunch(m_backend);
        m_backend.on("GET", "/api/v1/config/user/" + AppLauncher::deviceId.toUtf8(),
                     FakeBackend::Response::json(200, "{}"));
        m_backend.on("POST", "/api/v1/analysis/screenshot",
                     FakeBackend::Response::json(200, R"({"request_id":"r-1","session":{"session_id":"s-1",)"
                                                      R"("alias":null,"created_at":"2025-03-01T14:05:09Z",)"
                                                      R"("screenshot_count":1,"content_paths":[]}})"));
        FakeBackend::Response chat;
        chat.headers = {{"Content-Type", "text/event-stream"}};
        // Forty parts at 10 ms each take about 400 ms, well within the 1,500 ms that
        // popupOpening() leaves for the answer.
        for (int i = 0; i < 40; ++i) {
            chat.chunks << FakeBackend::Chunk{R"(data: {"thinking":"A part of the answer, )" + QByteArray::number(i) +
                                                  R"(, with <b>some</b> markup. "})" + "\n",
                                              10ms};
        }
        chat.chunks << FakeBackend::Chunk{R"(data: {"result":"It is <b>so</b>, as the capture shows."})"
                                          "\n",
                                          0ms};
        m_backend.on("POST", "/api/v1/agent/chat", chat);
        // Paths are counted as soon as a request starts, which keeps the paste timing close to its
        // arrival. The paste_complete event can only be told by its body, so it is counted from
        // the signal that carries the whole request.
        QObject::connect(&m_backend, &FakeBackend::requestStarted, &m_backend,
                         [this](const QByteArray&, const QByteArray& path) { ++m_counts[path]; });
        QObject::connect(&m_backend, &FakeBackend::requestReceived, &m_backend,
                         [this](const FakeBackend::Request& request) {
                             if (request.body.contains(R"("event":"paste_complete")")) {
                                 ++m_counts[kPasteComplete];
                             }
                         });
    }

    bool magicPaste(int index)
    {
        // 300 to 1,900 characters, a third of them pasted.
        const int total = 300 + (index * 160) % 1600;
        // The index picks the length: action 3 gives 300 + 480 = 780 characters, 520 typed and 260
        // pasted. The answer is registered before the keys, because the request follows their
        // release at once.
        FakeBackend::Response stream;
        stream.headers = {{"Content-Type", "text/event-stream"}};
        stream.chunks << FakeBackend::Chunk{pasteStream(total * 2 / 3, total / 3), 0ms};
        m_backend.on("POST", "/api/v1/predict/paste", stream);
        // The result is held back until the editor has been emptied, which happens after a failed
        // paste too, so text does not pile up over forty rounds.
        const bool pasted = magicPasteKeyUpToRequest().has_value();
        // The editor starts each round empty, as a user's new note.
        press({QStringLiteral("Control_L"), QStringLiteral("a")});
        press({QStringLiteral("Delete")});
        return pasted;
    }

    bool magicCopyOfTheTerminal()
    {
        if (!front(m_terminal.xterm().processIdentifier())) {
            return false;
        }
        const qsizetype before = count("/api/v1/analysis/screenshot");
        press({QStringLiteral("Alt_L"), QStringLiteral("c")});
        const bool uploaded = waitForRequests("/api/v1/analysis/screenshot", before + 1);
        QTest::qWait(1500);
        return uploaded;
    }

    bool magicCopyOfASelection()
    {
        if (!front(m_editor.processIdentifier())) {
            return false;
        }
        // Text is typed and then selected, so that Alt+C finds a selection. It is still selected
        // after the copy, so one Delete leaves the editor empty for the next paste.
        for (const char* key : {"s", "o", "m", "e", "space", "n", "o", "t", "e", "s"}) {
            press({QString::fromLatin1(key)});
        }
        press({QStringLiteral("Control_L"), QStringLiteral("a")});
        const qsizetype before = count("/api/v1/analysis/screenshot");
        press({QStringLiteral("Alt_L"), QStringLiteral("c")});
        const bool uploaded = waitForRequests("/api/v1/analysis/screenshot", before + 1);
        QTest::qWait(1500);
        press({QStringLiteral("Delete")});
        return uploaded;
    }

    bool popupQuestion() { return popupOpening().has_value(); }

    bool newSession()
    {
        const qsizetype before = count("/api/v1/sessions");
        press({QStringLiteral("Alt_L"), QStringLiteral("n")});
        const bool made = waitForRequests("/api/v1/sessions", before + 1);
        QTest::qWait(1000);
        return made;
    }

    bool front(qint64 processId)
    {
        // Keys go to whichever window has the focus, so callers send none until the activation
        // succeeded and the focus was seen on this very window. A process without a numbered
        // window yields false.
        const std::optional<WindowDescription> window = X11TestWindows::frontWindowOf(processId);
        if (!window || !window->number) {
            return false;
        }
        const quint64 id = quint64(*window->number);
        return WindowSystem::shared().activate(X11TestWindows::application(processId), id) &&
               X11TestWindows::focusIsOn(id);
    }

    bool popupIsUp()
    {
        for (const WindowDescription& window :
             WindowSystem::shared().onScreenWindows().value_or(QList<WindowDescription>())) {
            // The popup is recognised by its owner and its width of exactly 400; a change to that
            // width makes each popup wait time out. If the window list cannot be read, the answer
            // is false.
            if (window.ownerProcessIdentifier == m_processId && window.bounds && window.bounds->width() == 400) {
                return true;
            }
        }
        return false;
    }

    void press(const QStringList& keys)
    {
        for (const QString& key : keys) {
            m_keys().hold(key);
        }
        QTest::qWait(40);
        // Released in reverse, so a modifier stays down around the whole chord: Alt down, L down,
        // L up, Alt up.
        for (auto key = keys.crbegin(); key != keys.crend(); ++key) {
            m_keys().letGo(*key);
        }
        QTest::qWait(20);
    }

    qsizetype count(const QByteArray& path) const { return m_counts.value(path); }

    // Long enough for a paste to type its 1,300 characters on a loaded machine.
    bool waitForRequests(const QByteArray& path, qsizetype atLeast)
    {
        // Waiting this way keeps the event loop running, which the signals behind the counters
        // need. It returns as soon as the count is reached, and false after 30 seconds.
        return QTest::qWaitFor([&] { return count(path) >= atLeast; }, 30000);
    }

    // Counted with the requests: the analytics event a paste sends once everything was typed.
    static inline const QByteArray kPasteComplete = QByteArrayLiteral("paste_complete event");

    // Returns false so that callers can write "condition || fail(...)". SkipWithError does not
    // leave the running function, so the false has to travel up to the benchmark, which then
    // returns.
    bool fail(const char* why)
    {
        m_state.SkipWithError(why);
        return false;
    }

    X11TestKeys& m_keys() { return m_app.keys(); }

    benchmark::State& m_state;
    TestTray::Host m_tray;
    // Declared before m_app, which holds on to it from construction; members are destroyed in
    // reverse, so the backend also outlives the launcher.
    FakeBackend m_backend;
    AppLauncher m_app{m_backend};
    QHash<QByteArray, qsizetype> m_counts;
    qint64 m_processId = 0;
    XtermCat m_terminal;
    MousepadTarget m_editor;
};

// The member pointer picks the column, so one helper serves both. A missing reading prints as a
// dash.
QString mb(const std::optional<Memory>& memory, double Memory::*figure)
{
    return memory ? QString::number(*memory.*figure, 'f', 1) : QStringLiteral("-");
}

QString ms(const std::optional<double>& figure)
{
    return figure ? QString::number(*figure, 'f', 0) : QStringLiteral("-");
}

void idleMemoryAfterLongUse(benchmark::State& state)
{
    // Declared outside the loop because the tables and the verdict need them after LongUse is
    // gone.
    std::optional<Memory> fresh;
    std::optional<Memory> inUse;
    std::optional<Memory> idle;
    std::optional<double> pasteInUse;
    std::optional<double> pasteAfterIdle;
    std::optional<double> popupInUse;
    std::optional<double> popupAfterIdle;
    for (auto _ : state) {
        LongUse use(state);
        if (!use.start()) {
            return;
        }
        QTest::qWait(kFreshIdleMs);
        // Taken before the editor and the terminal are started, so the baseline is an application
        // that has handled no action.
        fresh = memoryOf(use.processId());
        if (!use.startTargets()) {
            return;
        }
        int failed = 0;
        for (int action = 0; action < kActions; ++action) {
            failed += use.act(action) ? 0 : 1;
        }
        // Uses the answer left by the last paste, action 98, with 1,580 characters. This call does
        // not empty the editor afterwards.
        pasteInUse = use.magicPasteKeyUpToRequest();
        popupInUse = use.popupOpening();
        inUse = memoryOf(use.processId());
        QTest::qWait(kIdleAfterUseMs);
        // Read before any further key, as the next shortcut would make the application allocate
        // again.
        idle = memoryOf(use.processId());
        pasteAfterIdle = use.magicPasteKeyUpToRequest();
        // The paste just woke the application, so it idles a second time; otherwise the popup
        // would be timed on one still in use.
        QTest::qWait(kIdleAfterUseMs);
        popupAfterIdle = use.popupOpening();
        // Every way past this point has both readings, which the code after the loop relies on
        // when it dereferences them. The other figures may be missing and only print as dashes.
        if (!fresh || !idle) {
            state.SkipWithError("the application ended");
            return;
        }
        // Ten failures out of a hundred still pass and eleven do not: a run that did too little
        // would make the idle memory look better than it is.
        if (failed > kActions / 10) {
            state.SkipWithError("more than one action in ten did not reach the backend");
            return;
        }
        state.counters["failed_actions"] = failed;
    }
    // Printed before the verdict, so the numbers are there for a failed run as well. A fresh start
    // of 80 MB with 40 MB anonymous shows goals of 90.0 and 60.0.
    std::printf("\nmemory (MB)            RSS      RssAnon\n"
                "fresh start, idle     %6s   %6s\n"
                "after %d actions     %6s   %6s\n"
                "two minutes idle      %6s   %6s\n"
                "goal                  <= %.1f  <= %.1f\n",
                qPrintable(mb(fresh, &Memory::residentMB)), qPrintable(mb(fresh, &Memory::anonymousMB)), kActions,
                qPrintable(mb(inUse, &Memory::residentMB)), qPrintable(mb(inUse, &Memory::anonymousMB)),
                qPrintable(mb(idle, &Memory::residentMB)), qPrintable(mb(idle, &Memory::anonymousMB)),
                fresh->residentMB + kRssMarginMB, fresh->anonymousMB * kAnonFactor);
    std::printf("\n(ms)                            in use   after two idle minutes\n"
                "Alt+V key-up to the request     %6s   %6s\n"
                "Alt+L to the popup on screen    %6s   %6s\n",
                qPrintable(ms(pasteInUse)), qPrintable(ms(pasteAfterIdle)), qPrintable(ms(popupInUse)),
                qPrintable(ms(popupAfterIdle)));
    state.counters["fresh_rss_MB"] = fresh->residentMB;
    state.counters["fresh_anon_MB"] = fresh->anonymousMB;
    state.counters["idle_rss_MB"] = idle->residentMB;
    state.counters["idle_anon_MB"] = idle->anonymousMB;
    // A figure exactly on its limit passes. When both are exceeded, only the RSS error is
    // reported.
    if (idle->residentMB > fresh->residentMB + kRssMarginMB) {
        state.SkipWithError("idle RSS after use is more than 10 MB over a fresh start's");
    } else if (idle->anonymousMB > fresh->anonymousMB * kAnonFactor) {
        state.SkipWithError("idle anonymous memory after use is over 1.5 times a fresh start's");
    }
}

} // namespace

// A single iteration, since each one launches the application anew and idles for over four minutes
// in all.
BENCHMARK(idleMemoryAfterLongUse)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv)
{
    return appBenchMain(argc, argv);
}
