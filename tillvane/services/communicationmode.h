#pragma once

#include <array>
#include <optional>

// How the program reaches the payment terminal; the value of each mode is the
// one "CommunityType" holds in CommunicationConfig.ini.
enum class CommunicationMode : int {
    Serial = 0,
    Tcp = 1,
    Bluetooth = 2,
};

constexpr std::array<CommunicationMode, 3> kCommunicationModes {
    CommunicationMode::Serial,
    CommunicationMode::Tcp,
    CommunicationMode::Bluetooth,
};

// The mode of a settings file without "CommunityType", and of a new one.
constexpr CommunicationMode kDefaultCommunicationMode = CommunicationMode::Tcp;

// The value "CommunityType" holds for mode.
constexpr int iniValue(CommunicationMode mode)
{
    return static_cast<int>(mode);
}

// The mode a "CommunityType" value names; none for a value that names no link.
std::optional<CommunicationMode> communicationModeFromIni(int value);
