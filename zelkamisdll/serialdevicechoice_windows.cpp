#include "serialdevicechoice.h"

namespace
{
// Ports above 9 exist only in the device namespace.
constexpr int kHighestPlainPortNumber = 9;
}

std::vector<std::string> serialDeviceCandidates(
    const std::string& deviceSetting, int port, const std::string&)
{
    if (!deviceSetting.empty())
        return { deviceSetting };
    if (port < 0)
        return {};
    const std::string name = "COM" + std::to_string(port);
    return { port <= kHighestPlainPortNumber ? name : "\\\\.\\" + name };
}

// Whether a port exists shows only when it is opened.
std::optional<std::string> firstExistingDevice(const std::vector<std::string>& candidates)
{
    if (candidates.empty())
        return std::nullopt;
    return candidates.front();
}
