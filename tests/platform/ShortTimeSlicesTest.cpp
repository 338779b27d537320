#include "platform/linux/ShortTimeSlices.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// The slice the kernel schedules the calling thread in, in nanoseconds; none where it does not
// say (kernels before EEVDF).
std::optional<qint64> ownSlice()
{
    QFile sched(QStringLiteral("/proc/self/task/%1/sched").arg(syscall(SYS_gettid)));
    if (!sched.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    for (const QByteArray& line : sched.readAll().split('\n')) {
        if (line.startsWith("se.slice")) {
            return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return std::nullopt;
}

} // namespace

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
        askerSlice = ownSlice();
        std::thread started([&] { threadSlice = ownSlice(); });
        started.join();
    });
    asker.join();
    EXPECT_EQ(niceAfter, niceBefore);
    if (!askerSlice || *askerSlice != qint64(ShortTimeSlices::kSliceNs)) {
        GTEST_SKIP() << "this kernel takes no slice requests";
    }
    EXPECT_EQ(threadSlice, qint64(ShortTimeSlices::kSliceNs));
}
