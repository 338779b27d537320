/*
 * Holds back a freshly started process until the one named after "--after-update" has ended or the
 * limit runs out, without reporting which.
 */
#include "SoftwareUpdater.h"

#include "platform/linux/ProcessStat.h"

#include <QDeadlineTimer>
#include <QThread>
#include <cerrno>
#include <csignal>

namespace {

// A process that has exited but was not yet reaped by its parent holds nothing any more.
bool isRunning(pid_t pid)
{
    // Signal 0 only probes; EPERM means the process exists but may not be signalled.
    if (::kill(pid, 0) != 0 && errno != EPERM) {
        return false;
    }
    const std::optional<ProcessStat> stat = ProcessStat::of(pid);
    // An unreadable state counts as running.
    return !stat || stat->state != 'Z';
}

} // namespace

void SoftwareUpdater::waitForReplacedProcess(const QStringList& arguments, std::chrono::milliseconds limit)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--after-update"));
    if (at < 0 || at + 1 >= arguments.size()) {
        return;
    }
    bool isNumber = false;
    const qint64 pid = arguments.at(at + 1).toLongLong(&isNumber);
    // kill() takes zero and negative numbers as process groups.
    if (!isNumber || pid <= 1) {
        return;
    }
    const QDeadlineTimer deadline(limit);
    while (!deadline.hasExpired() && isRunning(pid_t(pid))) {
        QThread::msleep(20);
    }
}
