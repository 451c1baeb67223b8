#pragma once

#include <json/json.h>

#include <optional>

// Makes dir the settings directory (and the library directory); empty changes nothing.
void setSettingsDirectory(const char* dir);

// The settings document from "zelkamissetting.json" in the settings directory or, when
// that file does not exist, from the working directory's file of that name. Nothing
// when the file cannot be opened or read, is larger than ZELKAMIS_MAX_SETTINGS_BYTES,
// does not parse or is not an object.
std::optional<Json::Value> loadSetting();

// Writes the document as one compact line into the settings directory's file (never
// anywhere else). ZELKAMIS_OK, ZELKAMIS_ERR_NOT_SAVED or
// ZELKAMIS_ERR_SETTINGS_TOO_LARGE; on failure the file is unchanged.
int saveSetting(const Json::Value& document);
