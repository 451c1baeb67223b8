/*
 * Wires a server for tests: the controller gets its routes, and a QTcpServer listens on an
 * ephemeral localhost port. Each accepted socket becomes an HttpConnection that shares the one
 * decoder, controller and policy, is started at once and is kept in m_connections until
 * destruction. exchange is the client side, sending one request on a new LoopbackClient.
 */
#include "v2testserver.h"

#include "httpconnection.h"
#include "loopbackclient.h"

#include <QHostAddress>
#include <QTcpSocket>

V2TestServer::V2TestServer(AbstractHttpService* service)
{
    m_controller.addRoute(QStringLiteral("/"), &m_home);
    if (service)
        m_controller.addRoute(QStringLiteral("/kovra/v2/.*"), service);
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
        QTcpSocket* socket = m_server.nextPendingConnection();
        // Connections are named by their index at acceptance: "client 0", "client 1" and so on.
        auto* connection = new HttpConnection(socket, QStringLiteral("client %1").arg(m_connections.size()));
        connection->setDecoder(&m_decoder);
        connection->setController(&m_controller);
        connection->setRequestPolicy(&m_policy);
        m_connections.append(connection);
        connection->start();
    });
    // Port 0 lets the system pick a free port, which serverPort then reports; a failed listen
    // shows only through isListening.
    m_server.listen(QHostAddress::LocalHost, 0);
}

V2TestServer::~V2TestServer()
{
    for (HttpConnection* connection : qAsConst(m_connections)) {
        // Each connection is asked to stop and waited for before it is deleted, so no connection
        // is still running when it is freed.
        connection->stop();
        connection->wait();
        delete connection;
    }
}

void V2TestServer::addRoute(const QString& pattern, AbstractHttpService* service)
{
    m_controller.addRoute(pattern, service);
}

bool V2TestServer::isListening() const
{
    return m_server.isListening();
}

quint16 V2TestServer::serverPort() const
{
    return m_server.serverPort();
}

void V2TestServer::setRequestPolicy(const RequestPolicy& policy)
{
    m_policy.set(policy);
}

ResponseParts V2TestServer::exchange(
    const QByteArray& method, const QByteArray& path, const QByteArray& body, const QByteArray& extraHeaders)
{
    LoopbackClient client(serverPort());
    client.send(method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // The library's time-out in the tests is a second or two.
    return ResponseParts::parse(client.readResponse(10000));
}
