#include "ProcessTree.h"

#include "platform/linux/FreedHeapPages.h"

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <latch>
#include <malloc.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The heaps the allocator has made so far, as it describes them.
qsizetype heapCount()
{
    char* text = nullptr;
    size_t length = 0;
    FILE* stream = ::open_memstream(&text, &length);
    ::malloc_info(0, stream);
    std::fclose(stream);
    const qsizetype count = QString::fromUtf8(text, qsizetype(length)).count(QStringLiteral("<heap nr="));
    std::free(text);
    return count;
}

} // namespace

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

// Threads that allocate at the same moment, as a renderer's workers do, share the few heaps there
// are instead of each making one.
TEST(FreedHeapPagesTest, ThreadsAllocatingTogetherMakeNoHeapsBeyondTheFew)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator has no heaps of its own to describe";
#endif
    FreedHeapPages::shareFewHeaps();
    const qsizetype before = heapCount();
    constexpr int kThreads = 16;
    std::latch allAllocated(kThreads);
    std::vector<std::unique_ptr<char[]>> blocks(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&allAllocated, &block = blocks[i]] {
            block = std::make_unique<char[]>(256);
            allAllocated.arrive_and_wait();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    EXPECT_LE(heapCount(), std::max<qsizetype>(before, FreedHeapPages::kMostHeaps)) << before;
}
