#pragma once

#include <QMutex>
#include <QString>
#include <QThread>

class EventLoop;
class HttpController;
class HttpRequestDecoder;
class SharedRequestPolicy;
class QTcpSocket;

// The thread that serves one accepted socket. The object lives in the main
// thread; its EventLoop and the socket live in the thread it runs.
class HttpConnection : public QThread
{
    Q_OBJECT
public:
    HttpConnection(QTcpSocket* socket, const QString& name, QObject* parent = nullptr);
    ~HttpConnection() override;

    void setDecoder(HttpRequestDecoder* decoder);
    void setController(HttpController* controller);
    // The policy every request is judged by before the controller sees it.
    void setRequestPolicy(const SharedRequestPolicy* policy);
    QString name() const;
    // Whether clients wait for this connection's place (see EventLoop).
    // Like stop(), a no-op once the thread has left its event loop.
    void setOthersWaiting(bool waiting);
    void stop();

signals:
    void threadFinished(HttpConnection* conn);

public slots:
    void onFinished();

protected:
    void run() override;

private:
    EventLoop* m_eventLoop;
    QString m_name;
    // Once run() has left its event loop the thread's event dispatcher is
    // about to be deleted, and an event posted then could wake a deleted
    // dispatcher. Posts from other threads and that end take this lock, so a
    // post either finishes while the loop's thread is whole or is not made.
    QMutex m_loopEndMutex;
    bool m_loopEnded = false;
};
