/*
 * Reads single processes from /proc and builds the tree below one of them. treeOf() reads every
 * process once through of(), groups the ids by parent and then walks down from the given id. The
 * readings are made one after another, so the tree is no snapshot of a single moment.
 */
#include "ProcessStat.h"

#include <QDir>
#include <QFile>

namespace {

// The fields after the command name, which may hold blanks and ")", counted from field 3 on.
constexpr int kStateIndex = 3 - 3;
constexpr int kParentIndex = 4 - 3;
constexpr int kUserTimeIndex = 14 - 3;
constexpr int kSystemTimeIndex = 15 - 3;
constexpr int kStartTimeIndex = 22 - 3;

} // namespace

std::optional<ProcessStat> ProcessStat::of(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray line = file.read(4096);
    // The last bracket ends the name: in "7 (a) b) S 1" the fields start at "S", not at "b)".
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0) {
        return std::nullopt;
    }
    // Without simplified(), the blank after the bracket would make an empty first field and shift
    // every index by one.
    const QList<QByteArray> fields = line.mid(nameEnd + 1).simplified().split(' ');
    if (fields.size() <= kStartTimeIndex || fields.at(kStateIndex).isEmpty()) {
        return std::nullopt;
    }
    ProcessStat stat;
    stat.state = fields.at(kStateIndex).at(0);
    stat.parent = fields.at(kParentIndex).toLongLong();
    stat.cpuTicks = fields.at(kUserTimeIndex).toULongLong() + fields.at(kSystemTimeIndex).toULongLong();
    stat.startTime = fields.at(kStartTimeIndex).toULongLong();
    return stat;
}

QHash<qint64, ProcessStat> ProcessStat::treeOf(qint64 pid)
{
    QHash<qint64, QList<qint64>> children;
    QHash<qint64, ProcessStat> all;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const qint64 process = entry.toLongLong(&isNumber);
        if (!isNumber) {
            continue;
        }
        // A process that ended since the listing has no reading and is left out.
        if (const std::optional<ProcessStat> stat = of(process)) {
            children[stat->parent].append(process);
            all.insert(process, *stat);
        }
    }
    QHash<qint64, ProcessStat> tree;
    QList<qint64> waiting{pid};
    while (!waiting.isEmpty()) {
        const qint64 process = waiting.takeLast();
        if (const auto stat = all.constFind(process); stat != all.cend()) {
            tree.insert(process, *stat);
        }
        // An id without children adds nothing, which lets the walk end.
        waiting.append(children.value(process));
    }
    return tree;
}
