/*
 * Reads /proc afresh on every call and keeps nothing in between. The process queries build on one
 * another: all() parses each numeric entry, descendantsOf() and sessionMembers() select from that
 * list, and the web engine queries narrow the descendants by name, then by command line. The
 * memory queries take kB fields from one process's status or smaps text. A process can end between
 * two reads, so a file that can't be opened counts as empty text and becomes a skipped entry, an
 * empty string or a zero.
 */
#include "ProcessTree.h"

#include <QDir>
#include <QFile>

namespace {

QByteArray fileText(qint64 pid, const char* file)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A "Name:   value kB" line's value.
qint64 kibField(const QByteArray& text, const QByteArray& field)
{
    for (const QByteArray& line : text.split('\n')) {
        // The colon keeps a short name from matching a longer one: "Pss" must not take a
        // "Pss_Anon:" line. From "VmRSS:   1234 kB" the rest after the colon is trimmed and cut at
        // the space, giving 1234.
        if (line.startsWith(QByteArray(field + ':'))) {
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

} // namespace

QList<ProcessTree::Process> ProcessTree::all()
{
    QList<Process> processes;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        const QByteArray stat = isPid ? fileText(pid, "stat") : QByteArray();
        // The name may hold spaces and parentheses: the fields follow the last ')'.
        const qsizetype nameEnd = stat.lastIndexOf(')');
        // Entries that are no process and processes gone since the listing both leave the text
        // empty, so both are dropped here.
        if (nameEnd < 0) {
            continue;
        }
        // Skips ") ". In "12 (a b) S 1 12 9" the fields are then S, 1, 12, 9: state, parent,
        // process group, session.
        const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
        Process process;
        process.pid = pid;
        process.name = QString::fromUtf8(stat.mid(stat.indexOf('(') + 1, nameEnd - stat.indexOf('(') - 1));
        process.commandLine = QString::fromUtf8(fileText(pid, "cmdline").replace('\0', ' ')).trimmed();
        process.state = fields.value(0).isEmpty() ? 0 : fields.value(0).front();
        process.parentPid = fields.value(1).toLongLong();
        process.session = fields.value(3).toLongLong();
        processes << process;
    }
    return processes;
}

QList<ProcessTree::Process> ProcessTree::descendantsOf(qint64 pid)
{
    // One snapshot serves the whole walk, which goes breadth first: parents come before their
    // children, and `pid` itself is not in the result.
    QMultiHash<qint64, Process> byParent;
    for (const Process& process : all()) {
        byParent.insert(process.parentPid, process);
    }
    QList<Process> found;
    QList<qint64> parents{pid};
    while (!parents.isEmpty()) {
        for (const Process& child : byParent.values(parents.takeFirst())) {
            found << child;
            parents << child.pid;
        }
    }
    return found;
}

QList<ProcessTree::Process> ProcessTree::sessionMembers(qint64 session)
{
    QList<Process> members = all();
    members.removeIf([session](const Process& process) { return process.session != session; });
    return members;
}

QList<ProcessTree::Process> ProcessTree::webEngineProcessesOf(qint64 pid)
{
    QList<Process> helpers = descendantsOf(pid);
    helpers.removeIf([](const Process& process) { return !process.name.startsWith(QLatin1String("QtWebEngine")); });
    return helpers;
}

QList<ProcessTree::Process> ProcessTree::rendererProcessesOf(qint64 pid)
{
    QList<Process> renderers = webEngineProcessesOf(pid);
    renderers.removeIf(
        [](const Process& process) { return !process.commandLine.contains(QLatin1String("--type=renderer")); });
    return renderers;
}

qint64 ProcessTree::residentKiB(qint64 pid)
{
    return kibField(fileText(pid, "status"), "VmRSS");
}

qint64 ProcessTree::anonymousKiB(qint64 pid)
{
    return kibField(fileText(pid, "status"), "RssAnon");
}

qint64 ProcessTree::proportionalKiB(qint64 pid)
{
    return kibField(fileText(pid, "smaps_rollup"), "Pss");
}

QHash<QString, qint64> ProcessTree::residentKiBByMapping(qint64 pid)
{
    QHash<QString, qint64> resident;
    QString mapping;
    for (const QByteArray& line : fileText(pid, "smaps").split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A mapping's header: "start-end perms offset device inode [path]".
        if (fields.size() >= 5 && fields.at(0).contains('-')) {
            mapping = fields.size() >= 6 ? QString::fromUtf8(fields.mid(5).join(' ')) : QStringLiteral("[anon]");
        } else if (line.startsWith("Rss:")) {
            // Added up, because one file is usually mapped in several pieces, each with its own
            // header.
            resident[mapping] += fields.value(1).toLongLong();
        }
    }
    return resident;
}
