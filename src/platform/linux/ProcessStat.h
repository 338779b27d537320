#pragma once

#include <QHash>
#include <QtGlobal>
#include <optional>

// A process as the kernel's /proc/<pid>/stat shows it now.
struct ProcessStat {
    // The state letter: R running, S sleeping, T stopped by a signal, t stopped by a tracer, Z
    // ended but not yet reaped, ...
    char state = 0;
    qint64 parent = 0;
    // The processor time it used, in user and system mode together, in clock ticks.
    quint64 cpuTicks = 0;
    // When it started, in clock ticks after the boot.
    quint64 startTime = 0;

    // None when there is no such process.
    static std::optional<ProcessStat> of(qint64 pid);

    bool isStopped() const { return state == 'T' || state == 't'; }

    // `pid` and every process below it, by process id.
    static QHash<qint64, ProcessStat> treeOf(qint64 pid);
};
