/*
 * Routes one request-and-answer exchange to the terminal over the link the settings' mode names.
 * ETH and BT open a socket, TCP to hostip and port or Bluetooth to mac, and share
 * exchangeOnSocket; the socket is held by a DescriptorOwner that closes it through socketClose. A
 * COM mode opens a SerialSession for the named port and device around serialWrite and
 * serialReadFrame. Any other mode opens nothing.
 */
#include "terminallink.h"

#include "bluetooth.h"
#include "descriptorowner.h"
#include "dlllog.h"
#include "leadingnumber.h"
#include "rs232.h"
#include "socketclient.h"
#include "utils.h"
#include "zelkamisdll.h"

#include <cctype>
#include <string>

namespace
{

constexpr char kLogUnit[] = "trans";
constexpr std::size_t kModePrefixLength = 3; // "COM"

// A serial mode names its port: "COM" and the port number, as in COM3.
bool isSerialMode(const std::string& mode)
{
    // A digit must follow COM directly: COM3 and COM12 qualify, while COM and COMA do not.
    return mode.size() > kModePrefixLength && mode.compare(0, kModePrefixLength, "COM") == 0
        && std::isdigit(static_cast<unsigned char>(mode[kModePrefixLength]));
}

// The serial port number after "COM" in a serial mode.
int serialPortOf(const std::string& mode)
{
    return leadingNumber(mode.c_str() + kModePrefixLength);
}

// Drops socketClose's result so it takes the same form as the closeSocketNow closer.
void closeSocket(int socket)
{
    socketClose(socket);
}

// The exchange on a connected socket, which the caller closes.
int exchangeOnSocket(int socket, const unsigned char* frame, int frameLength, unsigned char* receiveBuffer,
    int* receivedCount, int timeoutSeconds)
{
    // A send of zero bytes, or -1 on failure, is a send error, and nothing is received.
    if (socketSend(socket, frame, frameLength) <= 0)
        return ZELKAMIS_ERR_SEND;
    *receivedCount = socketRecvFrame(socket, receiveBuffer, *receivedCount, timeoutSeconds);
    // receivedCount held the capacity going in and holds the bytes socketRecvFrame stored coming
    // out; 0 or less is a receive error.
    return *receivedCount <= 0 ? ZELKAMIS_ERR_RECEIVE : ZELKAMIS_OK;
}

int exchangeOnSerial(int port, const std::string& device, const unsigned char* frame, int frameLength,
    unsigned char* receiveBuffer, int* receivedCount, int timeoutSeconds)
{
    ZLOG("com=%d, baud=%d, timeout=%d", port, kSerialBaudRate, timeoutSeconds);
    // The session lives until the function returns, so the port stays open for both the write and
    // the read.
    const SerialSession session(port, device);
    if (!session.isOpen())
        return ZELKAMIS_ERR_OPEN;
    if (serialWrite(frame, frameLength) <= 0)
        return ZELKAMIS_ERR_SEND;
    *receivedCount = serialReadFrame(receiveBuffer, *receivedCount, timeoutSeconds);
    return *receivedCount <= 0 ? ZELKAMIS_ERR_RECEIVE : ZELKAMIS_OK;
}

} // namespace

int exchangeMisData(const Json::Value& settings, const unsigned char* frame, int frameLength,
    unsigned char* receiveBuffer, int* receivedCount, int timeoutSeconds)
{
    const std::string mode = getJsonString(settings, "mode");
    if (mode == "ETH") {
        const std::string host = getJsonString(settings, "hostip");
        const int port = getJsonInt(settings, "port");
        ZLOG("host:[%s:%d],timeout=%d", host.c_str(), port, timeoutSeconds);
        // The owner closes the socket when this block ends, however exchangeOnSocket returns.
        const DescriptorOwner socket(socketOpen(host.c_str(), port, timeoutSeconds), kNoSocket, closeSocket);
        if (socket.get() == kNoSocket)
            return ZELKAMIS_ERR_OPEN;
        return exchangeOnSocket(
            socket.get(), frame, frameLength, receiveBuffer, receivedCount, timeoutSeconds);
    }
    if (mode == "BT") {
        const DescriptorOwner socket(
            bluetoothOpen(getJsonString(settings, "mac").c_str()), kNoSocket, closeSocket);
        if (socket.get() == kNoSocket)
            return ZELKAMIS_ERR_OPEN;
        return exchangeOnSocket(
            socket.get(), frame, frameLength, receiveBuffer, receivedCount, timeoutSeconds);
    }
    // Only a port the settings name is opened: another port may hold a printer or a scale.
    if (!isSerialMode(mode)) {
        if (mode.empty())
            ZLOG_TEXT("no \"mode\" in the settings, no link opened");
        else
            ZLOG("unknown \"mode\" %s in the settings, no link opened", mode.c_str());
        return ZELKAMIS_ERR_OPEN;
    }
    // The port number from the mode, together with the settings' device, chooses the serial port.
    return exchangeOnSerial(serialPortOf(mode), getJsonString(settings, "device"), frame, frameLength,
        receiveBuffer, receivedCount, timeoutSeconds);
}
