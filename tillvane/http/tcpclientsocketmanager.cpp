/*
 * Accepts sockets and serves them on HttpConnection threads, starting one only when none is live,
 * and queues the rest. All connections share one decoder, one routed controller and one
 * SharedRequestPolicy, which the manager outlives them with. A served connection reports its end
 * through threadFinished; onFinished deletes it, announces idle and serves the oldest waiting
 * client.
 */
#include "tcpclientsocketmanager.h"

#include "homeserviceimpl.h"
#include "httpconnection.h"
#include "httpcontroller.h"
#include "httprequestdecoder.h"
#include "misserviceforkovra.h"
#include "misserviceforkovrav2.h"
#include "programlog.h"
#include "transactionjournal.h"
#include "transactionqueryservice.h"

#include <QDebug>
#include <QHostAddress>
#include <QTcpSocket>

namespace
{

// What a waiting client may send before its turn is kept in its socket up to
// this much; then the system holds back the rest.
constexpr qint64 waitingReadBufferBytes = 64 * 1024;

} // namespace

TcpClientSocketManager::TcpClientSocketManager(QObject* parent, bool idleEnabled)
    : QObject(parent)
    , idleEnabled(idleEnabled)
    , decoder(new HttpRequestDecoder)
    , controller(new HttpController)
    , homeService(std::make_unique<HomeServiceImpl>())
    , transactionQueryService(std::make_unique<TransactionQueryService>(TransactionJournal::instance()))
{
    // The "/kovra/.*" pattern also matches every "/kovra/v2/" path; the v2 route is added ahead of
    // it.
    controller->addRoute(QStringLiteral("/"), homeService.get())
        .addRoute(QStringLiteral("/kovra/v2/.*"), MisServiceForKovraV2::instance())
        .addRoute(QStringLiteral("/kovra/.*"), MisServiceForKovra::instance())
        .addRoute(QStringLiteral("/tillvane/v1/.*"), transactionQueryService.get());
    idleSeconds = 120;
}

TcpClientSocketManager::~TcpClientSocketManager()
{
    for (const WaitingClient& client : qAsConst(waiting)) {
        // Disconnecting first keeps the socket's disconnected handler, leaveLine, from editing
        // waiting while this loop walks it.
        client.socket->disconnect(this);
        delete client.socket;
    }
    waiting.clear();
    for (HttpConnection* conn : qAsConst(connections)) {
        // A running thread is stopped and joined before delete, since connections use the decoder
        // and controller deleted below.
        if (conn->isRunning()) {
            conn->stop();
            conn->wait();
        }
        delete conn;
    }
    connections.clear();
    delete decoder;
    delete controller;
}

bool TcpClientSocketManager::addConnection(QTcpSocket* socket)
{
    emit stopIdle();
    const QString name
        = QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
    // Example: with one connection live and 16 clients waiting, the next client is refused; with
    // 15 waiting, it becomes the 16th.
    if (connections.isEmpty()) {
        serve(socket, name);
        return true;
    }
    if (waiting.size() >= maxWaitingClients) {
        qCDebug(programLog) << "too many connections, " << name << "will be refused.";
        return false;
    }
    enqueue(socket, name);
    return true;
}

void TcpClientSocketManager::serve(QTcpSocket* socket, const QString& name)
{
    qCDebug(programLog) << "new connection " << name;
    // Drops the leaveLine handler a waiting socket had; a read buffer size of 0 lifts the 64 KiB
    // limit it had while waiting.
    socket->disconnect(this);
    socket->setReadBufferSize(0);
    auto* conn = new HttpConnection(socket, name);
    conn->setDecoder(decoder);
    conn->setController(controller);
    // Others may still wait when this client came from the line; the new connection must then
    // yield once idle as well.
    if (!waiting.isEmpty())
        conn->setOthersWaiting(true);
    // requestPolicy is a member and the destructor deletes every connection, so this pointer
    // outlives its users.
    conn->setRequestPolicy(&requestPolicy);
    conn->start(QThread::InheritPriority);
    connections.insert(name, conn);
    connect(conn, &HttpConnection::threadFinished, this, &TcpClientSocketManager::onFinished);
    qCDebug(programLog) << "HttpConnection running count: " << connections.size();
}

void TcpClientSocketManager::enqueue(QTcpSocket* socket, const QString& name)
{
    socket->setParent(this);
    // Once this many bytes are buffered, Qt stops reading the socket until its turn comes.
    socket->setReadBufferSize(waitingReadBufferBytes);
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { leaveLine(socket); });
    waiting.append({ socket, name });
    qCDebug(programLog) << "connection waits its turn: " << name << "waiting:" << waiting.size();
    if (waiting.size() == 1)
        tellLiveConnectionsOthersWait(true);
}

void TcpClientSocketManager::leaveLine(QTcpSocket* socket)
{
    for (int i = 0; i < waiting.size(); ++i) {
        if (waiting.at(i).socket != socket)
            continue;
        qCDebug(programLog) << "waiting connection left: " << waiting.at(i).name;
        waiting.removeAt(i);
        // deleteLater, because this runs inside the socket's own disconnected signal.
        socket->deleteLater();
        if (waiting.isEmpty())
            tellLiveConnectionsOthersWait(false);
        return;
    }
}

void TcpClientSocketManager::tellLiveConnectionsOthersWait(bool othersWait)
{
    for (HttpConnection* conn : qAsConst(connections))
        conn->setOthersWaiting(othersWait);
}

void TcpClientSocketManager::serveNextWaiting()
{
    // A waiting client starts only after every live connection has finished and been removed.
    if (!connections.isEmpty() || waiting.isEmpty())
        return;
    const WaitingClient next = waiting.takeFirst();
    serve(next.socket, next.name);
}

void TcpClientSocketManager::setIdle(bool enabled, const QString& ip)
{
    idleEnabled = enabled;
    if (enabled) {
        idleAddress = ip;
        emit idle(idleSeconds, idleAddress);
    } else {
        emit stopIdle();
    }
}

void TcpClientSocketManager::setRequestPolicy(const RequestPolicy& policy)
{
    requestPolicy.set(policy);
}

void TcpClientSocketManager::onFinished(HttpConnection* conn)
{
    const QString name = conn->name();
    qCDebug(programLog) << "HttpConnection thread is over.name:" << name;
    const auto found = connections.find(name);
    if (found != connections.end()) {
        HttpConnection* finished = found.value();
        // If the thread still runs when the signal arrives, wait joins it so it is never deleted
        // while running.
        if (finished->isRunning()) {
            qCDebug(programLog) << "HttpConnection thread is over";
            finished->wait();
        }
        delete finished;
        connections.erase(found);
    }
    qCDebug(programLog) << "HttpConnection alive count: " << connections.size();
    emit idle(idleSeconds, idleAddress);
    serveNextWaiting();
}
