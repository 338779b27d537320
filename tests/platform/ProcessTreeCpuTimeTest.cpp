#include "platform/linux/ProcessTreeCpuTime.h"

#include <QElapsedTimer>
#include <csignal>
#include <ctime>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A process of a reading: its id, when it started and the seconds of processor time it used.
struct Seen {
    qint64 pid;
    quint64 startTime;
    int seconds;
};

ProcessTreeCpuTime::Tree reading(std::initializer_list<Seen> processes)
{
    const quint64 ticksPerSecond = quint64(::sysconf(_SC_CLK_TCK));
    ProcessTreeCpuTime::Tree tree;
    for (const Seen& seen : processes) {
        ProcessStat stat;
        stat.state = 'R';
        stat.startTime = seen.startTime;
        stat.cpuTicks = quint64(seen.seconds) * ticksPerSecond;
        tree.insert(seen.pid, stat);
    }
    return tree;
}

} // namespace

// Processes come and go under a working tree: each one counts with what it used between the
// readings it was in, and one that ends takes nothing back.
TEST(ProcessTreeCpuTimeTest, CountsWhatEachProcessUsedBetweenReadingsAndNeverGoesDown)
{
    struct Case {
        const char* what;
        ProcessTreeCpuTime::Tree start;
        QList<ProcessTreeCpuTime::Tree> readings;
        QList<qint64> used;
    };
    const QList<Case> cases = {
        {"grows",
         reading({{1, 10, 1}, {2, 20, 5}}),
         {reading({{1, 10, 2}, {2, 20, 7}}), reading({{1, 10, 4}, {2, 20, 7}})},
         {3000, 5000}},
        {"a page process that used much ends",
         reading({{1, 10, 1}, {2, 20, 30}, {3, 30, 2}}),
         {reading({{1, 10, 1}, {2, 20, 40}, {3, 30, 3}}), reading({{1, 10, 2}, {3, 30, 4}})},
         {11000, 13000}},
        {"a process started since counts from its start",
         reading({{1, 10, 1}}),
         {reading({{1, 10, 1}, {4, 50, 2}})},
         {2000}},
        {"an id taken by a new process counts as a new one",
         reading({{1, 10, 1}, {2, 20, 30}}),
         {reading({{1, 10, 1}, {2, 60, 1}})},
         {1000}},
        {"a process read with less than before",
         reading({{1, 10, 5}}),
         {reading({{1, 10, 3}}), reading({{1, 10, 6}})},
         {0, 3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessTreeCpuTime cpu;
        cpu.start(c.start);
        QList<qint64> used;
        for (const ProcessTreeCpuTime::Tree& tree : c.readings) {
            used.append(cpu.usedMilliseconds(tree));
        }
        EXPECT_EQ(used, c.used);
    }
}

namespace {

// Uses about `milliseconds` of processor time.
void burn(int milliseconds)
{
    timespec used{};
    do {
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    } while (used.tv_sec * 1000 + used.tv_nsec / 1'000'000 < milliseconds);
}

// The one process of `tree` other than `parent`.
pid_t childIn(const ProcessTreeCpuTime::Tree& tree, pid_t parent)
{
    for (auto process = tree.cbegin(); process != tree.cend(); ++process) {
        if (process.key() != parent) {
            return pid_t(process.key());
        }
    }
    return 0;
}

} // namespace

// As /proc shows it: a child that worked and ended was collected by its parent, whose own time
// does not hold it; the tree's count keeps it.
TEST(ProcessTreeCpuTimeTest, AChildThatWorkedAndEndedStaysCounted)
{
    const pid_t parent = ::fork();
    if (parent == 0) {
        const pid_t child = ::fork();
        if (child == 0) {
            // Works until the test has seen it at work and ends it: a busy machine may not let the
            // test look while a short piece of work runs.
            burn(60'000);
            ::_exit(0);
        }
        ::waitpid(child, nullptr, 0);
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(parent, 0);
    const auto end = [parent] {
        for (const qint64 process : ProcessStat::treeOf(parent).keys()) {
            ::kill(pid_t(process), SIGKILL);
        }
        ::waitpid(parent, nullptr, 0);
    };
    ProcessTreeCpuTime cpu;
    cpu.start(ProcessStat::treeOf(parent));
    qint64 working = 0;
    qint64 afterItsEnd = -1;
    QElapsedTimer waited;
    waited.start();
    while (afterItsEnd < 0 && waited.elapsed() < 30'000) {
        const ProcessTreeCpuTime::Tree tree = ProcessStat::treeOf(parent);
        const qint64 used = cpu.usedMilliseconds(tree);
        if (tree.size() == 2) {
            working = used;
            if (working > 0) {
                ::kill(childIn(tree, parent), SIGKILL);
            }
        } else if (working > 0) {
            afterItsEnd = used;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    end();
    ASSERT_GT(working, 0) << "the child was never seen at work";
    EXPECT_GE(afterItsEnd, working);
}
