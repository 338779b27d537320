#include "ProcessTree.h"

#include "platform/linux/FreedHeapPages.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A capture's pixels freed after a larger capture's would otherwise stay in the heap below
// whatever was allocated after them.
TEST(FreedHeapPagesTest, LargeBlocksGoBackWhenFreedAlsoAfterALargerOneWas)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed blocks in its quarantine";
#endif
    FreedHeapPages::mapLargeBlocksApart();
    constexpr size_t kMiB = 1024 * 1024;
    // Zeroed, so every page is resident.
    std::make_unique<char[]>(16 * kMiB).reset();
    std::vector<std::unique_ptr<char[]>> captures;
    for (int i = 0; i < 24; ++i) {
        captures.push_back(std::make_unique<char[]>(kMiB));
    }
    const auto allocatedAfter = std::make_unique<char[]>(64);
    const qint64 before = ProcessTree::anonymousKiB(QCoreApplication::applicationPid());

    captures.clear();

    EXPECT_LT(ProcessTree::anonymousKiB(QCoreApplication::applicationPid()), before - 20 * 1024) << before;
}
