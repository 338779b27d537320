#pragma once

#include "FakeBackend.h"
#include "RecordingXdgOpen.h"

#include <QProcess>
#include <QStringList>
#include <chrono>
#include <memory>

class X11TestKeys;

// Runs the built application as a user would, against a FakeBackend, with the test's temporary
// HOME and XDG folders, verbose logging and a recording xdg-open first on PATH. When the test has
// failed, its destructor prints the application's standard error and log.
class AppLauncher {
public:
    static inline const QString deviceId = QStringLiteral("6B1D0C2E-3A4F-4B5C-9D8E-7F6A5B4C3D2E");

    explicit AppLauncher(FakeBackend& backend);
    ~AppLauncher();

    // A device that signed up earlier: "hasCompletedAuth", its identifier, verbose logging.
    void seedSignedUpDevice();
    // Starts a copy; more than one may run. The environment adds to the launcher's. `program`:
    // the built binary when empty.
    QProcess& start(const QList<QPair<QString, QString>>& environment = {}, const QString& program = {});
    // The built binary.
    static QString builtProgram();
    QProcess& process(int index = 0) { return *m_processes.at(index); }

    // The lines of the day's log once one of them contains `text` (all lines when none does in time).
    QStringList logOnceItHolds(const QString& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    QStringList log() const;
    // Closes the main window of the `index`th copy once it is shown, as the user does, through the
    // window manager; whether it was shown and then closed.
    bool closeMainWindow(int index = 0);
    // Waits until the application's icon is docked in the test display's tray; how many are.
    qsizetype waitForDockedIcons(qsizetype count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(10));

    RecordingXdgOpen& xdgOpen() { return m_xdgOpen; }
    X11TestKeys& keys();

private:
    FakeBackend& m_backend;
    RecordingXdgOpen m_xdgOpen;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    std::unique_ptr<X11TestKeys> m_keys;
};
