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
    HeadlessService();
    ~HeadlessService();

    // The paths of the settings files that do not exist; the service needs both.
    QStringList missingSettingsFiles() const;

    // Builds the connection manager (which loads the payment libraries) and
    // listens on 127.0.0.1 at the saved port; the reason when it cannot.
    bool start(QString* error);

private:
    ServerSettings m_settings;
    MisDllConfig m_config;
    QTcpServer m_server;
    std::unique_ptr<TcpClientSocketManager> m_manager;
};

// Runs the service until SIGTERM or SIGINT. Exit status 2 when the settings
// are missing, 1 when the port cannot be listened on; both say why on stderr.
int runHeadless(int& argc, char* argv[]);
