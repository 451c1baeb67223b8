#pragma once

#include "bluetoothplatform.h"

#include <winsock2.h>

#include <vector>

// Windows Sockets 2 with the Bluetooth family: RFCOMM sockets, and the serial port
// service of a device found through the Bluetooth name space. Each socket holds one
// start of the sockets library, released when the socket is closed (closeSocket here,
// or socketClose once the socket has been handed on).
class WinsockBluetooth : public BluetoothPlatform
{
public:
    WinsockBluetooth() = default;
    ~WinsockBluetooth() override;
    WinsockBluetooth(const WinsockBluetooth&) = delete;
    WinsockBluetooth& operator=(const WinsockBluetooth&) = delete;

    int createRfcommSocket() override;
    bool convertAddress(const char* mac, BluetoothAddress& address) override;
    bool beginServiceLookup(const BluetoothAddress& device) override;
    bool nextServiceChannel(int& channel) override;
    void endServiceLookup() override;
    bool connectRfcomm(int socket, const BluetoothAddress& device, int channel) override;
    void closeSocket(int socket) override;

private:
    HANDLE lookup_ = nullptr; // the running service lookup
    std::vector<char> results_; // where the lookup's result lands; grown when too small
};
