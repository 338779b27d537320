#include "FakeBackend.h"
#include "TestTray.h"
#include "app/ProcessServices.h"
#include "e2e/AppTestBed.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

// The built application started as a signed-up user's login would start it, against a loopback
// backend, on the test display with a tray. Budget: the icon is docked within 0.5 s of the start.
// What it holds once idle is measured by IdleMemoryDesktopBench.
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
        // Without answers it would idle with an unhealthy icon and an error toast, which no
        // healthy user's app holds.
        AppTestBed::answerLaunch(backend);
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
        QFile::setPermissions(root + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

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

} // namespace

BENCHMARK(startToDockedIcon)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ProcessServices services;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
