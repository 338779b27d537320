#include "FreedHeapPages.h"

#include <malloc.h>

void FreedHeapPages::mapLargeBlocksApart()
{
    // Setting the size also stops the allocator from raising it.
    ::mallopt(M_MMAP_THRESHOLD, int(kLargeBlock));
}

void FreedHeapPages::shareFewHeaps()
{
    ::mallopt(M_ARENA_MAX, kMostHeaps);
}

void FreedHeapPages::giveBack()
{
    // A pad of 0 keeps nothing at the top of the main heap beyond what is in use.
    ::malloc_trim(0);
}
