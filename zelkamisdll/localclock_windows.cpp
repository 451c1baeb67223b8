/*
 * Reads the current local date and time via GetLocalTime into LocalTime.
 */
#include "localclock.h"

#include <windows.h>

LocalTime localTimeNow()
{
    SYSTEMTIME local {};
    GetLocalTime(&local);
    return { local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond };
}
