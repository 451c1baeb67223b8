#include "serialdevicechoice.h"

std::string joinedDevices(const std::vector<std::string>& candidates)
{
    std::string text;
    for (const std::string& path : candidates)
        text += (text.empty() ? "" : ", ") + path;
    return text;
}
