#pragma once

#include <json/json.h>

#include <cstddef>

// Work buffers of one transaction.
constexpr std::size_t kFrameCapacity = 4096;
constexpr std::size_t kReceiveCapacity = 6144;
// "mode" is examined in a buffer of this size; longer texts are refused.
constexpr std::size_t kModeCapacity = 126;

namespace trans
{

// Checks the communication parameters and stores them as the settings file: 0, -2, or
// the failure of the save (-10, -11).
int initialization(const char* json);

// One transaction with the terminal: handshake, request, answer. See the public header.
int doTransaction(const char* request, char* result);

// Opens the link named by the settings' "mode" ("ETH", "BT", or COM and a port number),
// sends frameLength bytes, receives one frame (receivedCount: in the capacity, out the
// bytes stored) and closes the link on every path. 0, -3 (not opened, also for a missing
// or unknown mode, which opens nothing), -4 (not sent) or -5 (nothing received).
int exchangeMisData(const Json::Value& settings, const unsigned char* frame, int frameLength,
    unsigned char* receiveBuffer, int* receivedCount, int timeoutSeconds);

} // namespace trans
