#pragma once

#include "misdllconfig.h"
#include "serversettings.h"

#include <QString>
#include <QTcpServer>

#include <memory>

class TcpClientSocketManager;

// The service without a window or a tray icon: the saved settings, the
// listening server and the connection manager, as the window holds them.
// Nothing is written back: the settings are only read.
class HeadlessService
{
public:
    enum class Start { Listening, UnusableSettings, CannotListen };

    HeadlessService();
    ~HeadlessService();

    // Builds the connection manager (which loads the payment libraries) with
    // the saved request policy and listens on 127.0.0.1 at the saved port.
    // Settings it cannot serve with (a file missing, a port out of range, an
    // incomplete link to the terminal) are refused before anything is built.
    // error: why it does not listen.
    Start start(QString* error);

private:
    QString unusableSettings() const;

    ServerSettings m_settings;
    MisDllConfig m_config;
    QTcpServer m_server;
    std::unique_ptr<TcpClientSocketManager> m_manager;
};

// Runs the service until SIGTERM or SIGINT. Exit status 2 when the settings
// are missing or unusable, 1 when another program serves the same settings
// folder or the port cannot be listened on; each says why on stderr.
int runHeadless(int& argc, char* argv[]);
