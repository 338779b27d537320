#pragma once

// The application mostly waits: for a key, for the X server's answers, for a worker. On a busy
// machine each of those wakes has it queue behind programs that run without pause, by default for
// up to a few milliseconds a time, and a shortcut's answer waits through dozens of them.
class ShortTimeSlices {
public:
    // From now on the kernel schedules this thread, and the threads and programs it starts, in
    // short slices: they get no more of the processor than before, but get it sooner after a wait.
    // Nothing changes where the kernel does not take such a request (before Linux 6.12).
    static void request();

    // The slice asked for, in nanoseconds: the shortest the kernel grants.
    static constexpr unsigned long long kSliceNs = 100'000;
};
