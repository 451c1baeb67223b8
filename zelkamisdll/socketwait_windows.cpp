/*
 * Waits with select, looping while WSAEINTR interrupts it and taking the remaining time from the
 * deadline on each pass.
 */
#include "socketwait.h"

#include <winsock2.h>

SocketWait waitForSocket(int socket, SocketEvent event, const Deadline& deadline)
{
    const SOCKET handle = static_cast<SOCKET>(socket);
    for (;;) {
        fd_set wanted;
        fd_set failed;
        FD_ZERO(&wanted);
        FD_ZERO(&failed);
        FD_SET(handle, &wanted);
        // A connect that fails shows in the exception set, not as writable.
        FD_SET(handle, &failed);
        const int left = deadline.remainingMilliseconds();
        // Milliseconds are split into seconds and microseconds; 2500 ms gives 2 s and 500000 µs.
        timeval wait { left / 1000, (left % 1000) * 1000 };
        // The first argument of select is ignored by Windows Sockets, so 0 is passed.
        const int ready = event == SocketEvent::Readable ? ::select(0, &wanted, nullptr, &failed, &wait)
                                                         : ::select(0, nullptr, &wanted, &failed, &wait);
        if (ready > 0)
            return SocketWait::Ready;
        if (ready == 0)
            return SocketWait::TimedOut;
        if (WSAGetLastError() != WSAEINTR)
            return SocketWait::Failed;
    }
}
