#include "pollwait_posix.h"

#include <cerrno>

int pollUntil(pollfd* entries, nfds_t count, const Deadline& deadline)
{
    for (;;) {
        // Each retry asks the deadline afresh, so signals never stretch the total wait.
        const int ready = ::poll(entries, count, deadline.remainingMilliseconds());
        if (ready >= 0 || errno != EINTR)
            return ready;
    }
}
