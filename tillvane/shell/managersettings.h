#pragma once

class MisDllConfig;
class ServerSettings;
class TcpClientSocketManager;

// Brings the connection manager in line with the saved settings, at start and
// after every save: idle signalling follows the link to the terminal (on,
// toward its address, for every link but the serial one), and every request
// is judged by the policy of the service settings.
void applySavedSettings(
    TcpClientSocketManager* manager, const ServerSettings& settings, const MisDllConfig& config);
