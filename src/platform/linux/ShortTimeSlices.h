#pragma once

// The application mostly waits: for a key, for the X server's answers, for a worker. On a busy
// machine each of those wakes has it queue behind programs that run without pause, by default for
// up to a few milliseconds a time, and a shortcut's answer waits through dozens of them.
class ShortTimeSlices {
public:
    // From now on the kernel schedules this thread, and the threads it starts, in short slices:
    // they get no more of the processor than before, but get it sooner after a wait. Nothing
    // changes where the kernel does not take such a request (before Linux 6.12).
    static void request();

    // Gives the calling thread the system's default slice again. A program started from a thread
    // inherits its slice, and the programs we start (a browser, the web engine) work rather than
    // wait: they start with the default. One system call, so it may run in a child between fork
    // and exec.
    static void resetToDefault();

    // While one lives, the calling thread runs in the system's default slice, and so does what it
    // starts: for starts that run nothing of ours in the child (a desktop service opening an
    // address). Afterwards the thread has its own slice again.
    class DefaultWhileStarting {
    public:
        DefaultWhileStarting();
        ~DefaultWhileStarting();
        DefaultWhileStarting(const DefaultWhileStarting&) = delete;
        DefaultWhileStarting& operator=(const DefaultWhileStarting&) = delete;

    private:
        unsigned long long m_ownSliceNs = 0;
    };

    // The slice asked for, in nanoseconds: the shortest the kernel grants.
    static constexpr unsigned long long kSliceNs = 100'000;
};
