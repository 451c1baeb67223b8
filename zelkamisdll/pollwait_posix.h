#pragma once

#include "deadline.h"

#include <poll.h>

// poll() over count entries until one is ready or the deadline passes; a signal does not
// cut the wait short. The number of ready entries, 0 once the deadline passed, or -1 on
// failure with errno set. No entries at all make it a plain sleep until the deadline.
int pollUntil(pollfd* entries, nfds_t count, const Deadline& deadline);
