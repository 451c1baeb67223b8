#pragma once

#include "tcpclientsocketmanager.h"

#include <QTcpServer>

#include <memory>

// The program's accepting path, listening on 127.0.0.1 (ephemeral port): a
// server handing every client it accepts to one connection manager, which
// routes to the process-wide services, through bindServerToManager as the
// settings window and service mode do. Callers check server.isListening().
struct LoopbackServer {
    explicit LoopbackServer(bool idleEnabled = true);

    quint16 port() const { return server.serverPort(); }

    QTcpServer server;
    std::unique_ptr<TcpClientSocketManager> manager;
};
