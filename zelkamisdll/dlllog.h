#pragma once

#include "localclock.h"

#include <cstddef>
#include <string>

// A formatted log message never exceeds this many bytes, its NUL included.
constexpr std::size_t kLogMessageCapacity = 1024;

// Whether entries are written at all (a log folder has been set).
bool loggingIsOn();

// Appends one entry "[time][unit:line] text" to the day's log file, when logging is on.
void writeLog(const char* sourceUnit, int line, const char* text);
void writeLog(const char* sourceUnit, int line, const std::string& text);

// The same for an entry stamped with the given local time, which also names the day's file.
void writeLogAt(const LocalTime& when, const char* sourceUnit, int line, const char* text);

// Writes two upper-case hex digits per byte into out (no NUL) and returns out.
char* toHexText(const unsigned char* bytes, int count, char* out);

// The hex text of count bytes, as the log shows data on the wire.
std::string hexText(const void* bytes, std::size_t count);

// Formats a message (cut at kLogMessageCapacity) and logs it.
void writeLogFormat(const char* sourceUnit, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Each source file defines kLogUnit, the unit name its entries carry. The
// arguments are evaluated only while logging is on, so that nothing is
// formatted or converted for a log that is off.
#define ZLOG_TEXT(text)                                                                                      \
    do {                                                                                                     \
        if (loggingIsOn())                                                                                   \
            writeLog(kLogUnit, __LINE__, (text));                                                            \
    } while (false)
#define ZLOG(...)                                                                                            \
    do {                                                                                                     \
        if (loggingIsOn())                                                                                   \
            writeLogFormat(kLogUnit, __LINE__, __VA_ARGS__);                                                 \
    } while (false)
