#pragma once

#include "platform/linux/ProcessStat.h"

#include <QHash>

// The processor time a tree of processes uses from one reading of it to the next. A process that
// ends takes the time it used out of the tree's sum (to a parent that collects it as its
// children's time, or to no one), so the sum goes down while the tree works on: this count adds
// only what each process used since the reading before, and never goes down.
class ProcessTreeCpuTime {
public:
    using Tree = QHash<qint64, ProcessStat>;

    // Counts from this reading on.
    void start(const Tree& tree);
    // What the tree used from the start to this reading, in milliseconds.
    qint64 usedMilliseconds(const Tree& tree);

private:
    quint64 ticksSinceLastReading(qint64 pid, const ProcessStat& now) const;

    Tree m_last;
    quint64 m_ticks = 0;
};
