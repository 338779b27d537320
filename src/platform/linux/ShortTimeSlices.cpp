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
    // For ordinary threads, the slice asked for; none asks for the system's default.
    uint64_t runtime = 0;
    uint64_t deadline = 0;
    uint64_t period = 0;
    uint32_t utilisationMinimum = 0;
    uint32_t utilisationMaximum = 0;
};

// Keeps the thread's scheduling policy (one the user chose for the application, say).
constexpr uint64_t kKeepPolicy = 0x08;

void setSlice(uint64_t sliceNs)
{
    SchedulingAttributes attributes;
    attributes.flags = kKeepPolicy;
    // The nice value is set along with the slice: the one the thread has stays.
    attributes.nice = getpriority(PRIO_PROCESS, 0);
    attributes.runtime = sliceNs;
    // Older kernels ignore the slice or refuse the request: no reason to stop.
    syscall(SYS_sched_setattr, 0, &attributes, 0);
}

// The slice the calling thread runs in; 0 where the kernel does not say.
uint64_t currentSlice()
{
    SchedulingAttributes attributes;
    if (syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0) != 0) {
        return 0;
    }
    return attributes.runtime;
}

} // namespace

void ShortTimeSlices::request()
{
    setSlice(kSliceNs);
}

void ShortTimeSlices::resetToDefault()
{
    setSlice(0);
}

ShortTimeSlices::DefaultWhileStarting::DefaultWhileStarting()
    : m_ownSliceNs(currentSlice())
{
    resetToDefault();
}

ShortTimeSlices::DefaultWhileStarting::~DefaultWhileStarting()
{
    // A thread that ran in the default already is left to follow the system's default.
    if (m_ownSliceNs != 0 && m_ownSliceNs != currentSlice()) {
        setSlice(m_ownSliceNs);
    }
}
