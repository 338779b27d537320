#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The slice the kernel schedules a thread or a process in, in nanoseconds, as /proc shows it; none
// where it does not say (kernels before EEVDF) or the process is gone.
namespace TimeSlice {

// The calling thread's.
std::optional<qint64> ofThisThread();
// A process's (its first thread's).
std::optional<qint64> ofProcess(qint64 pid);
// Read from one of the kernel's "sched" files.
std::optional<qint64> fromSchedFile(const QString& path);

// While one lives, the calling thread runs in the application's short slices, as the
// application's threads do; `taken()` says whether the kernel took the request.
class ShortHere {
public:
    ShortHere();
    ~ShortHere();
    ShortHere(const ShortHere&) = delete;
    ShortHere& operator=(const ShortHere&) = delete;

    bool taken() const { return m_taken; }
    // What the thread ran in before: the system's default.
    std::optional<qint64> defaultSlice() const { return m_default; }

private:
    std::optional<qint64> m_default;
    bool m_taken = false;
};

} // namespace TimeSlice
