/*
 * Hands a connection manager the saved settings: whether the terminal link is other than serial,
 * with the configured host IP, and the server's request policy.
 */
#include "managersettings.h"

#include "misdllconfig.h"
#include "serversettings.h"
#include "tcpclientsocketmanager.h"

void applySavedSettings(
    TcpClientSocketManager* manager, const ServerSettings& settings, const MisDllConfig& config)
{
    manager->setIdle(config.communicationMode() != CommunicationMode::Serial, config.m_hostIP);
    manager->setRequestPolicy(settings.requestPolicy());
}
