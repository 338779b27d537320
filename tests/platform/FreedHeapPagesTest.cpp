#include "platform/linux/FreedHeapPages.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

qint64 residentAnonymousKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:")) {
            return line.mid(8).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

} // namespace

// A capture's pixels freed after a larger capture's would otherwise stay in the heap below
// whatever was allocated after them.
TEST(FreedHeapPagesTest, LargeBlocksGoBackWhenFreedAlsoAfterALargerOneWas)
{
    FreedHeapPages::mapLargeBlocksApart();
    constexpr size_t kMiB = 1024 * 1024;
    // Zeroed, so every page is resident.
    std::make_unique<char[]>(16 * kMiB).reset();
    std::vector<std::unique_ptr<char[]>> captures;
    for (int i = 0; i < 24; ++i) {
        captures.push_back(std::make_unique<char[]>(kMiB));
    }
    const auto allocatedAfter = std::make_unique<char[]>(64);
    const qint64 before = residentAnonymousKiB();

    captures.clear();

    EXPECT_LT(residentAnonymousKiB(), before - 20 * 1024) << before;
}
