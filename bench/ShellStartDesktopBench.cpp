#include "FakeBackend.h"
#include "TestTray.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

// The built application started as a signed-up user's login would start it, against a loopback
// backend, on the test display with a tray. Budgets: the icon is docked within 0.5 s of the
// start; with the main window shown on About and closed, after 10 s of idling the process holds
// at most 45 MB and has loaded no web engine, multimedia (GStreamer included) or animation library.
namespace {

using Response = FakeBackend::Response;

struct Start {
    QTemporaryDir home;
    FakeBackend backend;
    QProcess app;

    Start()
    {
        backend.listen();
        backend.setRecording(false);
        backend.on("POST", "/api/v1/auth/check-device", Response::json(200, R"({"status":"authorized"})"));
        backend.on("POST", "/api/v1/sessions",
                   Response::json(200, R"({"session_id":"s-1","created_at":"2025-03-01T14:05:09Z",)"
                                       R"("screenshot_count":0,"content_paths":[]})"));
        // What a signed-up start asks for besides: without answers it would idle with an
        // unhealthy icon and an error toast, which no healthy user's app holds.
        backend.on("PUT", "/api/v1/config/user", Response::json(200, "{}"));
        backend.on("GET", "/api/v1/spells/", Response::json(200, "[]"));
        backend.on("GET", "/api/v1/config/user/6B1D0C2E-3A4F-4B5C-9D8E-7F6A5B4C3D2E",
                   Response::json(200, R"({"preferred_screenshot_model":"gemini-1.5-flash",)"
                                       R"("preferred_prediction_model":"claude-sonnet-4-20250514",)"
                                       R"("features":{},"prompt_manager":[]})"));
        const QString root = home.path();
        for (const char* sub : {"config/Quorbelle", "runtime"}) {
            QDir(root).mkpath(QString::fromLatin1(sub));
        }
        QFile defaults(root + QStringLiteral("/config/Quorbelle/Quorbelle.conf"));
        defaults.open(QIODevice::WriteOnly);
        defaults.write("[General]\nhasCompletedAuth=true\n"
                       "analytics_device_id=6B1D0C2E-3A4F-4B5C-9D8E-7F6A5B4C3D2E\n");
        defaults.close();
        QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("QUORBELLE_BACKEND_URL"), backend.apiURL().toString());
        app.setProcessEnvironment(env);
    }

    ~Start()
    {
        app.kill();
        app.waitForFinished();
    }

    // Seconds from the start to the docked icon; negative when it never docked.
    double untilDocked()
    {
        QElapsedTimer clock;
        clock.start();
        app.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../quorbelle"), {});
        while (TestTray::dockedIcons(QStringLiteral("quorbelle")).isEmpty()) {
            if (clock.elapsed() > 10000) {
                return -1;
            }
            QTest::qWait(2);
        }
        return double(clock.nsecsElapsed()) / 1e9;
    }

    double residentMegabytes() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(app.processId()));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
            }
        }
        return -1;
    }

    // The main window's X id once it is on screen; empty when it does not come in time.
    static QString visibleMainWindow(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            QProcess search;
            search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                     QStringLiteral("--name"), QStringLiteral("^Quorbelle$")});
            search.waitForFinished();
            const QString found = QString::fromUtf8(search.readAllStandardOutput()).trimmed();
            if (!found.isEmpty()) {
                return found.split(QLatin1Char('\n')).first();
            }
            if (clock.elapsed() >= timeoutMs) {
                return QString();
            }
            QTest::qWait(50);
        }
    }

    // Closes the main window as the user does, through the window manager.
    static void closeMainWindow(const QString& window)
    {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
    }

    // Libraries a view loads when it first needs them, found loaded in the process.
    QStringList loadedViewLibraries() const
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(app.processId()));
        maps.open(QIODevice::ReadOnly);
        const QByteArray mapped = maps.readAll();
        QStringList loaded;
        for (const char* library : {"libQt6WebEngineCore", "libQt6Multimedia", "libgstreamer", "librlottie"}) {
            if (mapped.contains(library)) {
                loaded << QString::fromLatin1(library);
            }
        }
        return loaded;
    }

    bool runsAWebEngine() const
    {
        QProcess children;
        children.start(QStringLiteral("pgrep"), {QStringLiteral("-P"), QString::number(app.processId()),
                                                 QStringLiteral("-f"), QStringLiteral("QtWebEngineProcess")});
        children.waitForFinished();
        return children.exitCode() == 0;
    }
};

void startToDockedIcon(benchmark::State& state)
{
    TestTray::Host tray;
    for (auto _ : state) {
        Start start;
        const double seconds = start.untilDocked();
        if (seconds < 0) {
            state.SkipWithError("the icon never docked");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void idleResidentMemory(benchmark::State& state)
{
    TestTray::Host tray;
    double megabytes = 0;
    bool webEngine = false;
    QStringList loaded;
    for (auto _ : state) {
        Start start;
        if (start.untilDocked() < 0) {
            state.SkipWithError("the icon never docked");
            return;
        }
        const QString window = Start::visibleMainWindow(10000);
        if (window.isEmpty()) {
            state.SkipWithError("the main window never showed");
            return;
        }
        Start::closeMainWindow(window);
        QTest::qWait(10000);
        if (!Start::visibleMainWindow(0).isEmpty()) {
            state.SkipWithError("the main window did not close");
            return;
        }
        megabytes = start.residentMegabytes();
        webEngine = start.runsAWebEngine();
        loaded = start.loadedViewLibraries();
    }
    state.counters["rss_MB"] = megabytes;
    state.counters["web_engine"] = webEngine ? 1 : 0;
    state.counters["view_libraries"] = double(loaded.size());
    if (webEngine) {
        state.SkipWithError("a web engine runs while no view needs it");
    } else if (!loaded.isEmpty()) {
        state.SkipWithError(("loaded before a view needs them: " + loaded.join(QStringLiteral(", ")).toStdString()).c_str());
    }
}

} // namespace

BENCHMARK(startToDockedIcon)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(idleResidentMemory)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
