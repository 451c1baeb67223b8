#pragma once

#include "bluetoothplatform.h"
#include "bluezlibrary.h"

// BlueZ: RFCOMM sockets and the service discovery protocol of its library.
class BluezBluetooth : public BluetoothPlatform
{
public:
    explicit BluezBluetooth(const BluezFunctions& bluez)
        : bluez_(bluez)
    {
    }
    ~BluezBluetooth() override;
    BluezBluetooth(const BluezBluetooth&) = delete;
    BluezBluetooth& operator=(const BluezBluetooth&) = delete;

    int createRfcommSocket() override;
    bool convertAddress(const char* mac, BluetoothAddress& address) override;
    bool beginServiceLookup(const BluetoothAddress& device) override;
    bool nextServiceChannel(int& channel) override;
    void endServiceLookup() override;
    bool connectRfcomm(int socket, const BluetoothAddress& device, int channel) override;
    void closeSocket(int socket) override;

private:
    int rfcommChannelOf(const sdp_record_t* record) const;

    const BluezFunctions& bluez_;
    sdp_session_t* session_ = nullptr; // the device's service directory while a lookup runs
};
