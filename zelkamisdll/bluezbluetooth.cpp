/*
 * Implements the Bluetooth platform steps with BlueZ: sockets through system calls, and address
 * parsing and service discovery through the loaded library table. session_ holds an SDP session
 * from beginServiceLookup until endServiceLookup or the destructor closes it. nextServiceChannel
 * queries that session. Addresses are kept in text order and reversed at each BlueZ boundary.
 */
#include "bluezbluetooth.h"

#include <bluetooth/rfcomm.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace
{

// The serial port profile, 00001101-0000-1000-8000-00805F9B34FB.
constexpr std::uint8_t kSerialPortProfile[16]
    = { 0x00, 0x00, 0x11, 0x01, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB };
constexpr std::uint32_t kAllAttributes = 0x0000FFFF;
constexpr int kHighestRfcommChannel = 30;

// BlueZ keeps the bytes of an address in the reverse of the text order.
bdaddr_t toBdaddr(const BluetoothAddress& address)
{
    bdaddr_t result {};
    std::reverse_copy(address.begin(), address.end(), result.b);
    return result;
}

} // namespace

// The RFCOMM channel of a service record; 0 when it names none.
int BluezBluetooth::rfcommChannelOf(const sdp_record_t* record) const
{
    sdp_list_t* protocols = nullptr;
    if (bluez_.sdpGetAccessProtos(record, &protocols) != 0)
        return 0;
    // The channel is read before the lists it came from are freed.
    const int channel = bluez_.sdpGetProtoPort(protocols, RFCOMM_UUID);
    // The access protocols are a list of lists: each inner list is freed, then the outer one.
    for (sdp_list_t* entry = protocols; entry != nullptr; entry = entry->next)
        bluez_.sdpListFree(static_cast<sdp_list_t*>(entry->data), nullptr);
    bluez_.sdpListFree(protocols, nullptr);
    return channel;
}

BluezBluetooth::~BluezBluetooth()
{
    // Closes a session that was left open, so a lookup never outlives the platform.
    endServiceLookup();
}

int BluezBluetooth::createRfcommSocket()
{
    return ::socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC, BTPROTO_RFCOMM);
}

bool BluezBluetooth::convertAddress(const char* mac, BluetoothAddress& address)
{
    bdaddr_t converted {};
    // bachk rejects malformed text before str2ba converts it.
    if (bluez_.bachk(mac) < 0 || bluez_.str2ba(mac, &converted) != 0)
        return false;
    // The bytes go back to text order, so "01:02:03:04:05:06" ends with 0x01 first.
    std::reverse_copy(converted.b, converted.b + sizeof converted.b, address.begin());
    return true;
}

bool BluezBluetooth::beginServiceLookup(const BluetoothAddress& device)
{
    const bdaddr_t anyAdapter {};
    const bdaddr_t target = toBdaddr(device);
    session_ = bluez_.sdpConnect(&anyAdapter, &target, SDP_RETRY_IF_BUSY);
    return session_ != nullptr;
}

bool BluezBluetooth::nextServiceChannel(int& channel)
{
    uuid_t serialPort {};
    bluez_.sdpUuid128Create(&serialPort, kSerialPortProfile);
    std::uint32_t range = kAllAttributes;
    sdp_list_t* search = bluez_.sdpListAppend(nullptr, &serialPort);
    sdp_list_t* attributes = bluez_.sdpListAppend(nullptr, &range);
    sdp_list_t* records = nullptr;
    // The request is sent only when both lists were built.
    const bool searched = search != nullptr && attributes != nullptr
        && bluez_.sdpServiceSearchAttrReq(session_, search, SDP_ATTR_REQ_RANGE, attributes, &records) == 0;
    // Only the first service found counts.
    channel = searched && records != nullptr ? rfcommChannelOf(static_cast<sdp_record_t*>(records->data)) : 0;
    // Every record is freed, not only the first, and then the lists themselves.
    for (sdp_list_t* entry = records; entry != nullptr; entry = entry->next)
        bluez_.sdpRecordFree(static_cast<sdp_record_t*>(entry->data));
    bluez_.sdpListFree(records, nullptr);
    bluez_.sdpListFree(attributes, nullptr);
    bluez_.sdpListFree(search, nullptr);
    // A channel outside 1 to 30, including the 0 of a failed search, counts as not found.
    return channel > 0 && channel <= kHighestRfcommChannel;
}

void BluezBluetooth::endServiceLookup()
{
    if (session_ != nullptr)
        bluez_.sdpClose(session_);
    session_ = nullptr;
}

bool BluezBluetooth::connectRfcomm(int socket, const BluetoothAddress& device, int channel)
{
    sockaddr_rc peer {};
    peer.rc_family = AF_BLUETOOTH;
    peer.rc_bdaddr = toBdaddr(device);
    // In bluetoothOpenOn the channel comes from nextServiceChannel, which accepts only 1 to 30, so
    // it fits the byte.
    peer.rc_channel = static_cast<std::uint8_t>(channel);
    return ::connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0;
}

void BluezBluetooth::closeSocket(int socket)
{
    ::close(socket);
}
