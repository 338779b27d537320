#include "AppBenchMain.h"
#include "AppLauncher.h"
#include "FakeBackend.h"
#include "ProcessTree.h"
#include "TestTray.h"
#include "e2e/AppKeyboardUser.h"
#include "e2e/AppTestBed.h"

#include "app/IdleMemoryRelease.h"
#include "core/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

// The memory the built application holds while it idles in the tray, started as a signed-up
// user's login starts it, against a loopback backend, on the test display with a tray: 12 s after
// the start with the main window open, then 10 s after the user closed it. Budget: at most 36 MB
// resident with the window closed, and 15 % under CopyQ's when CopyQ is installed; it then runs
// beside the application from a fresh profile on the same display. No web engine, multimedia or
// animation library is loaded before a view needs it.
//
// A first start in a new home does more than a later one: the login entry, the menu entry and its
// icon, the folders and the default configuration are written, and a new user signs up and takes
// the tutorial with its clips. Once its window is closed, it should idle as low as a later start in
// the same home; the two are measured one after the other, with the mappings that differ.
namespace {

constexpr double goalMB = 36;
constexpr double underCopyQ = 0.85;
constexpr int openIdleMs = 12000;
constexpr int closedIdleMs = 10000;

struct Memory {
    double residentMB = 0;
    double proportionalMB = 0;
    double anonymousMB = 0;
};

struct Figures {
    std::optional<Memory> open;
    std::optional<Memory> closed;
};

// None when the process is gone.
std::optional<Memory> memoryOf(qint64 processId)
{
    const Memory memory{double(ProcessTree::residentKiB(processId)) / 1024,
                        double(ProcessTree::proportionalKiB(processId)) / 1024,
                        double(ProcessTree::anonymousKiB(processId)) / 1024};
    return memory.residentMB > 0 ? std::optional(memory) : std::nullopt;
}

// A signed-up start with its configuration: without answers it would idle with an unhealthy icon
// and an error toast, which no healthy user's app holds.
void answerASignedUpStart(FakeBackend& backend)
{
    backend.setRecording(false);
    AppTestBed::answerLaunch(backend);
    backend.on("GET", "/api/v1/config/user/" + AppLauncher::deviceId.toUtf8(),
               FakeBackend::Response::json(200, R"({"preferred_screenshot_model":"gemini-1.5-flash",)"
                                                R"("preferred_prediction_model":"claude-sonnet-4-20250514",)"
                                                R"("features":{},"prompt_manager":[]})"));
}

// CopyQ from a profile of its own, hidden in the tray as it starts; none when it is not installed.
class CopyQ {
public:
    bool start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("copyq"));
        if (program.isEmpty() || !m_home.isValid()) {
            return false;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* folder : {"config", "data", "cache", "runtime"}) {
            QDir(m_home.path()).mkpath(QString::fromLatin1(folder));
        }
        QFile::setPermissions(m_home.path() + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.path() + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path() + QStringLiteral("/runtime"));
        m_process.setProcessEnvironment(env);
        m_process.start(program, {});
        return m_process.waitForStarted() &&
               QTest::qWaitFor([] { return !TestTray::dockedIcons(QStringLiteral("copyq")).isEmpty(); }, 10000);
    }

    ~CopyQ()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    qint64 processId() const { return m_process.processId(); }

private:
    QTemporaryDir m_home;
    QProcess m_process;
};

// Libraries a view loads when it first needs them, found loaded in the process.
QStringList loadedViewLibraries(qint64 processId)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(processId));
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

bool runsAWebEngine(qint64 processId)
{
    QProcess children;
    children.start(QStringLiteral("pgrep"), {QStringLiteral("-P"), QString::number(processId), QStringLiteral("-f"),
                                             QStringLiteral("QtWebEngineProcess")});
    children.waitForFinished();
    return children.exitCode() == 0;
}

QString megabytes(const std::optional<Memory>& memory, double Memory::*figure)
{
    return memory ? QString::number(*memory.*figure, 'f', 1) : QStringLiteral("-");
}

void printSideBySide(const Figures& app, const Figures& copyq)
{
    const QString goal =
        QStringLiteral("<= %1").arg(goalMB) +
        (copyq.closed ? QStringLiteral(", <= %1").arg(copyq.closed->residentMB * underCopyQ, 0, 'f', 1) : QString());
    const QString table = QStringLiteral("\nidle memory (MB)          Quorbelle   CopyQ   goal\n"
                                         "RSS, main window open     %1   %2\n"
                                         "PSS, main window open     %3   %4\n"
                                         "RSS, main window closed   %5   %6   %9\n"
                                         "PSS, main window closed   %7   %8\n")
                              .arg(megabytes(app.open, &Memory::residentMB), 9)
                              .arg(megabytes(copyq.open, &Memory::residentMB), 7)
                              .arg(megabytes(app.open, &Memory::proportionalMB), 9)
                              .arg(megabytes(copyq.open, &Memory::proportionalMB), 7)
                              .arg(megabytes(app.closed, &Memory::residentMB), 9)
                              .arg(megabytes(copyq.closed, &Memory::residentMB), 7)
                              .arg(megabytes(app.closed, &Memory::proportionalMB), 9)
                              .arg(megabytes(copyq.closed, &Memory::proportionalMB), 7)
                              .arg(goal);
    std::printf("%s", qPrintable(table));
}

QString kindOf(const QString& mapping)
{
    if (mapping == QStringLiteral("[heap]") || mapping == QStringLiteral("[anon]")) {
        return QStringLiteral("heap and anonymous");
    }
    if (mapping.contains(QStringLiteral("SYSV")) || mapping.contains(QStringLiteral("memfd:"))) {
        return QStringLiteral("shared memory (X images)");
    }
    if (mapping.contains(QStringLiteral(".so"))) {
        return QStringLiteral("libraries");
    }
    return mapping.startsWith(QLatin1Char('[')) ? QStringLiteral("stack and kernel") : QStringLiteral("other files");
}

// Where the closed window's idle memory lies: by kind, then the largest mappings.
void printMappings(qint64 processId)
{
    const QHash<QString, qint64> resident = ProcessTree::residentKiBByMapping(processId);
    QMap<QString, qint64> kinds;
    QList<std::pair<qint64, QString>> largest;
    for (auto mapping = resident.cbegin(); mapping != resident.cend(); ++mapping) {
        kinds[kindOf(mapping.key())] += mapping.value();
        largest.append({mapping.value(), QFileInfo(mapping.key()).fileName()});
    }
    std::sort(largest.begin(), largest.end(), std::greater<>());
    std::printf("\nmain window closed, RSS MB by kind\n");
    for (auto kind = kinds.cbegin(); kind != kinds.cend(); ++kind) {
        std::printf("%7.2f  %s\n", double(kind.value()) / 1024, qPrintable(kind.key()));
    }
    std::printf("largest mappings\n");
    for (const auto& [kib, name] : largest.mid(0, 16)) {
        std::printf("%7.2f  %s\n", double(kib) / 1024, qPrintable(name));
    }
}

void idleMemoryBesideCopyQ(benchmark::State& state)
{
    TestTray::Host tray;
    Figures app;
    Figures copyq;
    for (auto _ : state) {
        FakeBackend backend;
        backend.listen();
        answerASignedUpStart(backend);
        AppLauncher launcher(backend);
        launcher.seedSignedUpDevice();
        // A user's log is not verbose.
        UserDefaults(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                     QStringLiteral("/Quorbelle/Quorbelle.conf"))
            .setBool(QStringLiteral("VerboseLogging"), false);
        const qint64 processId = launcher.start().processId();
        CopyQ peer;
        const bool hasPeer = peer.start();
        if (launcher.waitForDockedIcons() != 1) {
            state.SkipWithError("the icon never docked");
            return;
        }
        QTest::qWait(openIdleMs);
        app.open = memoryOf(processId);
        copyq.open = hasPeer ? memoryOf(peer.processId()) : std::nullopt;
        if (!launcher.closeMainWindow()) {
            state.SkipWithError("the main window did not show or did not close");
            return;
        }
        QTest::qWait(closedIdleMs);
        app.closed = memoryOf(processId);
        copyq.closed = hasPeer ? memoryOf(peer.processId()) : std::nullopt;
        if (!app.open || !app.closed) {
            state.SkipWithError("the application ended while it idled");
            return;
        }
        printMappings(processId);
        const QStringList loaded = loadedViewLibraries(processId);
        if (runsAWebEngine(processId)) {
            state.SkipWithError("a web engine runs while no view needs it");
            return;
        }
        if (!loaded.isEmpty()) {
            state.SkipWithError(
                ("loaded before a view needs them: " + loaded.join(QStringLiteral(", ")).toStdString()).c_str());
            return;
        }
    }
    state.counters["rss_open_MB"] = app.open->residentMB;
    state.counters["pss_open_MB"] = app.open->proportionalMB;
    state.counters["rss_closed_MB"] = app.closed->residentMB;
    state.counters["pss_closed_MB"] = app.closed->proportionalMB;
    if (copyq.closed) {
        state.counters["copyq_rss_MB"] = copyq.closed->residentMB;
        state.counters["copyq_pss_MB"] = copyq.closed->proportionalMB;
    }
    printSideBySide(app, copyq);
    if (app.closed->residentMB > goalMB) {
        state.SkipWithError("idle memory with the main window closed is over 36 MB");
    } else if (copyq.closed && app.closed->residentMB > copyq.closed->residentMB * underCopyQ) {
        state.SkipWithError("idle memory with the main window closed is not 15 % under CopyQ's");
    }
}

// The mappings whose resident size differs by more than 64 KiB between two measurements.
void printGrownMappings(const QHash<QString, qint64>& first, const QHash<QString, qint64>& later)
{
    QList<std::pair<qint64, QString>> grown;
    QSet<QString> names(first.keyBegin(), first.keyEnd());
    names.unite(QSet<QString>(later.keyBegin(), later.keyEnd()));
    for (const QString& name : names) {
        const qint64 difference = first.value(name) - later.value(name);
        if (std::abs(difference) > 64) {
            grown.append({difference, QFileInfo(name).fileName()});
        }
    }
    std::sort(grown.begin(), grown.end(), std::greater<>());
    std::printf("\nfirst start minus later start, RSS MB by mapping\n");
    for (const auto& [kib, name] : grown) {
        std::printf("%+7.2f  %s\n", double(kib) / 1024, qPrintable(name));
    }
}

// A new user's first start, from the keyboard: the sign-up, the Permissions page and the tutorial's
// steps, each with its looping clip, and the window closed on its last step.
bool signUpAndTakeTheTutorial(AppKeyboardUser& user)
{
    const auto press = [&user](const QString& title) {
        if (!user.tabTo(title, 40)) {
            return false;
        }
        AppKeyboardUser::pressKeys({QStringLiteral("Return")});
        QTest::qWait(400);
        return true;
    };
    if (!user.signInUpToPersona(QStringLiteral("ann@example.com")) || !press(QStringLiteral("Business Owner")) ||
        !press(QStringLiteral("Get Started")) ||
        !QTest::qWaitFor([&] { return user.isSelected(QStringLiteral("Permissions")); }, 15000) ||
        !press(QStringLiteral("Continue to Onboarding")) ||
        !QTest::qWaitFor([&] { return user.isSelected(QStringLiteral("Onboarding")); }, 10000)) {
        return false;
    }
    for (int step = 0; step < 4; ++step) {
        // Each step's clip plays a while.
        QTest::qWait(2000);
        if (!press(QStringLiteral("Next →"))) {
            return false;
        }
    }
    return true;
}

// Who starts the application: a new user signs up and takes the tutorial at the first start, then
// starts as a signed-up user; a user signed up elsewhere starts on About both times.
constexpr int64_t kNewUser = 0;
constexpr int64_t kSignedUp = 1;

void idleMemoryOfAFirstStart(benchmark::State& state)
{
    TestTray::Host tray;
    std::optional<Memory> first;
    std::optional<Memory> later;
    QHash<QString, qint64> firstMappings;
    QHash<QString, qint64> laterMappings;
    for (auto _ : state) {
        // A home of its own, so that the first start is the first in it.
        QTemporaryDir root;
        TestEnvironment::useFoldersUnder(root.path());
        FakeBackend backend;
        backend.listen();
        answerASignedUpStart(backend);
        AppLauncher launcher(backend);
        AppKeyboardUser user(launcher);
        const bool signsUp = state.range(0) == kNewUser;
        if (signsUp) {
            AppTestBed::answerFirstStart(backend);
        } else {
            launcher.seedSignedUpDevice();
        }
        UserDefaults(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                     QStringLiteral("/Quorbelle/Quorbelle.conf"))
            .setBool(QStringLiteral("VerboseLogging"), false);
        for (int start = 0; start < 2; ++start) {
            QProcess& app = launcher.start();
            const qint64 processId = app.processId();
            if (launcher.waitForDockedIcons() != 1) {
                state.SkipWithError("the icon never docked");
                return;
            }
            if (start == 0 && signsUp) {
                if (!signUpAndTakeTheTutorial(user)) {
                    state.SkipWithError("the sign-up or the tutorial did not go through");
                    return;
                }
                // From now on the backend knows the device.
                answerASignedUpStart(backend);
            }
            QTest::qWait(openIdleMs);
            if (!launcher.closeMainWindow(start)) {
                state.SkipWithError("the main window did not show or did not close");
                return;
            }
            // Past the moment the idle application gives back what it freed.
            QTest::qWait(int(std::chrono::milliseconds(IdleMemoryRelease::kQuietWhile).count()) + closedIdleMs);
            (start == 0 ? first : later) = memoryOf(processId);
            (start == 0 ? firstMappings : laterMappings) = ProcessTree::residentKiBByMapping(processId);
            app.terminate();
            if (!app.waitForFinished(10000) ||
                !QTest::qWaitFor([] { return TestTray::dockedIcons(QStringLiteral("quorbelle")).isEmpty(); }, 10000)) {
                state.SkipWithError("the application did not end when asked to");
                return;
            }
        }
    }
    if (!first || !later) {
        state.SkipWithError("the application ended while it idled");
        return;
    }
    std::printf("\nidle memory, main window closed (MB)   RSS   RssAnon\n"
                "first start in a new home            %6s   %6s\n"
                "later start in the same home         %6s   %6s\n",
                qPrintable(megabytes(first, &Memory::residentMB)), qPrintable(megabytes(first, &Memory::anonymousMB)),
                qPrintable(megabytes(later, &Memory::residentMB)), qPrintable(megabytes(later, &Memory::anonymousMB)));
    printGrownMappings(firstMappings, laterMappings);
    state.counters["first_rss_MB"] = first->residentMB;
    state.counters["later_rss_MB"] = later->residentMB;
    state.counters["first_anon_MB"] = first->anonymousMB;
    state.counters["later_anon_MB"] = later->anonymousMB;
}

} // namespace

BENCHMARK(idleMemoryBesideCopyQ)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(idleMemoryOfAFirstStart)->Unit(benchmark::kSecond)->Iterations(1)->Arg(kNewUser)->Arg(kSignedUp);

int main(int argc, char** argv)
{
    return appBenchMain(argc, argv);
}
