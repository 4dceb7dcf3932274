// How the thread that answers queries asks the system's scheduler for prompt wake-ups.
#pragma once

#include <cerrno>
#include <cstdint>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace dns {

// A thread that sleeps until a datagram comes and then works briefly wants a short time slice: the scheduler (Linux
// 6.12 and later) then lets it run soon after its wake-up instead of after the slice of whatever else holds the core,
// while its share of the core stays what its nice value gives. Older systems ignore the request or refuse it.
inline void askShortTimeSlice() {
#ifdef SYS_sched_setattr
    if (::sched_getscheduler(0) != SCHED_OTHER)
        return; // a policy someone chose on purpose stays
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0); // the calling thread's, on Linux
    if (errno != 0)
        return;
    struct {
        std::uint32_t size, policy;
        std::uint64_t flags;
        std::int32_t nice;
        std::uint32_t priority;
        std::uint64_t runtime, deadline, period;
    } attributes{};
    attributes.size = sizeof attributes;
    attributes.policy = SCHED_OTHER;
    attributes.nice = nice;
    attributes.runtime = 100'000; // ns: the shortest slice the scheduler grants
    ::syscall(SYS_sched_setattr, 0, &attributes, 0U);
#endif
}

} // namespace dns
