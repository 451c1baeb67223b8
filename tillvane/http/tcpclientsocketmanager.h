#pragma once

#include "sharedrequestpolicy.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

class HomeServiceImpl;
class HttpConnection;
class HttpController;
class HttpRequestDecoder;
class QTcpSocket;
class TransactionQueryService;

// Serves one client connection at a time, each on its own HttpConnection
// thread. A client that connects while a connection is alive waits its turn
// in a bounded line, in arrival order; the live connection is told that
// others wait and gives way once it is idle. Past the line's bound a client is
// refused. Lives in the main thread, where finished connections are deleted.
class TcpClientSocketManager : public QObject
{
    Q_OBJECT
public:
    TcpClientSocketManager(QObject* parent, bool idleEnabled);
    ~TcpClientSocketManager() override;

    // False when the socket is refused; the caller then closes it. Otherwise
    // the manager owns the socket, served now or waiting its turn.
    bool addConnection(QTcpSocket* socket);

    // Clients that may wait for the live connection at once. Browsers open up
    // to six connections per site and a shop page may talk from two or three
    // tabs; more than this is no client worth keeping in line.
    static constexpr int maxWaitingClients = 16;
    void setIdle(bool enabled, const QString& ip);
    // Applies to every request from now on, on open connections too.
    void setRequestPolicy(const RequestPolicy& policy);

signals:
    void idle(int sec, QString ip);
    void stopIdle();

public slots:
    void onFinished(HttpConnection* conn);

private:
    struct WaitingClient {
        QTcpSocket* socket;
        QString name;
    };

    void serve(QTcpSocket* socket, const QString& name);
    void enqueue(QTcpSocket* socket, const QString& name);
    // A waiting client that disconnected before its turn.
    void leaveLine(QTcpSocket* socket);
    void serveNextWaiting();
    void tellLiveConnectionsOthersWait(bool othersWait);

    int idleSeconds = 0;
    bool idleEnabled;
    QString idleAddress;
    QMap<QString, HttpConnection*> connections;
    QList<WaitingClient> waiting;
    HttpRequestDecoder* decoder;
    HttpController* controller;
    std::unique_ptr<HomeServiceImpl> homeService;
    std::unique_ptr<TransactionQueryService> transactionQueryService;
    SharedRequestPolicy requestPolicy;
};
