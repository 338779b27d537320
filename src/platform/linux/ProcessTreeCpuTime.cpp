/*
 * Sums the ticks each process gained between readings. Call start() first: without it, the first
 * reading counts everything the processes ever used.
 */
#include "ProcessTreeCpuTime.h"

#include <unistd.h>

void ProcessTreeCpuTime::start(const Tree& tree)
{
    m_last = tree;
    m_ticks = 0;
}

qint64 ProcessTreeCpuTime::usedMilliseconds(const Tree& tree)
{
    for (auto process = tree.cbegin(); process != tree.cend(); ++process) {
        m_ticks += ticksSinceLastReading(process.key(), process.value());
    }
    m_last = tree;
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    // Multiplied before dividing, to keep fractions of a second: at 100 ticks per second, 5 ticks
    // give 50 ms, where dividing first would give 0.
    return ticksPerSecond > 0 ? qint64(m_ticks * 1000 / quint64(ticksPerSecond)) : 0;
}

quint64 ProcessTreeCpuTime::ticksSinceLastReading(qint64 pid, const ProcessStat& now) const
{
    const auto before = m_last.constFind(pid);
    // One started since (also under the id of one that ended) used all its time since.
    if (before == m_last.cend() || before->startTime != now.startTime) {
        return now.cpuTicks;
    }
    return now.cpuTicks > before->cpuTicks ? now.cpuTicks - before->cpuTicks : 0;
}
