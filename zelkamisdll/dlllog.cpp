/*
 * Builds log entries "[date time][unit:line] text" and appends each one in a single write to the
 * day's file in the log folder. When that file cannot be opened, the entry goes to a file of the
 * same name in the temporary folder. The file names come from one function-local DayFiles that
 * every call shares without a lock, and it rebuilds them only when the day or the folder changes.
 */
#include "dlllog.h"

#include "fileappend.h"
#include "libstate.h"
#include "platformpaths.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{

// "[yyyy-mm-dd hh:mm:ss][unit:line] " fits with room to spare: the units are short names.
constexpr std::size_t kEntryPrefixCapacity = 256;
constexpr std::size_t kDateTextCapacity = 16;

std::string logFileName(const std::string& directory, const char* date)
{
    return joinPath(directory, std::string("dllLog") + date + ".txt");
}

// The names of the day's files, made once per day and log folder rather than per entry.
class DayFiles
{
public:
    const std::string& primary(const LocalTime& when, const std::string& directory)
    {
        // A change of day or folder rebuilds the name and drops the fallback, so fallback() next
        // builds it from the new date_.
        if (when.year != day_.year || when.month != day_.month || when.day != day_.day
            || directory != directory_) {
            day_ = when;
            directory_ = directory;
            std::snprintf(date_, sizeof date_, "%d%02d%02d", when.year, when.month, when.day);
            primary_ = logFileName(directory, date_);
            fallback_.clear();
        }
        return primary_;
    }

    // The file of the same name in the temporary folder, for when the primary
    // one cannot be opened; looked for only then.
    const std::string& fallback()
    {
        if (fallback_.empty())
            fallback_ = logFileName(systemTempDirectory(), date_);
        return fallback_;
    }

private:
    LocalTime day_;
    std::string directory_;
    char date_[kDateTextCapacity] = {};
    std::string primary_;
    std::string fallback_;
};

DayFiles& dayFiles()
{
    static DayFiles files;
    return files;
}

} // namespace

bool loggingIsOn()
{
    return libraryState().loggingOn;
}

void writeLogAt(const LocalTime& when, const char* sourceUnit, int line, const char* text)
{
    if (!loggingIsOn())
        return;
    char prefix[kEntryPrefixCapacity];
    // snprintf returns the length it wanted, which can exceed the buffer, or a negative value on
    // error; the append below clamps this to what the buffer holds.
    const int prefixLength = std::snprintf(prefix, sizeof prefix, "[%d-%02d-%02d %02d:%02d:%02d][%s:%d] ",
        when.year, when.month, when.day, when.hour, when.minute, when.second, sourceUnit, line);
    const std::size_t textLength = std::strlen(text);
    // The whole entry in one buffer, written at once.
    std::string entry;
    entry.reserve(sizeof prefix + textLength + 1);
    entry.append(prefix, std::min(static_cast<std::size_t>(std::max(prefixLength, 0)), sizeof prefix - 1));
    entry.append(text, textLength);
    entry += '\n';

    DayFiles& files = dayFiles();
    // Only a failed open moves the entry to the fallback; a short write still counts as written.
    if (!appendToFile(files.primary(when, libraryState().logDirectory), entry))
        appendToFile(files.fallback(), entry);
}

void writeLog(const char* sourceUnit, int line, const char* text)
{
    // Checked here too, so that the clock is not read while logging is off.
    if (loggingIsOn())
        writeLogAt(localTimeNow(), sourceUnit, line, text);
}

void writeLog(const char* sourceUnit, int line, const std::string& text)
{
    writeLog(sourceUnit, line, text.c_str());
}

void writeLogFormat(const char* sourceUnit, int line, const char* format, ...)
{
    if (!loggingIsOn())
        return;
    char message[kLogMessageCapacity];
    va_list args;
    va_start(args, format);
    // A message longer than kLogMessageCapacity - 1 bytes is cut; vsnprintf still ends it with a
    // NUL.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    writeLog(sourceUnit, line, message);
}

char* toHexText(const unsigned char* bytes, int count, char* out)
{
    static const char kDigits[] = "0123456789ABCDEF";
    for (int i = 0; i < count; ++i) {
        // High nibble first: byte 0x3A gives '3' then 'A'. out must hold 2 * count chars.
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    return out;
}

std::string hexText(const void* bytes, std::size_t count)
{
    std::string text(2 * count, '\0');
    toHexText(static_cast<const unsigned char*>(bytes), static_cast<int>(count), text.data());
    return text;
}
