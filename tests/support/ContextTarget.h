#pragma once

#include <QProcess>
#include <QRect>
#include <QStringList>
#include <chrono>
#include <optional>

class X11TestPointer;

// Runs the context-target application (windows of one colour, or a form with a text field, a
// text area and a password field) as another application for desktop tests, and stops it at the
// end.
class ContextTarget {
public:
    explicit ContextTarget(const QStringList& arguments,
                           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    ~ContextTarget();
    ContextTarget(const ContextTarget&) = delete;
    ContextTarget& operator=(const ContextTarget&) = delete;

    // Starts it and waits until its last window is active and painted.
    bool start();

    qint64 processIdentifier() const { return m_process.processId(); }
    // The last window's content area on the screen.
    QRect contentArea() const { return m_contentArea; }

    // Runs the event loop until the application printed a line that is `word` or starts with it
    // ("ready", "copied", "selection"), and takes that line; absent when none came in time.
    std::optional<QString> waitForLine(const QString& word,
                                       std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

    // With --scroll-pattern: turns the wheel over the content area by `notches` and waits until the
    // target has drawn each of them; the offset it ended at, absent when the wheel did not reach it.
    std::optional<int> scroll(X11TestPointer& pointer, int notches);

private:
    void readLines();

    QProcess m_process;
    QStringList m_arguments;
    QStringList m_lines;
    QRect m_contentArea;
};
