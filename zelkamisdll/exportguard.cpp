#include "exportguard.h"

#include "dlllog.h"

namespace
{
constexpr char kLogUnit[] = "zelkamisdll";
}

void logEscapedException(const char* exportName, const char* what) noexcept
{
    try {
        ZLOG("%s failed inside the library: %s", exportName, what);
    } catch (...) {
        // Nothing more can be said without memory.
    }
}
