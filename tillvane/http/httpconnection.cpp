/*
 * Runs one accepted socket's EventLoop in a thread of its own. The constructor moves the socket
 * and the loop into that thread, so their slots and posted events run there once run() starts.
 * run() first takes the bytes that arrived before the thread started, then enters exec().
 * setOthersWaiting and stop may be called from the main thread; they post into the loop only while
 * m_loopEnded is false, under m_loopEndMutex. When the thread finishes, threadFinished hands this
 * object to its owner.
 */
#include "httpconnection.h"

#include "eventloop.h"
#include "programlog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <QTcpSocket>

HttpConnection::HttpConnection(QTcpSocket* socket, const QString& name, QObject* parent)
    : QThread(parent)
    , m_eventLoop(new EventLoop(socket, name))
    , m_name(name)
{
    // moveToThread refuses an object that has a parent, so the socket is detached first; from here
    // on the EventLoop owns and deletes it.
    socket->setParent(nullptr);
    socket->moveToThread(this);
    m_eventLoop->moveToThread(this);
    connect(this, &QThread::finished, this, &HttpConnection::onFinished);
}

HttpConnection::~HttpConnection()
{
    qCDebug(programLog) << "HttpConnection thread is finished. name:" << m_name
                        << "threadId:" << QThread::currentThreadId();
    delete m_eventLoop;
    qCDebug(programLog) << "~HttpConnection()";
}

void HttpConnection::setDecoder(HttpRequestDecoder* decoder)
{
    m_eventLoop->setDecoder(decoder);
}

void HttpConnection::setController(HttpController* controller)
{
    m_eventLoop->setController(controller);
}

void HttpConnection::setRequestPolicy(const SharedRequestPolicy* policy)
{
    m_eventLoop->setRequestPolicy(policy);
}

QString HttpConnection::name() const
{
    return m_name;
}

void HttpConnection::setOthersWaiting(bool waiting)
{
    QMutexLocker lock(&m_loopEndMutex);
    if (!m_loopEnded)
        m_eventLoop->setOthersWaiting(waiting);
}

void HttpConnection::stop()
{
    QMutexLocker lock(&m_loopEndMutex);
    if (!m_loopEnded)
        QCoreApplication::postEvent(m_eventLoop, new MyEvent<EVENT_TE>(EVENT_STOP), Qt::NormalEventPriority);
}

void HttpConnection::run()
{
    qCDebug(programLog) << "HttpConnection thread is running. name:" << m_name
                        << "threadId:" << QThread::currentThreadId();
    m_eventLoop->takeBytesReceivedWhileWaiting();
    exec();
    // Set after exec() returns and under the lock, so a post from another thread either completes
    // before this or is skipped.
    QMutexLocker lock(&m_loopEndMutex);
    m_loopEnded = true;
}

void HttpConnection::onFinished()
{
    emit threadFinished(this);
}
