/*
 * Opens an RFCOMM link in a fixed order on any platform: create the socket, convert the address,
 * look up the serial port service for a channel, end the lookup, connect. Each failure is logged
 * and returns kNoSocket.
 */
#include "bluetooth.h"

#include "bluetoothplatform.h"
#include "descriptorowner.h"
#include "dlllog.h"
#include "socketclient.h"

namespace
{
constexpr char kLogUnit[] = "bluetooth";
}

int bluetoothOpenOn(BluetoothPlatform& platform, const char* mac)
{
    // A null address is treated as empty.
    const char* text = mac == nullptr ? "" : mac;
    ZLOG("bluetoothOpen, mac=%s", text);
    if (*text == '\0') {
        ZLOG_TEXT("bluetoothOpen, mac is empty!");
        return kNoSocket;
    }
    // The owner closes the socket through the platform on each early return.
    DescriptorOwner socket(
        platform.createRfcommSocket(), -1, [&platform](int descriptor) { platform.closeSocket(descriptor); });
    if (socket.get() < 0) {
        ZLOG_TEXT("bluetoothOpen, socket fail!");
        return kNoSocket;
    }
    BluetoothAddress device {};
    if (!platform.convertAddress(text, device)) {
        ZLOG_TEXT("bluetoothOpen, WSAStringToAddress fail!");
        return kNoSocket;
    }
    if (!platform.beginServiceLookup(device)) {
        ZLOG_TEXT("bluetoothOpen, WSALookupServiceBegin fail!");
        return kNoSocket;
    }
    int channel = 0;
    const bool found = platform.nextServiceChannel(channel);
    // The lookup is ended before found is checked, so it closes on success and failure alike.
    platform.endServiceLookup();
    if (!found) {
        ZLOG_TEXT("bluetoothOpen, WSALookupServiceNext fail!");
        return kNoSocket;
    }
    if (!platform.connectRfcomm(socket.get(), device, channel)) {
        ZLOG_TEXT("bluetoothOpen, connect fail!");
        return kNoSocket;
    }
    return socket.release();
}
