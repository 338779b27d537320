#pragma once

// The allocator keeps what the process freed for its next allocations: only the top of each heap
// goes back on its own, so a few live blocks left high in a heap after a busy stretch keep every
// freed page below them resident for as long as the process runs.
class FreedHeapPages {
public:
    // Hands every whole free page of every heap back to the system; the next allocations fault
    // in fresh pages where they need them. Any thread may call it; it takes the heaps' locks in
    // turn, so it holds up other threads' allocations only while it walks their heap.
    static void giveBack();
};
