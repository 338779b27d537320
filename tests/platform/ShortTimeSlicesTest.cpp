#include "platform/linux/ShortTimeSlices.h"

#include "TimeSlice.h"

#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The thread that asks, and one it starts afterwards, run in short slices; the nice value the
// process had stays.
TEST(ShortTimeSlicesTest, TheThreadAndThoseItStartsGetShortSlicesAndKeepTheirNiceValue)
{
    std::optional<qint64> threadSlice;
    std::optional<qint64> askerSlice;
    int niceBefore = 0;
    int niceAfter = 0;
    // On a thread of its own, so that the rest of the tests run as they would have.
    std::thread asker([&] {
        setpriority(PRIO_PROCESS, 0, 3);
        niceBefore = getpriority(PRIO_PROCESS, 0);
        ShortTimeSlices::request();
        niceAfter = getpriority(PRIO_PROCESS, 0);
        askerSlice = TimeSlice::ofThisThread();
        std::thread started([&] { threadSlice = TimeSlice::ofThisThread(); });
        started.join();
    });
    asker.join();
    EXPECT_EQ(niceAfter, niceBefore);
    if (!askerSlice || *askerSlice != qint64(ShortTimeSlices::kSliceNs)) {
        GTEST_SKIP() << "this kernel takes no slice requests";
    }
    EXPECT_EQ(threadSlice, qint64(ShortTimeSlices::kSliceNs));
}

namespace {

// Starts `/bin/sleep`, after `inChild` between fork and exec; its pid once it runs the program.
pid_t startSleep(void (*inChild)())
{
    const pid_t pid = fork();
    if (pid == 0) {
        inChild();
        execl("/bin/sleep", "sleep", "10", static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 200; ++i) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "sleep") {
            break;
        }
        usleep(10'000);
    }
    return pid;
}

void stop(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

// A program started while the thread runs in the default, or one that asks for the default between
// fork and exec, runs in the system's default slice; the thread that starts it gets its own back.
TEST(ShortTimeSlicesTest, ProgramsStartInTheSystemsDefaultSliceAndTheStarterKeepsItsOwn)
{
    struct Slices {
        std::optional<qint64> systemDefault, asked, whileStarting, startedInDefault, resetInChild, afterwards;
    } seen;
    std::thread starter([&] {
        seen.systemDefault = TimeSlice::ofThisThread();
        ShortTimeSlices::request();
        seen.asked = TimeSlice::ofThisThread();
        pid_t started = 0;
        {
            const ShortTimeSlices::DefaultWhileStarting defaultSlice;
            seen.whileStarting = TimeSlice::ofThisThread();
            started = startSleep([] {});
        }
        seen.afterwards = TimeSlice::ofThisThread();
        seen.startedInDefault = TimeSlice::ofProcess(started);
        stop(started);
        started = startSleep([] { ShortTimeSlices::resetToDefault(); });
        seen.resetInChild = TimeSlice::ofProcess(started);
        stop(started);
    });
    starter.join();
    if (seen.asked != qint64(ShortTimeSlices::kSliceNs)) {
        GTEST_SKIP() << "this kernel takes no slice requests";
    }
    EXPECT_EQ(seen.whileStarting, seen.systemDefault);
    EXPECT_EQ(seen.startedInDefault, seen.systemDefault);
    EXPECT_EQ(seen.resetInChild, seen.systemDefault);
    EXPECT_EQ(seen.afterwards, qint64(ShortTimeSlices::kSliceNs));

    // A thread in the default stays there.
    const std::optional<qint64> before = TimeSlice::ofThisThread();
    {
        const ShortTimeSlices::DefaultWhileStarting defaultSlice;
    }
    EXPECT_EQ(TimeSlice::ofThisThread(), before);
}
