/*
 * The manager is created with no parent and idle handling chosen by the caller.
 * bindServerToManager connects the server to it before listening on an ephemeral loopback port,
 * and a failed listen leaves isListening false for the caller.
 */
#include "loopbackserver.h"

#include "tcpserverbinding.h"

#include <QHostAddress>

LoopbackServer::LoopbackServer(bool idleEnabled)
    : manager(std::make_unique<TcpClientSocketManager>(nullptr, idleEnabled))
{
    bindServerToManager(&server, manager.get());
    server.listen(QHostAddress::LocalHost, 0);
}
