/*
 * On Windows, runs the shared steps on a Winsock platform.
 */
#include "bluetooth.h"

#include "winsockbluetooth.h"

int bluetoothOpen(const char* mac)
{
    WinsockBluetooth platform;
    return bluetoothOpenOn(platform, mac);
}
