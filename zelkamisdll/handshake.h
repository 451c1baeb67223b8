#pragma once

#include <json/json.h>

// Asks the terminal "{99}" up to three times; ZELKAMIS_OK once it answers "{00}", otherwise
// the code of the last attempt (ZELKAMIS_ERR_OPEN, _SEND, _RECEIVE or _HANDSHAKE).
int runHandshake(const Json::Value& settings);
