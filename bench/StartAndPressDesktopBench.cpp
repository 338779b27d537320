#include "AppBenchMain.h"
#include "AppLauncher.h"
#include "BusyCores.h"
#include "FakeBackend.h"
#include "TestEnvironment.h"
#include "TestTray.h"
#include "ThirdPartyApplication.h"
#include "X11TestKeys.h"
#include "X11TestWindows.h"
#include "app/ProcessServices.h"
#include "e2e/AppTestBed.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstring>
#include <iostream>
#include <optional>

// The first shortcut after a start, pressed while the start is still settling: the built
// application signed in against a loopback backend, its update feed on a host no name server
// knows (as with no network), its first backend request awaited, its main window closed and an
// editor in front, then Alt+L (the popup shows) or Alt+V (a prediction request reaches the
// backend) about 4.5 s after the start. The keys are held for 50 ms, or tapped as `xdotool key`
// taps them (Alt let go first, both up within some 10 ms, often before the application reads the
// press); the main window is closed before, or left open. Each start runs on a display of its
// own, as a new login would. Budget: no press is lost. Counters: the starts, the presses lost of
// each shortcut and the starts whose setting-up failed before the press (not counted as starts).
namespace {

using namespace std::chrono_literals;

constexpr char kOneStartFlag[] = "--start-and-press=";
constexpr auto kPressAfterStart = 4500ms;
constexpr auto kActionLimit = 10s;

enum Outcome { acted = 0, lost = 1, notSetUp = 2 };

// The chat popup: the application's window of the popup's first width.
bool popupShows(qint64 processId)
{
    const QList<WindowDescription> windows = X11TestWindows::windowsOf(processId);
    return std::any_of(windows.begin(), windows.end(),
                       [](const WindowDescription& window) { return window.bounds && window.bounds->width() == 400; });
}

bool predictionRequested(const FakeBackend& backend)
{
    const QList<FakeBackend::Request> requests = backend.requests();
    return std::any_of(requests.begin(), requests.end(), [](const FakeBackend::Request& request) {
        return request.path().startsWith("/api/v1/predict/paste");
    });
}

// How one start presses its shortcut.
struct Press {
    QString key;
    bool tapped;
    bool mainWindowLeftOpen;

    // As the one-start flag carries it: "l,tap,open".
    QString text() const { return key + (tapped ? u",tap" : u",hold") + (mainWindowLeftOpen ? u",open" : u",closed"); }
    static Press fromText(const QString& text)
    {
        const QStringList parts = text.split(u',');
        return {parts.value(0), parts.value(1) == u"tap", parts.value(2) == u"open"};
    }
};

// One start on the current display, with the press's key ("l" or "v") pressed with Alt; what
// became of it.
Outcome startAndPress(const Press& press)
{
    const QString& key = press.key;
    TestTray::Host tray;
    FakeBackend backend;
    if (!tray.isRunning() || !backend.listen()) {
        return notSetUp;
    }
    AppTestBed::answerLaunch(backend);
    AppLauncher app(backend);
    app.seedSignedUpDevice();
    QElapsedTimer sinceStart;
    sinceStart.start();
    const qint64 processId = app.start({{QStringLiteral("QUORBELLE_UPDATE_FEED_URL"),
                                         QStringLiteral("https://updates.invalid/appcast.xml")}})
                                 .processId();
    const auto requested = [&] { return !backend.requests().isEmpty(); };
    QTemporaryDir folder;
    ThirdPartyApplication editor(QStringLiteral("mousepad"),
                                 {QStringLiteral("--disable-server"), folder.filePath(QStringLiteral("note.txt"))});
    if (!QTest::qWaitFor(requested, 10000) || (!press.mainWindowLeftOpen && !app.closeMainWindow()) ||
        !editor.start()) {
        std::cerr << "the start did not get as far as the press\n";
        return notSetUp;
    }
    const qint64 pressAt = kPressAfterStart.count();
    if (sinceStart.elapsed() > pressAt) {
        std::cerr << "the editor came up only " << sinceStart.elapsed() << " ms after the start\n";
        return notSetUp;
    }
    QTest::qWait(int(pressAt - sinceStart.elapsed()));
    const qint64 pressed = sinceStart.elapsed();
    if (press.tapped) {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+") + key});
    } else {
        X11TestKeys& keys = app.keys();
        keys.hold(QStringLiteral("Alt_L"));
        keys.hold(key);
        QTest::qWait(50);
        keys.letGo(key);
        keys.letGo(QStringLiteral("Alt_L"));
    }
    const bool wasActedOn =
        QTest::qWaitFor([&] { return key == u"l" ? popupShows(processId) : predictionRequested(backend); },
                        int(std::chrono::milliseconds(kActionLimit).count()));
    std::cout << "Alt+" << key.toStdString() << (press.tapped ? " tapped " : " pressed ") << pressed
              << " ms after the start: " << (wasActedOn ? "acted on" : "lost") << '\n';
    if (!wasActedOn) {
        std::cerr << "--- the application's log\n" << app.log().join(QLatin1Char('\n')).toStdString() << '\n';
    }
    return wasActedOn ? acted : lost;
}

// Runs startAndPress() of this program on a new test display.
Outcome startOnNewDisplay(const Press& press, QString& output)
{
    QProcess start;
    start.setProcessChannelMode(QProcess::MergedChannels);
    start.start(QStringLiteral(QUORBELLE_TEST_RESOURCE_DIR "/../scripts/with-test-display"),
                {QCoreApplication::applicationFilePath(), QLatin1String(kOneStartFlag) + press.text()});
    if (!start.waitForFinished(120000)) {
        start.kill();
        start.waitForFinished();
    }
    output = QString::fromUtf8(start.readAll());
    if (start.exitStatus() != QProcess::NormalExit) {
        return notSetUp;
    }
    return start.exitCode() == lost ? lost : start.exitCode() == acted ? acted : notSetUp;
}

// Alt+L and Alt+V in turn, one start each; state.range(0) keeps every core busy meanwhile,
// state.range(1) taps instead of holding and state.range(2) leaves the main window open.
void startAndPressTheFirstShortcut(benchmark::State& state)
{
    std::optional<BusyCores> load;
    if (state.range(0) != 0) {
        load.emplace();
    }
    int starts = 0;
    int lostAltL = 0;
    int lostAltV = 0;
    int notSetUpStarts = 0;
    for (auto _ : state) {
        const QString key = starts % 2 == 0 ? QStringLiteral("l") : QStringLiteral("v");
        QElapsedTimer clock;
        clock.start();
        QString output;
        const Outcome outcome = startOnNewDisplay({key, state.range(1) != 0, state.range(2) != 0}, output);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (outcome == notSetUp) {
            ++notSetUpStarts;
            std::cerr << "A start that was not set up:\n" << output.toStdString() << '\n';
            continue;
        }
        ++starts;
        if (outcome == lost) {
            ++(key == u"l" ? lostAltL : lostAltV);
            std::cerr << "A lost press:\n" << output.toStdString() << '\n';
        }
    }
    state.counters["starts"] = starts;
    state.counters["lost_alt_l"] = lostAltL;
    state.counters["lost_alt_v"] = lostAltV;
    state.counters["not_set_up"] = notSetUpStarts;
}

} // namespace

BENCHMARK(startAndPressTheFirstShortcut)
    ->ArgNames({"busy_cores", "tapped", "window_open"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    if (argc == 2 && std::strncmp(argv[1], kOneStartFlag, std::strlen(kOneStartFlag)) == 0) {
        QTemporaryDir root;
        TestEnvironment::useFoldersUnder(root.path());
        QApplication app(argc, argv);
        ProcessServices services;
        return startAndPress(Press::fromText(QString::fromLatin1(argv[1] + std::strlen(kOneStartFlag))));
    }
    return appBenchMain(argc, argv);
}
