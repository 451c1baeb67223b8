/*
 * Drives the library's single serial port to exchange frames with the terminal. A function-local
 * SerialPort holds the handle and open flag that every call shares; serialOpen fills it from the
 * first existing candidate device, serialWrite and serialRead pass bytes through the platform line
 * functions under deadlines, serialReadFrame reads STX, length and body in turn, and serialClose
 * empties it. SerialSession ties opening and closing to a scope.
 */
#include "rs232.h"

#include "deadline.h"
#include "dlllog.h"
#include "misframe.h"
#include "serialdevicechoice.h"
#include "serialline.h"

#include <cerrno>
#include <cstring>

namespace
{

constexpr char kLogUnit[] = "rs232";
constexpr int kWriteTimeoutSeconds = 5;
constexpr int kBodyReadTimeoutSeconds = 5;
constexpr int kFrameTrailerBytes = 2; // ETX and check byte
constexpr int kHexLoggedReadBytes = 2; // shorter reads are logged as hex, longer ones as text

// The port of the library; calls do not overlap, so it is not locked.
struct SerialPort {
    SerialHandle handle = kNoSerialHandle;
    bool open = false;
};

SerialPort& port()
{
    // Built on first use and kept for the life of the library.
    static SerialPort state;
    return state;
}

// True when there is a handle; otherwise logs and clears the open flag.
bool portUsable()
{
    if (port().handle != kNoSerialHandle)
        return true;
    ZLOG_TEXT("串口不可用");
    port().open = false;
    return false;
}

void logOpenFailure(const std::string& device, const std::string& reason)
{
    ZLOG("打开串口%s失败: %s", device.c_str(), reason.c_str());
}

} // namespace

bool serialOpen(int portNumber, const std::string& deviceSetting)
{
    // A second open does nothing and still reports success.
    if (port().open) {
        ZLOG_TEXT("串口已经打开");
        return true;
    }
    const std::vector<std::string> candidates = serialDeviceCandidates(deviceSetting, portNumber);
    const std::optional<std::string> device = firstExistingDevice(candidates);
    if (!device) {
        // With no candidates, as for a negative port and an empty setting, the log names
        // COM<port>; otherwise it lists every path tried.
        const std::string tried
            = candidates.empty() ? "COM" + std::to_string(portNumber) : joinedDevices(candidates);
        logOpenFailure(tried, std::strerror(ENOENT));
        return false;
    }
    std::string reason;
    port().handle = openSerialLine(*device, reason);
    if (port().handle == kNoSerialHandle) {
        logOpenFailure(*device, reason);
        return false;
    }
    port().open = true;
    ZLOG("打开串口%s成功", device->c_str());
    return true;
}

int serialWrite(const unsigned char* data, int count)
{
    ZLOG("发送数据长度:%d", count);
    if (data == nullptr || count <= 0)
        return 0;
    // The whole outgoing frame is logged as hex before the port is checked.
    ZLOG_TEXT(hexText(data, static_cast<std::size_t>(count)));
    if (!portUsable())
        return 0;
    const int written
        = writeSerialLine(port().handle, data, count, Deadline::afterSeconds(kWriteTimeoutSeconds));
    ZLOG("发送数据成功，发送数据长度:%d", written);
    return written;
}

int serialRead(unsigned char* buffer, int count, int timeoutSeconds)
{
    if (port().handle == kNoSerialHandle || count <= 0 || buffer == nullptr)
        return 0;
    const int got = readSerialLine(port().handle, buffer, count, Deadline::afterSeconds(timeoutSeconds));
    if (got <= 0)
        return 0;
    // Logged from a copy: the caller's buffer may end right after the bytes read.
    if (got <= kHexLoggedReadBytes)
        ZLOG_TEXT(hexText(buffer, static_cast<std::size_t>(got)));
    else
        ZLOG_TEXT(std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(got)));
    return got;
}

int serialReadFrame(unsigned char* buffer, int capacity, int timeoutSeconds)
{
    // Five bytes is the smallest frame: STX, two length bytes, ETX and check byte.
    if (!portUsable() || capacity < static_cast<int>(kFrameOverheadBytes))
        return 0;
    const Deadline overall = Deadline::afterSeconds(timeoutSeconds);
    // The STX and length reads each get the full timeoutSeconds of their own, apart from the
    // overall deadline.
    if (serialRead(buffer, 1, timeoutSeconds) != 1 || buffer[0] != kFrameStx) {
        ZLOG_TEXT("接收0x02失败！");
        return 0;
    }
    if (serialRead(buffer + 1, 2, timeoutSeconds) != 2) {
        ZLOG_TEXT("接收bcd length失败！");
        return 0;
    }
    // Body plus ETX and check byte: a declared 300 gives 302, which needs a capacity of at least
    // 305, and 305 is returned.
    const int rest = static_cast<int>(declaredPayloadLength(buffer)) + kFrameTrailerBytes;
    ZLOG("context length = %d", rest);
    const int header = static_cast<int>(kFrameHeaderBytes);
    if (rest > capacity - header) {
        ZLOG("frame too long for the receive buffer(%d)", capacity);
        return 0;
    }
    int offset = 0;
    for (;;) {
        // Asks only for the bytes still missing; since the loop returns once offset reaches rest,
        // the count is never zero.
        const int n = serialRead(buffer + header + offset, rest - offset, kBodyReadTimeoutSeconds);
        offset += n;
        ZLOG("read data length = %d, offset=%d, contextLength=%d", n, offset, rest);
        if (offset == rest)
            return offset + header;
        // Checked only after a read, so at least one 5-second body read is tried even when the STX
        // and length reads used up the overall time.
        if (overall.remainingMilliseconds() == 0) {
            ZLOG_TEXT("read data timeout!");
            return 0;
        }
    }
}

void serialClose()
{
    if (port().handle != kNoSerialHandle)
        closeSerialLine(port().handle);
    // Reset whether or not a handle was held, so a later serialOpen starts afresh.
    port().handle = kNoSerialHandle;
    port().open = false;
    ZLOG_TEXT("关闭串口成功");
}

SerialSession::SerialSession(int port, const std::string& deviceSetting)
    : open_(serialOpen(port, deviceSetting))
{
}

SerialSession::~SerialSession()
{
    // Only a session whose open succeeded closes the port.
    if (!open_)
        return;
    try {
        serialClose();
    } catch (...) {
        // serialClose releases the port before it logs, which is all that can throw.
    }
}
