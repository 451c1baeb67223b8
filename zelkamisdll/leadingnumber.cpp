/*
 * Reads a decimal number with strtol and narrows it to int, clamping values beyond int's range.
 */
#include "leadingnumber.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

int leadingNumber(const char* text)
{
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}
