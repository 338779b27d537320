#include "SoftwareUpdater.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <csignal>

namespace {

// A process that has exited but was not yet reaped by its parent holds nothing any more.
bool isRunning(pid_t pid)
{
    if (::kill(pid, 0) != 0 && errno != EPERM) {
        return false;
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(") ");
    return nameEnd < 0 || line.mid(nameEnd + 2, 1) != "Z";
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
    if (!isNumber || pid <= 1) {
        return;
    }
    const QDeadlineTimer deadline(limit);
    while (!deadline.hasExpired() && isRunning(pid_t(pid))) {
        QThread::msleep(20);
    }
}
