/*
 * Maps the config's link to the manager's idle switch and the terminal's address.
 */
#include "terminalidle.h"

#include "misdllconfig.h"
#include "tcpclientsocketmanager.h"

void applyTerminalIdle(TcpClientSocketManager* manager, const MisDllConfig& config)
{
    manager->setIdle(config.communicationMode() != CommunicationMode::Serial, config.m_hostIP);
}
