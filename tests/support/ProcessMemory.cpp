/*
 * Reads a process's memory figures from the kernel's text files under /proc, totals from
 * smaps_rollup and the per-mapping view from smaps. In smaps a header line opens each mapping and
 * its counters follow, so byMapping() remembers the current group and adds the counters to it. An
 * unreadable file yields no lines, hence no totals or an empty list.
 */
#include "ProcessMemory.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace {

QList<QByteArray> linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll().split('\n');
}

// The kilobytes of a "Rss:      1234 kB" line.
double megabytesOf(const QByteArray& line)
{
    // "Rss:      1234 kB" gives 1234 / 1024, about 1.2 MB; text that is no number gives 0.
    return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
}

// A mapping's header names its file after five fields: address, permissions, offset, device, inode.
std::optional<QString> mappingName(const QByteArray& line)
{
    const QList<QByteArray> fields = line.simplified().split(' ');
    // Counter lines fail this test: they have too few fields or, like VmFlags, no address range
    // with a hyphen in front.
    if (fields.size() < 5 || !fields.at(0).contains('-')) {
        return std::nullopt;
    }
    const QString path = QString::fromUtf8(fields.mid(5).join(' '));
    if (path.isEmpty()) {
        return QStringLiteral("[anonymous]");
    }
    return path.startsWith(QLatin1Char('/')) ? QFileInfo(path).fileName() : path;
}

} // namespace

std::optional<ProcessMemory> ProcessMemory::of(qint64 processId)
{
    const QList<QByteArray> lines = linesOf(QStringLiteral("/proc/%1/smaps_rollup").arg(processId));
    ProcessMemory memory;
    bool found = false;
    for (const QByteArray& line : lines) {
        if (line.startsWith("Rss:")) {
            memory.residentMB = megabytesOf(line);
            found = true;
        } else if (line.startsWith("Pss:")) {
            memory.proportionalMB = megabytesOf(line);
        }
    }
    return found ? std::optional(memory) : std::nullopt;
}

QList<ProcessMemory::Mapping> ProcessMemory::byMapping(qint64 processId)
{
    QHash<QString, Mapping> grouped;
    Mapping* current = nullptr;
    for (const QByteArray& line : linesOf(QStringLiteral("/proc/%1/smaps").arg(processId))) {
        if (const std::optional<QString> name = mappingName(line)) {
            // Mappings of the same name share one entry, so their sizes add up. The pointer is
            // renewed at each header, because inserting may move the entries.
            current = &grouped[*name];
            current->name = *name;
        } else if (current != nullptr && line.startsWith("Rss:")) {
            current->residentMB += megabytesOf(line);
        } else if (current != nullptr && line.startsWith("Pss:")) {
            current->proportionalMB += megabytesOf(line);
        }
    }
    QList<Mapping> mappings = grouped.values();
    std::sort(mappings.begin(), mappings.end(),
              [](const Mapping& a, const Mapping& b) { return a.residentMB > b.residentMB; });
    return mappings;
}
