#pragma once

#include <json/json.h>

#include <cstddef>

// "mode" is examined in a buffer of this size; longer texts are refused.
constexpr std::size_t kModeCapacity = 126;

namespace trans
{

// Checks the communication parameters and stores them as the settings file: ZELKAMIS_OK,
// ZELKAMIS_ERR_ARGUMENT, or the failure of the save (ZELKAMIS_ERR_NOT_SAVED,
// ZELKAMIS_ERR_SETTINGS_TOO_LARGE).
int initialization(const char* json);

// One transaction with the terminal: handshake, request, answer. See the public header.
int doTransaction(const char* request, char* result);

} // namespace trans
