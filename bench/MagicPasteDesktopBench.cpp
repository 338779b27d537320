#include "AppLauncher.h"
#include "CapturedLog.h"
#include "ContextTarget.h"
#include "MagicCopyServices.h"
#include "TestTray.h"
#include "ThirdPartyApplication.h"
#include "TypingTarget.h"
#include "WritableApplication.h"
#include "X11TestKeys.h"
#include "X11TestWindows.h"
#include "app/ProcessServices.h"
#include "fakes/FakeInputMonitor.h"
#include "fakes/FakePasteboard.h"

#include "capture/ScreenshotManager.h"
#include "core/UserDefaults.h"
#include "paste/CursorEmojiOverlay.h"
#include "paste/EnrichedPasteManager.h"
#include "paste/KeystrokeOutput.h"
#include "paste/PasteResultManager.h"
#include "paste/PasteboardOutput.h"
#include "paste/TypingActions.h"
#include "platform/Accessibility.h"
#include "platform/Keyboard.h"
#include "platform/PrimarySelection.h"
#include "platform/ScreenCapture.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <sched.h>

// Magic Paste on the test display with the real keyboard, window system and captures, against the
// loopback backend:
// - from the moment the shortcut's key-up starts the paste to the prediction request reaching the
//   backend, for a front window of 1920 × 1080 and of 1280 × 800, once for the engine alone and
//   once for the built application docked in a tray, from the XTest key-up of Alt+V; the
//   application's rows also into mousepad, a GTK editor, maximised, and each of those both on a
//   quiet machine and with two busy loops on every core this program may use (run it under
//   `taskset -c 0,1` for two cores), and so into GNOME Text Editor, xfce4-terminal, LibreOffice
//   Writer, FeatherPad, rxvt-unicode, xterm and a Chromium page's text area and editable block. Goal: a median of 300
//   ms, quiet and busy; a table at the end puts them side by side with the load average each was measured at;
// - in the same rows, from the key-up of Alt+L to the chat popup on screen (goal: 300 ms);
// - a streamed text from the line's arrival to its last key, against the sum of the typing pauses
//   (budget: at most 5 % over).
namespace {

struct PasteBed {
    PasteBed()
    {
        log.logger().setVerbose(false);
        services.startSession(QStringLiteral("s-bench"));
        QObject::connect(&services.bed.backend, &FakeBackend::requestReceived, &services.bed.backend,
                         [this](const FakeBackend::Request& request) {
                             if (request.path() == "/api/v1/predict/paste" && started.isValid()) {
                                 requestAfterMs = double(started.nsecsElapsed()) / 1e6;
                             }
                         });
        QObject::connect(&services.bed.backend, &FakeBackend::chunkSent, &services.bed.backend,
                         [this](qsizetype index) {
                             if (index == 0) {
                                 firstLine.start();
                             }
                         });
    }

    CapturedLog log;
    AccessibilityManager accessibilityManager{Accessibility::shared(), log.logger()};
    RecordingIndicator recordingIndicator;
    FakePasteboard pasteboard;
    MagicCopyServices services{WindowSystem::shared(), log.logger()};
    ScreenshotManager manager{ScreenshotManager::Collaborators{
        WindowSystem::shared(), ScreenCapture::shared(), Accessibility::shared(), accessibilityManager,
        PrimarySelection::shared(), Keyboard::shared(), pasteboard, recordingIndicator, log.logger(), QString(),
        services.upload(), services.overlay}};
    KeystrokeOutput keystrokes{Keyboard::shared(), log.logger()};
    PasteboardOutput pasteboardOutput{pasteboard, Keyboard::shared(), WindowSystem::shared(), log.logger()};
    FakeInputMonitor inputMonitor;
    CursorEmojiOverlay overlay{services.resources, WindowSystem::shared(), log.logger()};
    // The measured pastes never wait for a late result, so no shortcut and no HTML view.
    PasteResultManager pasteResults{WindowSystem::shared(),
                                    pasteboardOutput,
                                    pasteboard,
                                    services.toasts,
                                    log.logger(),
                                    nullptr,
                                    [](const QString&) -> QWidget* { return nullptr; }};
    EnrichedPasteManager engine{EnrichedPasteManager::Collaborators{
        .apiClient = *services.bed.client,
        .logger = log.logger(),
        .windowSystem = WindowSystem::shared(),
        .accessibility = Accessibility::shared(),
        .screenshots = manager,
        .sessions = services.sessions,
        .analytics = *services.bed.analytics,
        .toasts = services.toasts,
        .notifications = services.notifications,
        .keyboard = Keyboard::shared(),
        .keystrokes = keystrokes,
        .pasteboardOutput = pasteboardOutput,
        .pasteboard = pasteboard,
        .inputMonitor = inputMonitor,
        .overlay = overlay,
        .pasteResults = [this]() -> PasteResultManager& { return pasteResults; },
        .webappURL = QUrl(),
        .pasteModel = [] { return LLMModel::anthropic(QStringLiteral("claude-sonnet-4-20250514")); },
    }};
    QElapsedTimer started;
    QElapsedTimer firstLine;
    double requestAfterMs = -1;
};

void keyUpToRequest(benchmark::State& state, const QString& rect)
{
    ContextTarget window({QStringLiteral("--colour"), QStringLiteral("white"), QStringLiteral("--frameless"),
                          QStringLiteral("--rect"), rect});
    if (!window.start()) {
        state.SkipWithError("the front window did not start");
        return;
    }
    PasteBed bed;
    bed.services.bed.backend.on("POST", "/api/v1/predict/paste", FakeBackend::Response::text(200, ""));
    QList<double> samples;
    for (auto _ : state) {
        bed.requestAfterMs = -1;
        bed.started.start();
        QCoro::waitFor(
            bed.engine.performEnrichedPaste(std::nullopt, QStringLiteral("basic"), std::nullopt, std::nullopt));
        if (bed.requestAfterMs < 0) {
            state.SkipWithError("no request reached the backend");
            return;
        }
        state.SetIterationTime(bed.requestAfterMs / 1000.0);
        samples << bed.requestAfterMs;
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples.isEmpty() ? 0 : samples.at(samples.size() / 2);
}

void keyUpToRequestFullHD(benchmark::State& state)
{
    keyUpToRequest(state, QStringLiteral("0,0,1920,1080"));
}

void keyUpToRequest1280x800(benchmark::State& state)
{
    keyUpToRequest(state, QStringLiteral("0,0,1280,800"));
}

// Two busy loops per core this process may run on, as the machine of a user who builds or
// renders while pasting; ended with this object.
class BusyCores {
public:
    BusyCores()
    {
        cpu_set_t cores;
        CPU_ZERO(&cores);
        const int count = sched_getaffinity(0, sizeof(cores), &cores) == 0 ? CPU_COUNT(&cores) : 1;
        for (int i = 0; i < 2 * count; ++i) {
            auto& loop = m_loops.emplace_back(std::make_unique<QProcess>());
            loop->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        }
        // Long enough for the scheduler and the load average to feel them.
        QTest::qWait(5000);
    }
    ~BusyCores()
    {
        for (const auto& loop : m_loops) {
            loop->kill();
            loop->waitForFinished();
        }
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::vector<std::unique_ptr<QProcess>> m_loops;
};

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

// The figures of the in-app rows, printed side by side once every row has run.
struct KeyUpFigure {
    double medianMs = -1;
    double loadAverage = -1;
    double popupMedianMs = -1;
};
std::map<std::string, std::map<bool, KeyUpFigure>>& keyUpFigures()
{
    static std::map<std::string, std::map<bool, KeyUpFigure>> figures;
    return figures;
}
constexpr double kKeyUpGoalMs = 300;
constexpr double kPopupGoalMs = 300;

// Woken by the request's arrival: a polling wait would add up to its own pause to each figure.
bool waitForRequest(FakeBackend& backend, const std::function<bool()>& arrived)
{
    QEventLoop loop;
    QObject::connect(&backend, &FakeBackend::requestStarted, &loop, [&] {
        if (arrived()) {
            loop.quit();
        }
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    if (!arrived()) {
        loop.exec();
    }
    return arrived();
}

// The window the user pastes into: started, in front and painted, or false.
using FrontWindow = std::function<bool()>;

// Whether the chat popup (a window of the application 400 wide) is on screen.
bool popupOnScreen(AppLauncher& app)
{
    const auto windows = WindowSystem::shared().onScreenWindows().value_or(QList<WindowDescription>());
    return std::any_of(windows.cbegin(), windows.cend(), [&](const WindowDescription& window) {
        return window.ownerProcessIdentifier == app.process().processId() && window.bounds &&
               window.bounds->width() == 400;
    });
}

// Milliseconds from the key-up of Alt+L to the chat popup on screen, which Escape closes again;
// absent when it did not come.
std::optional<double> popupShownAfterAltL(AppLauncher& app)
{
    const auto popupShown = [&] { return popupOnScreen(app); };
    app.keys().hold(QStringLiteral("Alt_L"));
    app.keys().hold(QStringLiteral("l"));
    QTest::qWait(50);
    QElapsedTimer keyUp;
    app.keys().letGo(QStringLiteral("l"));
    keyUp.start();
    app.keys().letGo(QStringLiteral("Alt_L"));
    while (!popupShown() && keyUp.elapsed() < 5000) {
        QTest::qWait(2);
    }
    const double shownMs = double(keyUp.nsecsElapsed()) / 1e6;
    const bool shown = popupShown();
    // The window manager gives the popup the focus a moment after it shows, later on a loaded
    // machine: an Escape sent before would reach the window below, and the next Alt+V would find
    // the popup in front.
    QTest::qWaitFor(
        [&] {
            const std::optional<FocusedWindow> focused = WindowSystem::shared().focusedWindow();
            return focused && focused->application.processIdentifier == app.process().processId();
        },
        5000);
    app.keys().hold(QStringLiteral("Escape"));
    app.keys().letGo(QStringLiteral("Escape"));
    if (!QTest::qWaitFor([&] { return !popupShown(); }, 5000)) {
        std::fprintf(stderr, "The popup did not close on Escape.\n");
    }
    QTest::qWait(2000);
    return shown ? std::optional(shownMs) : std::nullopt;
}

// The built application, signed up and idle, as the user's Alt+V finds it: each press comes a few
// seconds after the last paste ended, so nothing of that paste (capture memory) is still kept for
// the next one.
void altVKeyUpToRequestInTheApp(benchmark::State& state, const std::string& row, const FrontWindow& startFront,
                                bool busy)
{
    TestTray::Host tray;
    FakeBackend backend;
    if (!tray.isRunning() || !backend.listen()) {
        state.SkipWithError("no tray or no loopback backend");
        return;
    }
    backend.setRecording(false);
    backend.on("POST", "/api/v1/auth/check-device", FakeBackend::Response::json(200, R"({"status":"authorized"})"));
    backend.on("POST", "/api/v1/sessions",
               FakeBackend::Response::json(200, R"({"session_id":"s-1","created_at":"2025-03-01T14:05:09Z",)"
                                                R"("screenshot_count":0,"content_paths":[]})"));
    backend.on("PUT", "/api/v1/config/user", FakeBackend::Response::json(200, "{}"));
    backend.on("GET", "/api/v1/spells/", FakeBackend::Response::json(200, "[]"));
    backend.on("GET", "/api/v1/config/user/" + AppLauncher::deviceId.toUtf8(), FakeBackend::Response::json(200, "{}"));
    backend.on("POST", "/api/v1/predict/paste", FakeBackend::Response::text(200, ""));
    QElapsedTimer keyUp;
    double requestAfterMs = -1;
    int sessions = 0;
    int predictions = 0;
    QObject::connect(&backend, &FakeBackend::requestStarted, &backend, [&](const QByteArray&, const QByteArray& path) {
        if (path == "/api/v1/predict/paste") {
            ++predictions;
            requestAfterMs = double(keyUp.nsecsElapsed()) / 1e6;
        }
    });
    QObject::connect(&backend, &FakeBackend::requestReceived, &backend, [&](const FakeBackend::Request& request) {
        sessions += request.path() == "/api/v1/sessions" ? 1 : 0;
    });
    AppLauncher app(backend);
    app.seedSignedUpDevice();
    // A user's log is not verbose.
    UserDefaults(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                 QStringLiteral("/Quorbelle/Quorbelle.conf"))
        .setBool(QStringLiteral("VerboseLogging"), false);
    app.start();
    if (app.waitForDockedIcons() != 1 || !QTest::qWaitFor([&] { return sessions > 0; }, 10000)) {
        state.SkipWithError("the application did not start");
        return;
    }
    // A signed-up start shows the main window; the user closes it and goes back to work.
    if (!app.closeMainWindow() || !startFront()) {
        state.SkipWithError("the main window did not close or the front window did not start");
        return;
    }
    std::optional<BusyCores> load;
    if (busy) {
        load.emplace();
    }
    QList<double> samples;
    QList<double> popupSamples;
    for (auto _ : state) {
        const int before = predictions;
        requestAfterMs = -1;
        app.keys().hold(QStringLiteral("Alt_L"));
        app.keys().hold(QStringLiteral("v"));
        QTest::qWait(50);
        app.keys().letGo(QStringLiteral("v"));
        keyUp.start();
        app.keys().letGo(QStringLiteral("Alt_L"));
        if (!waitForRequest(backend, [&] { return predictions > before; })) {
            // With the popup in front (left open, or opened by a tap that Xvfb, which stamps a key
            // event when it handles it, stamped as a hold) the paste reads our own window.
            const QStringList lines = app.log();
            std::fprintf(stderr,
                         "No request after the key-up of Alt+V; the popup is %s. The application's log ends:\n%s\n",
                         popupOnScreen(app) ? "on screen" : "not on screen",
                         qPrintable(lines.mid(std::max<qsizetype>(0, lines.size() - 15)).join(QLatin1Char('\n'))));
            state.SkipWithError("no request reached the backend");
            return;
        }
        state.SetIterationTime(requestAfterMs / 1000.0);
        samples << requestAfterMs;
        QTest::qWait(4000);
        if (const std::optional<double> shown = popupShownAfterAltL(app)) {
            popupSamples << *shown;
        }
    }
    std::sort(samples.begin(), samples.end());
    std::sort(popupSamples.begin(), popupSamples.end());
    const KeyUpFigure figure{samples.isEmpty() ? 0 : samples.at(samples.size() / 2), loadAverage(),
                             popupSamples.isEmpty() ? -1 : popupSamples.at(popupSamples.size() / 2)};
    keyUpFigures()[row][busy] = figure;
    state.counters["median_ms"] = figure.medianMs;
    state.counters["goal_ms"] = kKeyUpGoalMs;
    state.counters["load_average"] = figure.loadAverage;
    state.counters["popup_median_ms"] = figure.popupMedianMs;
}

// A frameless window of our own test application, in front.
void intoOwnWindow(benchmark::State& state, const QString& rect, bool busy)
{
    ContextTarget window({QStringLiteral("--colour"), QStringLiteral("white"), QStringLiteral("--frameless"),
                          QStringLiteral("--rect"), rect});
    altVKeyUpToRequestInTheApp(
        state, "our window " + rect.section(',', 2).replace(',', 'x').toStdString(), [&] { return window.start(); },
        busy);
}

// The front window maximised on the 1920x1080 display, as most users keep it.
bool maximizeFrontWindow()
{
    const std::optional<FocusedWindow> window = WindowSystem::shared().focusedWindow();
    if (!window) {
        return false;
    }
    X11TestWindows::maximize(window->id);
    QTest::qWait(2000);
    return true;
}

// Another maker's application the user writes in, started as its menu entry starts it, maximised:
// its accessibility tree is what the paste reads about the front window.
void intoAnApplication(benchmark::State& state, const std::string& row, const QString& program,
                       const QStringList& arguments, bool busy)
{
    ThirdPartyApplication application(program, arguments);
    altVKeyUpToRequestInTheApp(
        state, row, [&] { return application.start(std::chrono::seconds(40)) && maximizeFrontWindow(); }, busy);
}

// An application the desktop tests write into, started as they start it (an empty document, the
// field that takes the keys in front), maximised.
void intoAWritableApplication(benchmark::State& state, const QString& name, bool busy)
{
    const std::unique_ptr<WritableApplication> application = WritableApplication::named(name);
    altVKeyUpToRequestInTheApp(
        state, name.toStdString(), [&] { return application->start() && maximizeFrontWindow(); }, busy);
}

// The applications of the matrix: mousepad (GTK 3), a GTK 4 editor, a VTE terminal and a word
// processor (through its GTK 3 front end, which publishes its tree as a desktop's does).
struct Application {
    const char* row;
    QString program;
    QStringList arguments;
};
QList<Application> applications(const QString& home)
{
    return {
        {"mousepad",
         QStringLiteral("mousepad"),
         {QStringLiteral("--disable-server"), home + QStringLiteral("/note.txt")}},
        {"gnome-text-editor",
         QStringLiteral("gnome-text-editor"),
         {QStringLiteral("--standalone"), QStringLiteral("--ignore-session"), home + QStringLiteral("/draft.txt")}},
        {"xfce4-terminal", QStringLiteral("xfce4-terminal"), {QStringLiteral("--disable-server")}},
        {"libreoffice writer",
         QStringLiteral("/usr/lib/libreoffice/program/soffice.bin"),
         {QStringLiteral("--writer"), QStringLiteral("--norestore"), QStringLiteral("--nologo")}},
    };
}

void printKeyUpFigures()
{
    if (keyUpFigures().empty()) {
        return;
    }
    const auto cell = [](const std::map<bool, KeyUpFigure>& figures, bool busy) {
        const auto found = figures.find(busy);
        return found == figures.end() ? QStringLiteral("-")
                                      : QStringLiteral("%1 ms, popup %3 ms (load %2)")
                                            .arg(found->second.medianMs, 0, 'f', 0)
                                            .arg(found->second.loadAverage, 0, 'f', 1)
                                            .arg(found->second.popupMedianMs, 0, 'f', 0);
    };
    std::printf("\nAlt+V key-up to the prediction request, and Alt+L key-up to the popup shown, median\n"
                "%-24s %-36s %-36s %s\n",
                "front window", "quiet", "two busy loops a core", "goal");
    for (const auto& [row, figures] : keyUpFigures()) {
        std::printf("%-24s %-36s %-36s <= %.0f ms, popup <= %.0f ms\n", row.c_str(), qPrintable(cell(figures, false)),
                    qPrintable(cell(figures, true)), kKeyUpGoalMs, kPopupGoalMs);
    }
}

void streamedTextArrivalToTyped(benchmark::State& state)
{
    TypingTarget target;
    if (!target.start()) {
        state.SkipWithError("the typing target did not start");
        return;
    }
    PasteBed bed;
    QString text;
    while (characterCount(text) < 400) {
        text +=
            QStringLiteral("Thanks for the quick reply! The revised offer covers 14 units.<qrb_return>Grüße, Jörg ");
    }
    FakeBackend::Response response;
    response.chunks = {
        {"data: " + QJsonDocument(QJsonObject{{QStringLiteral("text"), text}}).toJson(QJsonDocument::Compact) + "\n"}};
    bed.services.bed.backend.on("POST", "/api/v1/predict/paste", response);
    double pauses = 0;
    for (const KeyAction& action : typingActions(text, false).keys) {
        pauses +=
            double((KeystrokeOutput::kKeyEventDelay +
                    (action.isCharacter() ? KeystrokeOutput::kCharacterDelay : KeystrokeOutput::kSpecialTokenDelay))
                       .count());
    }
    double overhead = 0;
    for (auto _ : state) {
        QCoro::waitFor(
            bed.engine.performEnrichedPaste(std::nullopt, QStringLiteral("basic"), std::nullopt, std::nullopt));
        const double typedMs = double(bed.firstLine.nsecsElapsed()) / 1e6;
        state.SetIterationTime(typedMs / 1000.0);
        overhead = (typedMs - pauses) / pauses * 100.0;
    }
    state.counters["pauses_ms"] = pauses;
    state.counters["overhead_percent"] = overhead;
}

BENCHMARK(keyUpToRequestFullHD)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(keyUpToRequest1280x800)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(streamedTextArrivalToTyped)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Logs and captures go into a home of their own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    for (const char* folder : {"config", "runtime"}) {
        QDir(home.path()).mkpath(QString::fromLatin1(folder));
    }
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home.path() + QStringLiteral("/runtime")).toUtf8());
    QApplication app(argc, argv);
    ProcessServices services;
    for (const bool busy : {false, true}) {
        const char* load = busy ? "busy" : "quiet";
        benchmark::RegisterBenchmark(
            (std::string("altVKeyUpToRequestInTheApp/1920x1080/") + load).c_str(),
            [busy](benchmark::State& state) { intoOwnWindow(state, QStringLiteral("0,0,1920,1080"), busy); })
            ->Iterations(7)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    // Writer's first start asks nothing and offers no tips.
    qputenv("SAL_USE_VCLPLUGIN", "gtk3");
    QDir(home.path()).mkpath(QStringLiteral("config/libreoffice/4/user"));
    QFile settings(home.path() + QStringLiteral("/config/libreoffice/4/user/registrymodifications.xcu"));
    if (settings.open(QIODevice::WriteOnly)) {
        settings.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
)");
        settings.close();
    }
    // Writer makes its profile at the first start and starts again; the launcher that does so is
    // not the process whose window the rows wait for, so the profile is made now.
    QProcess::execute(QStringLiteral("lowriter"),
                      {QStringLiteral("--headless"), QStringLiteral("--terminate_after_init")});
    for (const Application& application : applications(home.path())) {
        for (const bool busy : {false, true}) {
            benchmark::RegisterBenchmark(
                (std::string("altVKeyUpToRequestInTheApp/") + application.row + (busy ? "/busy" : "/quiet")).c_str(),
                [application, busy](benchmark::State& state) {
                    intoAnApplication(state, application.row, application.program, application.arguments, busy);
                })
                ->Iterations(7)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    // The rest of the matrix: a Qt editor, two terminals that take no paste key and a browser page.
    for (const QString& name : {QStringLiteral("featherpad"), QStringLiteral("rxvt-unicode"), QStringLiteral("xterm"),
                                QStringLiteral("chromium-textarea"), QStringLiteral("chromium-contenteditable")}) {
        for (const bool busy : {false, true}) {
            benchmark::RegisterBenchmark(
                (std::string("altVKeyUpToRequestInTheApp/") + name.toStdString() + (busy ? "/busy" : "/quiet")).c_str(),
                [name, busy](benchmark::State& state) { intoAWritableApplication(state, name, busy); })
                ->Iterations(7)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RegisterBenchmark(
        "altVKeyUpToRequestInTheApp/1280x800/quiet",
        [](benchmark::State& state) { intoOwnWindow(state, QStringLiteral("0,0,1280,800"), false); })
        ->Iterations(7)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printKeyUpFigures();
    benchmark::Shutdown();
    return 0;
}
