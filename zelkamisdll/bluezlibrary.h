#pragma once

#include <bluetooth/bluetooth.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>

#include <string>

// The shared library of the platform's Bluetooth stack (BlueZ). It is loaded the first
// time a Bluetooth link is opened, not with this library, so that a machine without
// it still runs TCP and serial links.
constexpr char kBluezLibraryFile[] = "libbluetooth.so.3";

// The functions of it the Bluetooth link calls.
struct BluezFunctions {
    decltype(&::bachk) bachk;
    decltype(&::str2ba) str2ba;
    decltype(&::sdp_connect) sdpConnect;
    decltype(&::sdp_close) sdpClose;
    decltype(&::sdp_uuid128_create) sdpUuid128Create;
    decltype(&::sdp_list_append) sdpListAppend;
    decltype(&::sdp_list_free) sdpListFree;
    decltype(&::sdp_service_search_attr_req) sdpServiceSearchAttrReq;
    decltype(&::sdp_get_access_protos) sdpGetAccessProtos;
    decltype(&::sdp_get_proto_port) sdpGetProtoPort;
    decltype(&::sdp_record_free) sdpRecordFree;
};

// The functions, loading the library when they are first asked for; once loaded it
// stays loaded. nullptr, with the reason in reason, while the library or one of its
// functions cannot be found (the next call tries again).
const BluezFunctions* loadBluezLibrary(std::string& reason);
