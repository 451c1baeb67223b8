#pragma once

#include "myevent.h"
#include "receivebuffer.h"

#include <QAbstractSocket>
#include <QObject>
#include <QString>

#include <atomic>

class HttpController;
class HttpRequestDecoder;
class HttpResponse;
class QTcpSocket;

// Serves one client socket inside a connection thread: collects received
// bytes, decodes one request per data event, dispatches it and writes the
// answer. Owns the socket.
class EventLoop : public QObject
{
    Q_OBJECT
public:
    EventLoop(QTcpSocket* socket, const QString& name, QObject* parent = nullptr);
    ~EventLoop() override;

    bool event(QEvent* e) override;

    virtual void setDecoder(HttpRequestDecoder* decoder);
    virtual void setController(HttpController* controller);
    virtual void handleRequest();
    virtual void writeResponse(HttpResponse* response);

    // True from the moment the socket is closed: the thread is about to end.
    // Safe to ask from any thread.
    bool isClosing() const { return m_closing; }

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

    QString m_name;
    QTcpSocket* m_socket;
    ReceiveBuffer m_buffer;
    HttpRequestDecoder* m_decoder = nullptr;
    HttpController* m_controller = nullptr;
    std::atomic<bool> m_closing { false };
    bool m_closeStarted = false;
    bool m_continueSent = false;
};
