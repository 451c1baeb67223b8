#include "localclock.h"

#include <ctime>

LocalTime localTimeNow()
{
    const std::time_t now = std::time(nullptr);
    // The reentrant form reads the time zone once, not on every call.
    std::tm local {};
    localtime_r(&now, &local);
    return { local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
        local.tm_sec };
}
