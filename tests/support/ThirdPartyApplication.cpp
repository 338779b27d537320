#include "ThirdPartyApplication.h"

#include "ProcessTree.h"

#include "platform/WindowSystem.h"

#include <QTest>
#include <algorithm>
#include <csignal>

ThirdPartyApplication::ThirdPartyApplication(QString program, QStringList arguments)
    : m_program(std::move(program))
    , m_arguments(std::move(arguments))
{
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
}

ThirdPartyApplication::~ThirdPartyApplication()
{
    if (m_process.state() != QProcess::NotRunning) {
        // A launcher script's program (LibreOffice's) runs on as its child.
        for (const ProcessTree::Process& child : ProcessTree::descendantsOf(m_process.processId())) {
            ::kill(pid_t(child.pid), SIGKILL);
        }
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ThirdPartyApplication::start(std::chrono::milliseconds limit)
{
    m_process.start(m_program, m_arguments);
    if (!m_process.waitForStarted(5000)) {
        return false;
    }
    // A window of ours on screen too: the window manager may still name as active a window of a
    // program that has just ended, and its number can already be one of this program's first,
    // unmapped windows.
    return QTest::qWaitFor(
        [&] {
            const std::optional<RunningApplication> front = WindowSystem::shared().frontmostApplication();
            return front && ownsProcess(front->processIdentifier) && windowBounds();
        },
        int(limit.count()));
}

bool ThirdPartyApplication::ownsProcess(qint64 pid) const
{
    if (pid == m_process.processId()) {
        return true;
    }
    const QList<ProcessTree::Process> children = ProcessTree::descendantsOf(m_process.processId());
    return std::any_of(children.begin(), children.end(),
                       [&](const ProcessTree::Process& child) { return child.pid == pid; });
}

std::optional<QRect> ThirdPartyApplication::windowBounds() const
{
    const auto windows = WindowSystem::shared().onScreenWindows();
    for (const WindowDescription& window : windows.value_or(QList<WindowDescription>())) {
        if (window.ownerProcessIdentifier && ownsProcess(*window.ownerProcessIdentifier) && window.bounds) {
            return window.bounds;
        }
    }
    return std::nullopt;
}
