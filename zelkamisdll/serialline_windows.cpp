#include "serialline.h"

#include <windows.h>

#include <cstdio>

namespace
{

constexpr DWORD kOpenReadTimeoutMs = 1000;

HANDLE handleOf(SerialHandle line)
{
    return reinterpret_cast<HANDLE>(line);
}

std::string errorText(DWORD error)
{
    char text[256];
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, text, sizeof text, nullptr);
    std::string reason = length > 0 ? std::string(text, length) : "error " + std::to_string(error);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    return reason;
}

// Read calls wait up to readTotalMs for all the bytes they ask for (no limit
// between bytes); write calls up to writeTotalMs.
bool setTimeouts(HANDLE port, DWORD readTotalMs, DWORD writeTotalMs)
{
    COMMTIMEOUTS timeouts {};
    timeouts.ReadIntervalTimeout = 0;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = readTotalMs;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = writeTotalMs;
    return SetCommTimeouts(port, &timeouts) != 0;
}

// Raw binary line at 9600 8N1. Hardware flow control keeps what the driver reports;
// software flow control is off, since its control bytes may occur in a frame.
bool setLineSettings(HANDLE port)
{
    DCB line {};
    line.DCBlength = sizeof line;
    if (!GetCommState(port, &line))
        return false;
    line.BaudRate = CBR_9600;
    line.fBinary = TRUE;
    line.fParity = FALSE;
    line.ByteSize = 8;
    line.Parity = NOPARITY;
    line.StopBits = ONESTOPBIT;
    line.fOutX = FALSE;
    line.fInX = FALSE;
    return SetCommState(port, &line) != 0;
}

// A wait of at least one millisecond while any time is left: 0 would mean "no
// time-out" to the driver.
DWORD timeoutFor(const Deadline& deadline)
{
    const int left = deadline.remainingMilliseconds();
    return left > 0 ? static_cast<DWORD>(left) : 1;
}

} // namespace

SerialHandle openSerialLine(const std::string& path, std::string& reason)
{
    // Not shared: a second open of the port fails while this one holds it.
    const HANDLE port
        = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        reason = errorText(GetLastError());
        return kNoSerialHandle;
    }
    if (!setTimeouts(port, kOpenReadTimeoutMs, 0) || !setLineSettings(port)) {
        reason = errorText(GetLastError());
        CloseHandle(port);
        return kNoSerialHandle;
    }
    PurgeComm(port, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    return reinterpret_cast<SerialHandle>(port);
}

int writeSerialLine(SerialHandle line, const unsigned char* data, int count, const Deadline& deadline)
{
    const HANDLE port = handleOf(line);
    int written = 0;
    while (written < count && deadline.remainingMilliseconds() > 0) {
        if (!setTimeouts(port, 0, timeoutFor(deadline)))
            break;
        DWORD n = 0;
        if (!WriteFile(port, data + written, static_cast<DWORD>(count - written), &n, nullptr))
            break;
        written += static_cast<int>(n);
    }
    return written;
}

int readSerialLine(SerialHandle line, unsigned char* buffer, int count, const Deadline& deadline)
{
    const HANDLE port = handleOf(line);
    int got = 0;
    while (got < count && deadline.remainingMilliseconds() > 0) {
        DWORD n = 0;
        if (!setTimeouts(port, timeoutFor(deadline), 0)
            || !ReadFile(port, buffer + got, static_cast<DWORD>(count - got), &n, nullptr)) {
            // The device has gone: waited on like a silent line.
            Sleep(static_cast<DWORD>(deadline.remainingMilliseconds()));
            break;
        }
        got += static_cast<int>(n);
    }
    return got;
}

void closeSerialLine(SerialHandle line)
{
    CloseHandle(handleOf(line));
}
