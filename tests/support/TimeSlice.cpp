/*
 * Reads a thread's or process's scheduling slice from the kernel's sched files, and lets ShortHere
 * switch the calling thread to short slices for a scope.
 */
#include "TimeSlice.h"

#include "platform/linux/ShortTimeSlices.h"

#include <QFile>
#include <sys/syscall.h>
#include <unistd.h>

namespace TimeSlice {

std::optional<qint64> fromSchedFile(const QString& path)
{
    QFile sched(path);
    if (!sched.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    for (const QByteArray& line : sched.readAll().split('\n')) {
        if (line.startsWith("se.slice")) {
            return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return std::nullopt;
}

std::optional<qint64> ofThisThread()
{
    // /proc/self/sched would describe the process's first thread, so the path goes through the
    // calling thread's own id.
    return fromSchedFile(QStringLiteral("/proc/self/task/%1/sched").arg(syscall(SYS_gettid)));
}

std::optional<qint64> ofProcess(qint64 pid)
{
    return fromSchedFile(QStringLiteral("/proc/%1/sched").arg(pid));
}

ShortHere::ShortHere()
    : m_default(ofThisThread())
{
    ShortTimeSlices::request();
    // Reads the slice back from the kernel. Where it shows none, the comparison is false.
    // m_default was read before the request and so holds the earlier slice.
    m_taken = ofThisThread() == qint64(ShortTimeSlices::kSliceNs);
}

ShortHere::~ShortHere()
{
    ShortTimeSlices::resetToDefault();
}

} // namespace TimeSlice
