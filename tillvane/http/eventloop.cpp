#include "eventloop.h"

#include "httpcontroller.h"
#include "httprequest.h"
#include "httprequestdecoder.h"
#include "httpresponse.h"
#include "programlog.h"
#include "refusedrequestexception.h"
#include "responseencoder.h"
#include "utf8text.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <exception>
#include <memory>

namespace
{

constexpr int readBlockSize = 4096;
// How long a closing connection may take, in all, to hand the rest of its
// answer to a client that does not read it; then the client is dropped.
constexpr int closingWriteTimeoutMs = 3000;
const QByteArray continueAnswer = "HTTP/1.1 100 Continue\r\n\r\n";

bool asksKeepAlive(HttpRequest* request)
{
    return request->headers()
               .value(QStringLiteral("Connection"))
               .compare(QLatin1String("keep-alive"), Qt::CaseInsensitive)
        == 0;
}

} // namespace

EventLoop::EventLoop(QTcpSocket* socket, const QString& name, QObject* parent)
    : QObject(parent)
    , m_name(name)
    , m_socket(socket)
    , m_giveWayTimer(new QTimer(this))
    , m_gate(name, socket->localPort())
{
    m_quietFor.start();
    m_giveWayTimer->setSingleShot(true);
    connect(m_giveWayTimer, &QTimer::timeout, this, &EventLoop::giveWayIfIdle);
    connect(m_socket, &QTcpSocket::disconnected, this, &EventLoop::onDisconnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &EventLoop::onReadyRead);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &EventLoop::onError);
}

EventLoop::~EventLoop()
{
    if (m_socket) {
        if (m_socket->isOpen())
            m_socket->close();
        delete m_socket;
        m_socket = nullptr;
    }
    qCDebug(programLog) << "~EventLoop()";
}

bool EventLoop::event(QEvent* e)
{
    if (e->type() != MyEvent<EVENT_TE>::eventType())
        return QObject::event(e);
    switch (static_cast<MyEvent<EVENT_TE>*>(e)->value()) {
    case EVENT_DATA_READY:
        handleRequest();
        return true;
    case EVENT_STOP:
        stop();
        return true;
    case EVENT_OTHERS_WAITING:
        giveWayIfIdle();
        return true;
    }
    return true;
}

void EventLoop::setDecoder(HttpRequestDecoder* decoder)
{
    m_decoder = decoder;
}

void EventLoop::setController(HttpController* controller)
{
    m_controller = controller;
}

void EventLoop::setOthersWaiting(bool waiting)
{
    m_othersWaiting = waiting;
    post(EVENT_OTHERS_WAITING);
}

void EventLoop::takeBytesReceivedWhileWaiting()
{
    if (m_socket->bytesAvailable() > 0)
        onReadyRead();
}

void EventLoop::setRequestPolicy(const SharedRequestPolicy* policy)
{
    m_gate.setPolicy(policy);
}

void EventLoop::handleRequest()
{
    if (!m_socket->isOpen()) {
        qCDebug(programLog) << m_name << "socket is not open";
        post(EVENT_STOP);
        return;
    }
    std::unique_ptr<HttpRequest> request;
    PendingRequest pending;
    try {
        request.reset(m_decoder->decode(m_buffer, &pending));
    } catch (const RefusedRequestException& refusal) {
        answerRefusal(refusal.statusCode());
        post(EVENT_STOP);
        return;
    } catch (...) {
        post(EVENT_STOP);
        return;
    }
    if (!request) {
        if (pending.awaitsContinue && !m_continueSent)
            sendContinue();
        giveWayIfIdle();
        return;
    }
    m_continueSent = false;
    m_answered = true;
    bool givesWay = false;
    bool closes = !asksKeepAlive(request.get());
    if (m_socket->isOpen()) {
        HttpResponse response(request.get());
        const bool answered = m_gate.dispatch(m_controller, request.get(), &response);
        // Asked after the service, which may have waited long: a kept connection
        // with nothing more received gives way right after this answer.
        givesWay = m_othersWaiting && m_buffer.isEmpty();
        closes = closes || givesWay;
        if (!answered) {
            // So that a client does not send its next request into a closing connection.
            if (closes)
                response.setHeader(QStringLiteral("Connection"), QStringLiteral("close"));
            writeResponse(&response);
        }
    }
    request.reset();
    if (givesWay)
        qCDebug(programLog) << m_name << "gives way to a waiting client.";
    if (closes)
        post(EVENT_STOP);
    else
        giveWayIfIdle();
}

void EventLoop::answerRefusal(int statusCode)
{
    HttpResponse response;
    response.setStatus(statusCode, QString());
    response.setHeader(QStringLiteral("Connection"), QStringLiteral("close"));
    writeResponse(&response);
}

// Sent once per request, when its header block is complete and its body is
// within the limit; the client then sends the body.
void EventLoop::sendContinue()
{
    m_continueSent = true;
    m_socket->write(continueAnswer);
    m_socket->flush();
    qCDebug(programLog) << m_name << " send response:" << QString::fromLatin1(continueAnswer);
}

void EventLoop::writeResponse(HttpResponse* response)
{
    const QByteArray bytes = encodeResponse(response);
    qint64 offset = 0;
    while (offset < bytes.size()) {
        const qint64 sent = m_socket->write(bytes.constData() + offset, bytes.size() - offset);
        if (sent <= 0) {
            qCDebug(programLog) << "writeResponse error:" << sent;
            break;
        }
        offset += sent;
        m_socket->flush();
        qCDebug(programLog) << "send:" << sent << " :" << offset;
    }
    qCDebug(programLog) << m_name << " send response:" << utf8UpToZero(bytes);
}

void EventLoop::onReadyRead()
{
    char block[readBlockSize];
    for (;;) {
        std::memset(block, 0, sizeof block);
        const qint64 count = m_socket->read(block, readBlockSize - 1);
        if (count <= 0)
            break;
        qCDebug(programLog) << m_name << " onReadyRead." << count;
        m_quietFor.restart();
        try {
            m_buffer.append(block, count);
        } catch (const std::exception&) {
            // More than the receive storage holds without a whole request: drop the client.
            qCDebug(programLog) << m_name << "receive buffer overflow, connection stopped.";
            m_socket->abort();
            post(EVENT_STOP);
            return;
        }
    }
    qCDebug(programLog) << m_name << "receive over.";
    post(EVENT_DATA_READY);
}

void EventLoop::onDisconnected()
{
    qCDebug(programLog) << "onDisconnected" << QThread::currentThreadId();
    if (!m_socket->isOpen())
        return;
    closeSocket();
    post(EVENT_STOP);
}

void EventLoop::onError(QAbstractSocket::SocketError socketError)
{
    Q_UNUSED(socketError)
    qCDebug(programLog) << "onError" << QThread::currentThreadId();
    if (m_socket->isOpen())
        closeSocket();
    post(EVENT_STOP);
}

void EventLoop::post(EVENT_TE value)
{
    QCoreApplication::postEvent(this, new MyEvent<EVENT_TE>(value), Qt::NormalEventPriority);
}

// The thread ends right after this, so the answer still queued in the socket
// is handed to the system now, within one deadline for all of it, instead of
// being dropped. Waiting lets the socket report an error or the peer's close
// from inside this call; those handlers come back here and return at once.
void EventLoop::closeSocket()
{
    if (m_closeStarted)
        return;
    m_closeStarted = true;
    const QDeadlineTimer deadline(closingWriteTimeoutMs);
    while (m_socket->bytesToWrite() > 0 && m_socket->state() == QAbstractSocket::ConnectedState
        && !deadline.hasExpired()
        && m_socket->waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) { }
    if (m_socket->bytesToWrite() > 0)
        m_socket->abort();
    else
        m_socket->close();
}

void EventLoop::stop()
{
    if (m_socket->isOpen())
        closeSocket();
    qCDebug(programLog) << "loo_stop:" << QThread::currentThreadId();
    QThread::currentThread()->exit(0);
}

void EventLoop::giveWayIfIdle()
{
    m_giveWayTimer->stop();
    if (!m_othersWaiting || m_closeStarted)
        return;
    const int allowedQuietMs = !m_buffer.isEmpty() ? stalledRequestMs : m_answered ? 0 : preconnectGraceMs;
    const qint64 leftMs = allowedQuietMs - m_quietFor.elapsed();
    if (leftMs > 0) {
        m_giveWayTimer->start(static_cast<int>(leftMs));
        return;
    }
    qCDebug(programLog) << m_name << "gives way to a waiting client.";
    stop();
}
