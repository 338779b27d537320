#include "ShortTimeSlices.h"

#include <cstdint>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The kernel's struct sched_attr, which the C library of Debian 12 does not declare.
struct SchedulingAttributes {
    uint32_t size = sizeof(SchedulingAttributes);
    uint32_t policy = 0; // SCHED_OTHER
    uint64_t flags = 0;
    int32_t nice = 0;
    uint32_t priority = 0;
    // For ordinary threads, the slice asked for.
    uint64_t runtime = 0;
    uint64_t deadline = 0;
    uint64_t period = 0;
    uint32_t utilisationMinimum = 0;
    uint32_t utilisationMaximum = 0;
};

// Keeps the thread's scheduling policy (one the user chose for the application, say).
constexpr uint64_t kKeepPolicy = 0x08;

} // namespace

void ShortTimeSlices::request()
{
    SchedulingAttributes attributes;
    attributes.flags = kKeepPolicy;
    // The nice value is set along with the slice: the one the thread has stays.
    attributes.nice = getpriority(PRIO_PROCESS, 0);
    attributes.runtime = kSliceNs;
    // Older kernels ignore the slice or refuse the request: no reason to stop.
    syscall(SYS_sched_setattr, 0, &attributes, 0);
}
