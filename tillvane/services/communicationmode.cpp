/*
 * Scans kCommunicationModes for the matching ini value: 1 gives Tcp, 7 gives none.
 */
#include "communicationmode.h"

std::optional<CommunicationMode> communicationModeFromIni(int value)
{
    for (const CommunicationMode mode : kCommunicationModes) {
        if (iniValue(mode) == value)
            return mode;
    }
    return std::nullopt;
}
