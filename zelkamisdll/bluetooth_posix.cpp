/*
 * On POSIX systems, loads the BlueZ library at call time and runs the shared steps on a BlueZ
 * platform. Without the library it logs the reason and returns kNoSocket.
 */
#include "bluetooth.h"

#include "bluezbluetooth.h"
#include "dlllog.h"
#include "socketclient.h"

#include <string>

namespace
{
constexpr char kLogUnit[] = "bluetooth";
}

int bluetoothOpen(const char* mac)
{
    std::string reason;
    const BluezFunctions* bluez = loadBluezLibrary(reason);
    if (bluez == nullptr) {
        ZLOG("bluetoothOpen, Bluetooth library missing: %s", reason.c_str());
        return kNoSocket;
    }
    BluezBluetooth platform(*bluez);
    return bluetoothOpenOn(platform, mac);
}
