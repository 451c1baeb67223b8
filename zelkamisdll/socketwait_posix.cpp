/*
 * Waits with poll through pollUntil: a positive count is Ready, zero is TimedOut and a negative
 * count is Failed.
 */
#include "socketwait.h"

#include "pollwait_posix.h"

SocketWait waitForSocket(int socket, SocketEvent event, const Deadline& deadline)
{
    const short events = event == SocketEvent::Readable ? POLLIN : POLLOUT;
    pollfd entry { socket, events, 0 };
    const int ready = pollUntil(&entry, 1, deadline);
    if (ready > 0)
        return SocketWait::Ready;
    if (ready == 0)
        return SocketWait::TimedOut;
    return SocketWait::Failed;
}
