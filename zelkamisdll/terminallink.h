#pragma once

#include <json/json.h>

#include <cstddef>

// The link to the terminal that the settings name, for one exchange at a time; the
// handshake and the transaction both go through it.

// Work buffers of one exchange: the frame sent and the bytes received.
constexpr std::size_t kFrameCapacity = 4096;
constexpr std::size_t kReceiveCapacity = 6144;

// Opens the link named by the settings' "mode" ("ETH", "BT", or COM and a port number),
// sends frameLength bytes, receives one frame (receivedCount: in the capacity, out the
// bytes stored) and closes the link on every path. ZELKAMIS_OK, ZELKAMIS_ERR_OPEN (not
// opened, also for a missing or unknown mode, which opens nothing), ZELKAMIS_ERR_SEND or
// ZELKAMIS_ERR_RECEIVE (nothing received).
int exchangeMisData(const Json::Value& settings, const unsigned char* frame, int frameLength,
    unsigned char* receiveBuffer, int* receivedCount, int timeoutSeconds);
