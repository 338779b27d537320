#include "ThirdPartyApplication.h"

#include "ProcessTree.h"

#include "platform/WindowSystem.h"

#include <QSet>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

ThirdPartyApplication::ThirdPartyApplication(QString program, QStringList arguments)
    : m_program(std::move(program))
    , m_arguments(std::move(arguments))
{
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
}

ThirdPartyApplication::~ThirdPartyApplication()
{
    endSession();
}

void ThirdPartyApplication::endSession()
{
    if (m_session == 0) {
        return;
    }
    const QList<ProcessTree::Process> members = ProcessTree::sessionMembers(m_session);
    for (const ProcessTree::Process& member : members) {
        ::kill(pid_t(member.pid), SIGKILL);
    }
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // A member whose parent ended is handed to this process (a subreaper) to be reaped; the
    // program itself is its QProcess's to reap.
    QSet<qint64> left;
    for (const ProcessTree::Process& member : members) {
        if (member.pid != m_session) {
            left.insert(member.pid);
        }
    }
    QTest::qWaitFor(
        [&] {
            QSet<qint64> stillThere;
            for (const ProcessTree::Process& process : ProcessTree::all()) {
                if (!left.contains(process.pid)) {
                    continue;
                }
                if (process.parentPid == ::getpid()) {
                    if (::waitpid(pid_t(process.pid), nullptr, WNOHANG) == pid_t(process.pid)) {
                        continue;
                    }
                } else if (!left.contains(process.parentPid) && process.parentPid != m_session) {
                    continue; // another process's to reap
                }
                stillThere.insert(process.pid);
            }
            left = stillThere;
            return left.isEmpty();
        },
        5000);
    m_session = 0;
}

bool ThirdPartyApplication::start(std::chrono::milliseconds limit)
{
    // Whatever of the program's session loses its parent comes to this process, not to one that
    // may never reap it.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    m_process.setChildProcessModifier([] { ::setsid(); });
    m_process.start(m_program, m_arguments);
    if (!m_process.waitForStarted(5000)) {
        return false;
    }
    m_session = m_process.processId();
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
