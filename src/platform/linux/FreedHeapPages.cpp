#include "FreedHeapPages.h"

#include <malloc.h>

void FreedHeapPages::giveBack()
{
    // A pad of 0 keeps nothing at the top of the main heap beyond what is in use.
    ::malloc_trim(0);
}
