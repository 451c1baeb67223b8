#pragma once

#include "myevent.h"
#include "receivebuffer.h"
#include "requestgate.h"

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>

class HttpController;
class HttpRequestDecoder;
class HttpResponse;
class SharedRequestPolicy;
class QTcpSocket;
class QTimer;

// Serves one client socket inside a connection thread: collects received
// bytes, decodes one request per data event, dispatches it and writes the
// answer. Owns the socket. While other clients wait for its place it gives
// the place up as soon as it is idle: at once after an answer with nothing
// more received, after a short grace when nothing has been received at all,
// and when a request has stalled.
class EventLoop : public QObject
{
    Q_OBJECT
public:
    EventLoop(QTcpSocket* socket, const QString& name, QObject* parent = nullptr);
    ~EventLoop() override;

    bool event(QEvent* e) override;

    virtual void setDecoder(HttpRequestDecoder* decoder);
    virtual void setController(HttpController* controller);
    void setRequestPolicy(const SharedRequestPolicy* policy);
    virtual void handleRequest();
    virtual void writeResponse(HttpResponse* response);

    // Whether clients wait for this connection's place. Safe to call from any thread.
    void setOthersWaiting(bool waiting);
    // Takes the bytes that arrived while the socket waited for its turn; called
    // in the connection thread before its event loop runs.
    void takeBytesReceivedWhileWaiting();

    // How long a new connection that has sent nothing may keep its place from
    // waiting clients: a browser's pre-connection gets time to send its request.
    static constexpr int preconnectGraceMs = 1000;
    // How long a request may go without a byte before it gives way to waiting
    // clients; a client on the same machine never pauses that long mid-request.
    static constexpr int stalledRequestMs = 3000;

public slots:
    void onReadyRead();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError socketError);

private:
    void post(EVENT_TE value);
    void answerRefusal(int statusCode);
    void sendContinue();
    void closeSocket();
    void stop();
    void giveWayIfIdle();

    QString m_name;
    QTcpSocket* m_socket;
    ReceiveBuffer m_buffer;
    HttpRequestDecoder* m_decoder = nullptr;
    HttpController* m_controller = nullptr;
    QTimer* m_giveWayTimer;
    // Since the last received byte, or since the connection was made.
    QElapsedTimer m_quietFor;
    std::atomic<bool> m_othersWaiting { false };
    bool m_answered = false;
    bool m_closeStarted = false;
    bool m_continueSent = false;
    RequestGate m_gate;
};
