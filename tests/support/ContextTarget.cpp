/*
 * Starts the helper application and follows it through the lines it prints. readLines() gathers
 * them in m_lines, and waitForLine() takes out the first that fits and leaves the rest for later
 * calls, so events can be awaited in another order than they came. start() has to succeed before
 * scroll(), which aims at the content area it learned.
 */
#include "ContextTarget.h"

#include "TypingTarget.h"
#include "X11TestPointer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

ContextTarget::ContextTarget(const QStringList& arguments, const QProcessEnvironment& environment)
    : m_arguments(arguments)
{
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

ContextTarget::~ContextTarget()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ContextTarget::start()
{
    m_process.start(testAppPath(QStringLiteral("context-target")), m_arguments);
    if (!m_process.waitForStarted(5000)) {
        return false;
    }
    const std::optional<QString> ready = waitForLine(QStringLiteral("ready"), std::chrono::milliseconds(10000));
    const QStringList parts = ready.value_or(QString()).split(QLatin1Char(' '));
    // The word and four numbers: "ready 10 20 300 200" is a content area 300 by 200 at (10, 20).
    if (parts.size() != 5) {
        return false;
    }
    m_contentArea = QRect(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt());
    return true;
}

std::optional<QString> ContextTarget::waitForLine(const QString& word, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    while (!deadline.hasExpired()) {
        readLines();
        for (qsizetype index = 0; index < m_lines.size(); ++index) {
            if (m_lines[index] == word || m_lines[index].startsWith(word + QLatin1Char(' '))) {
                // Taken out, so that the next wait for the same word finds the next line and not
                // this one again.
                return m_lines.takeAt(index);
            }
        }
        // Checked after the search, so a line printed just before the exit is still found.
        if (m_process.state() == QProcess::NotRunning) {
            return std::nullopt;
        }
        // Events are handled between short waits, so this process keeps answering other
        // applications meanwhile.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        m_process.waitForReadyRead(10);
    }
    return std::nullopt;
}

void ContextTarget::readLines()
{
    while (m_process.canReadLine()) {
        m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
    }
}

std::optional<int> ContextTarget::scroll(X11TestPointer& pointer, int notches)
{
    pointer.wheel(m_contentArea.center(), notches);
    std::optional<QString> scrolled;
    // One "offset" line is taken per notch, so none is left over for the next call: with 3 notches
    // the third line gives the result. With 0 notches nothing is awaited and the result is absent.
    for (int notch = 0; notch < notches; ++notch) {
        scrolled = waitForLine(QStringLiteral("offset"));
        if (!scrolled) {
            return std::nullopt;
        }
    }
    return scrolled ? std::optional(scrolled->section(QLatin1Char(' '), 1).toInt()) : std::nullopt;
}
