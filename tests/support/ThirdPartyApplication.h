#pragma once

#include <QProcess>
#include <QRect>
#include <QStringList>
#include <chrono>
#include <optional>

// Runs an installed program of another maker (xterm, mousepad) as the user's application for
// desktop tests, and ends it at the end. Our own test targets report what they received; these
// show what a real application does with the keys and the clipboard we give it.
//
// The program runs in a session of its own, so that ending it ends every process it started,
// also those it detached from itself (Chromium's crash handler), and the test reaps them: none
// is left running or unreaped for the tests after it.
class ThirdPartyApplication {
public:
    ThirdPartyApplication(QString program, QStringList arguments);
    ~ThirdPartyApplication();
    ThirdPartyApplication(const ThirdPartyApplication&) = delete;
    ThirdPartyApplication& operator=(const ThirdPartyApplication&) = delete;

    // Starts it and waits until it is the front application with a window on screen.
    bool start(std::chrono::milliseconds limit = std::chrono::seconds(15));
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 processIdentifier() const { return m_process.processId(); }
    // Whether the process is the program's or one it started (a launcher script's program).
    bool ownsProcess(qint64 pid) const;
    // Where its frontmost window lies on the screen; absent when it shows none.
    std::optional<QRect> windowBounds() const;

private:
    // Kills what is left of the program's session and reaps what has become this process's.
    void endSession();

    QString m_program;
    QStringList m_arguments;
    QProcess m_process;
    qint64 m_session = 0;
};
