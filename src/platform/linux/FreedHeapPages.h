#pragma once

#include <cstddef>

// The allocator keeps what the process freed for its next allocations: only the top of each heap
// goes back on its own, so a few live blocks left high in a heap after a busy stretch keep every
// freed page below them resident for as long as the process runs.
class FreedHeapPages {
public:
    // Blocks of this size or more (a capture's pixels, an encoded image, a clipboard's contents)
    // are mapped apart and go back to the system the moment they are freed. By default the
    // allocator raises that size to the largest block freed so far, up to 32 MB, after which every
    // capture would leave its pixels in a heap.
    static constexpr std::size_t kLargeBlock = 256 * 1024;

    // From now on, for the whole process. Called before the first thread starts.
    static void mapLargeBlocksApart();

    // At most this many heaps, the main one included. By default every thread that allocates
    // while another does gets a heap of its own, up to eight per core, and each keeps up to
    // 128 KiB free at its top that no trim gives back; the application's threads (a renderer's
    // one per core, the pool's workers, the log's writer) are idle nearly all day.
    static constexpr int kMostHeaps = 2;

    // From now on, for the whole process. Called before the first thread starts: only the heaps
    // made after it are counted against the limit.
    static void shareFewHeaps();

    // Hands every whole free page of every heap back to the system; the next allocations fault
    // in fresh pages where they need them. Any thread may call it; it takes the heaps' locks in
    // turn, so it holds up other threads' allocations only while it walks their heap.
    static void giveBack();
};
