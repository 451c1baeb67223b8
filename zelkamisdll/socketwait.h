#pragma once

#include "deadline.h"

enum class SocketWait { Ready, TimedOut, Failed };
enum class SocketEvent { Readable, Writable };

// Waits until the socket is readable or writable, reports an error or a hang-up, or
// the deadline passes. Signals do not cut the wait short.
SocketWait waitForSocket(int socket, SocketEvent event, const Deadline& deadline);
