#pragma once

class MisDllConfig;
class TcpClientSocketManager;

// Switches the manager's idle signalling to follow the link in config: on,
// toward the terminal's address, for every link but the serial one.
void applyTerminalIdle(TcpClientSocketManager* manager, const MisDllConfig& config);
