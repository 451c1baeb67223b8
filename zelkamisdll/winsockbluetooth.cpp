/*
 * Implements the Bluetooth platform calls over Windows Sockets with RFCOMM. The service lookup
 * runs in three calls that share lookup_: beginServiceLookup opens it for one device,
 * nextServiceChannel reads the channel of the first result, and endServiceLookup closes it, as
 * does the destructor if it is still open. Addresses move between six-byte arrays, text and the
 * 48-bit BTH_ADDR, with the first byte as the highest.
 */
#include "winsockbluetooth.h"

#include <ws2bth.h>

#include <cstdio>

namespace
{

constexpr WORD kSocketsVersion = MAKEWORD(2, 2);
// The serial port profile, 00001101-0000-1000-8000-00805F9B34FB.
const GUID kSerialPortProfile
    = { 0x00001101, 0x0000, 0x1000, { 0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB } };
// Flushing the cache makes the lookup ask the device instead of reusing earlier results; returning
// the address is what carries the RFCOMM channel read in nextServiceChannel.
constexpr DWORD kLookupFlags = LUP_FLUSHCACHE | LUP_RETURN_ADDR;
constexpr std::size_t kFirstResultsCapacity = 1024;
constexpr std::size_t kAddressTextCapacity = 18; // "XX:XX:XX:XX:XX:XX" and the NUL

// The address keeps the last byte of the text form in its lowest byte.
BTH_ADDR toBthAddr(const BluetoothAddress& address)
{
    // Bytes are shifted in from first to last, so 00:11:22:33:44:55 becomes 0x001122334455;
    // convertAddress does the reverse split.
    BTH_ADDR value = 0;
    for (const std::uint8_t byte : address)
        value = (value << 8) | byte;
    return value;
}

} // namespace

WinsockBluetooth::~WinsockBluetooth()
{
    endServiceLookup();
}

int WinsockBluetooth::createRfcommSocket()
{
    WSADATA data;
    if (WSAStartup(kSocketsVersion, &data) != 0)
        return -1;
    const SOCKET socket = ::socket(AF_BTH, SOCK_STREAM, BTHPROTO_RFCOMM);
    // Each failure after WSAStartup releases it again, so a caller holds a library start only
    // while it holds a socket.
    if (socket == INVALID_SOCKET || socket == 0) {
        WSACleanup();
        return -1;
    }
    return static_cast<int>(socket);
}

bool WinsockBluetooth::convertAddress(const char* mac, BluetoothAddress& address)
{
    SOCKADDR_BTH converted {};
    INT length = sizeof converted;
    if (WSAStringToAddressA(
            const_cast<char*>(mac), AF_BTH, nullptr, reinterpret_cast<sockaddr*>(&converted), &length)
        != 0)
        return false;
    for (std::size_t i = 0; i < address.size(); ++i)
        address[i] = static_cast<std::uint8_t>(converted.btAddr >> (8 * (address.size() - 1 - i)));
    return true;
}

bool WinsockBluetooth::beginServiceLookup(const BluetoothAddress& device)
{
    char context[kAddressTextCapacity];
    std::snprintf(context, sizeof context, "%02X:%02X:%02X:%02X:%02X:%02X", device[0], device[1], device[2],
        device[3], device[4], device[5]);
    GUID serviceClass = kSerialPortProfile;
    WSAQUERYSETA query {};
    query.dwSize = sizeof query;
    query.lpServiceClassId = &serviceClass;
    query.dwNameSpace = NS_BTH;
    query.dwNumberOfCsAddrs = 0;
    query.lpszContext = context;
    if (WSALookupServiceBeginA(&query, kLookupFlags, &lookup_) != 0) {
        // Cleared so that endServiceLookup and the destructor do not end a handle that never
        // opened.
        lookup_ = nullptr;
        return false;
    }
    return true;
}

bool WinsockBluetooth::nextServiceChannel(int& channel)
{
    results_.assign(kFirstResultsCapacity, '\0');
    for (;;) {
        DWORD size = static_cast<DWORD>(results_.size());
        auto* result = reinterpret_cast<WSAQUERYSETA*>(results_.data());
        if (WSALookupServiceNextA(lookup_, kLookupFlags, &size, result) == 0) {
            // Only the first service found counts.
            if (result->dwNumberOfCsAddrs == 0 || result->lpcsaBuffer == nullptr
                || result->lpcsaBuffer->RemoteAddr.lpSockaddr == nullptr)
                return false;
            const auto* remote
                = reinterpret_cast<const SOCKADDR_BTH*>(result->lpcsaBuffer->RemoteAddr.lpSockaddr);
            channel = static_cast<int>(remote->port);
            // A port of 0 counts as no channel.
            return channel > 0;
        }
        // WSAEFAULT with a larger size means the buffer was too small and size now holds the
        // needed length; any other error, or no growth, stops the loop.
        if (WSAGetLastError() != WSAEFAULT || size <= results_.size())
            return false;
        results_.assign(size, '\0');
    }
}

void WinsockBluetooth::endServiceLookup()
{
    if (lookup_ != nullptr)
        WSALookupServiceEnd(lookup_);
    lookup_ = nullptr;
}

bool WinsockBluetooth::connectRfcomm(int socket, const BluetoothAddress& device, int channel)
{
    SOCKADDR_BTH peer {};
    peer.addressFamily = AF_BTH;
    peer.btAddr = toBthAddr(device);
    peer.port = static_cast<ULONG>(channel);
    return ::connect(static_cast<SOCKET>(socket), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0;
}

void WinsockBluetooth::closeSocket(int socket)
{
    ::closesocket(static_cast<SOCKET>(socket));
    // Pairs with the WSAStartup in createRfcommSocket.
    WSACleanup();
}
