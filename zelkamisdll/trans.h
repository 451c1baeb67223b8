#pragma once

#include <json/json.h>

#include <cstddef>

// "mode" is examined in a buffer of this size; longer texts are refused.
constexpr std::size_t kModeCapacity = 126;

namespace trans
{

// Checks the communication parameters and stores them as the settings file: 0, -2, or
// the failure of the save (-10, -11).
int initialization(const char* json);

// One transaction with the terminal: handshake, request, answer. See the public header.
int doTransaction(const char* request, char* result);

} // namespace trans
