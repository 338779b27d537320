#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The processes a process started, their own children included, as /proc shows them now: the
// web engine's helpers hang below a zygote that hangs below the application.
class ProcessTree {
public:
    struct Process {
        qint64 pid = 0;
        // The kernel's short name ("QtWebEngineProc").
        QString name;
        // The arguments joined by spaces.
        QString commandLine;
        qint64 parentPid = 0;
        // The session it runs in: a program started in a session of its own names it, and every
        // process it starts stays in it, also one it detached from itself.
        qint64 session = 0;
        // The kernel's one-letter state ('Z': ended, not yet reaped by its parent).
        char state = 0;
    };

    // Every process /proc shows now.
    static QList<Process> all();
    static QList<Process> descendantsOf(qint64 pid);
    static QList<Process> sessionMembers(qint64 session);
    // The web engine's helpers among them (zygotes and pages), and only its page processes.
    static QList<Process> webEngineProcessesOf(qint64 pid);
    static QList<Process> rendererProcessesOf(qint64 pid);

    // Resident and proportional set size in KiB; 0 when the process is gone.
    static qint64 residentKiB(qint64 pid);
    static qint64 proportionalKiB(qint64 pid);
    // Resident KiB of memory no file backs and no other process shares (heap, thread stacks).
    static qint64 anonymousKiB(qint64 pid);
    // Resident KiB per mapped file ("[heap]", "[anon]" for memory of no file).
    static QHash<QString, qint64> residentKiBByMapping(qint64 pid);
};
