/*
 * Starts copies of the application in an environment that points its backend, analytics and update
 * addresses at the fake backend, and watches them from outside through the log file, the tray and
 * their X windows. Seeding writes the settings file that a signed-up device would have. The
 * launcher owns the processes and ends them in its destructor, then releases keys, then prints
 * diagnostics.
 */
#include "AppLauncher.h"

#include "TestEnvironment.h"
#include "TestTray.h"
#include "X11TestKeys.h"
#include "X11TestWindows.h"
#include "core/UserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>

AppLauncher::AppLauncher(FakeBackend& backend)
    : m_backend(backend)
    , m_xdgOpen(TestEnvironment::home() + QStringLiteral("/xdg-open"))
{
}

AppLauncher::~AppLauncher()
{
    // Ended as the session ends it, it gives back the keys it lent to characters; killed, it
    // would leave them typing those characters in every later test.
    for (auto& process : m_processes) {
        // All copies are asked to quit before any is waited for, so they shut down side by side.
        process->terminate();
    }
    for (auto& process : m_processes) {
        // Each copy gets up to five seconds. The wait after the kill makes sure it is gone before
        // the keys are released below.
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished();
        }
    }
    // A key the application was typing (a character's key stays down until its next one goes)
    // stays down on the server once the application is killed, and every later test would type
    // chords with it.
    if (!m_processes.empty()) {
        X11TestKeys().letGoOfAll();
    }
    // Comes last so that what the copies wrote while quitting is included.
    if (::testing::Test::HasFailure()) {
        for (auto& process : m_processes) {
            std::cerr << "--- standard error of the application\n"
                      << process->readAllStandardError().toStdString() << '\n';
        }
        std::cerr << "--- its log\n" << log().join(QLatin1Char('\n')).toStdString() << '\n';
    }
}

void AppLauncher::seedSignedUpDevice()
{
    UserDefaults defaults(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                          QStringLiteral("/Quorbelle/Quorbelle.conf"));
    defaults.setBool(QStringLiteral("VerboseLogging"), true);
    defaults.setBool(QStringLiteral("hasCompletedAuth"), true);
    defaults.setString(QStringLiteral("analytics_device_id"), deviceId);
}

QString AppLauncher::builtProgram()
{
    // Relative to the folder of the test binary, one level up.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../quorbelle");
}

QProcess& AppLauncher::start(const QList<QPair<QString, QString>>& environment, const QString& program)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORBELLE_BACKEND_URL"), m_backend.apiURL().toString());
    env.insert(QStringLiteral("QUORBELLE_ANALYTICS_URL"), m_backend.rootURL().toString());
    env.insert(QStringLiteral("QUORBELLE_ANALYTICS_KEY"), QStringLiteral("e2e-project-key"));
    // The update check a few seconds after the start stays on this computer too.
    env.insert(QStringLiteral("QUORBELLE_UPDATE_FEED_URL"),
               m_backend.rootURL().toString() + QStringLiteral("/appcast.xml"));
    env.insert(QStringLiteral("PATH"), m_xdgOpen.path());
    // Inserted last, so a caller's value replaces the launcher's: a pair named PATH would take the
    // place of the one set above.
    for (const auto& [name, value] : environment) {
        env.insert(name, value);
    }
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->start(program.isEmpty() ? builtProgram() : program, {});
    process->waitForStarted();
    // The list holds pointers, so a reference returned earlier stays valid when another copy is
    // added.
    m_processes.push_back(std::move(process));
    return *m_processes.back();
}

QStringList AppLauncher::log() const
{
    const QDir logs(TestEnvironment::home() + QStringLiteral("/.quorbelle/logs"));
    // Takes the first file by name. With no file the name is empty, the open fails and the result
    // is an empty list.
    QFile file(logs.filePath(logs.entryList(QDir::Files).value(0)));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')) : QStringList();
}

QStringList AppLauncher::logOnceItHolds(const QString& text, std::chrono::milliseconds timeout)
{
    QStringList lines;
    QTest::qWaitFor(
        [&] {
            // Stored on every poll, so after a time-out the caller still gets the last lines read.
            lines = log();
            return !lines.filter(text).isEmpty();
        },
        int(timeout.count()));
    return lines;
}

qsizetype AppLauncher::waitForDockedIcons(qsizetype count, std::chrono::milliseconds timeout)
{
    qsizetype docked = 0;
    QTest::qWaitFor(
        [&] {
            docked = TestTray::dockedIcons(QStringLiteral("quorbelle")).size();
            // More icons than asked for also end the wait, and the number returned is the one
            // found, which is below `count` after a time-out.
            return docked >= count;
        },
        int(timeout.count()));
    return docked;
}

bool AppLauncher::closeMainWindow(int index)
{
    // Windows are matched by process and exact title, so another copy's main window is not
    // mistaken for this one.
    const qint64 processId = process(index).processId();
    const auto mainWindow = [processId]() -> std::optional<qint64> {
        for (const WindowDescription& window : X11TestWindows::windowsOf(processId)) {
            if (window.name == QStringLiteral("Quorbelle")) {
                return window.number;
            }
        }
        return std::nullopt;
    };
    std::optional<qint64> shown;
    QTest::qWaitFor([&] { return (shown = mainWindow()).has_value(); }, 10000);
    if (!shown) {
        return false;
    }
    // Alt+F4 goes to the active window, so xdotool waits for the activation before the key is
    // sent.
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(*shown)});
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
    // Only the window has to disappear; the process may run on.
    return QTest::qWaitFor([&] { return !mainWindow().has_value(); }, 5000);
}

X11TestKeys& AppLauncher::keys()
{
    // Created on first use and then shared by later calls.
    if (!m_keys) {
        m_keys = std::make_unique<X11TestKeys>();
    }
    return *m_keys;
}
