#include "loopbackclient.h"

#include "responseparts.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTest>

LoopbackClient::LoopbackClient(quint16 port, int timeoutMs)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    // Callers check isConnected(); a refused connection ends the wait.
    static_cast<void>(QTest::qWaitFor(
        [this] {
            // The wait ends either connected or unconnected, which is the refused case. A time-out
            // leaves the socket still connecting, so isConnected is false.
            return m_socket.state() == QAbstractSocket::ConnectedState
                || m_socket.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs));
    // The port is kept so it is still known after the connection closes.
    m_localPort = m_socket.localPort();
}

bool LoopbackClient::isConnected() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

quint16 LoopbackClient::localPort() const
{
    return m_localPort;
}

void LoopbackClient::send(const QByteArray& bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

void LoopbackClient::close()
{
    m_socket.disconnectFromHost();
}

void LoopbackClient::collect()
{
    m_received += m_socket.readAll();
}

qint64 LoopbackClient::completeResponseLength() const
{
    // For example, with the blank line at index 40 and "Content-Length: 5", the total is 40 + 4 +
    // 5 = 49. It is returned only once 49 bytes have arrived, and -1 is returned before that.
    const int headerEnd = m_received.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return -1;
    static const QRegularExpression contentLength(QStringLiteral("\r\nContent-Length: (\\d+)\r\n"));
    // Cutting at headerEnd + 2 keeps the last header's own "\r\n", so the pattern also matches
    // when Content-Length is the last header. Without a match the body counts as 0 bytes.
    const auto match = contentLength.match(QString::fromLatin1(m_received.left(headerEnd + 2)));
    const qint64 bodyLength = match.hasMatch() ? match.captured(1).toLongLong() : 0;
    const qint64 total = headerEnd + 4 + bodyLength;
    return m_received.size() >= total ? total : -1;
}

QByteArray LoopbackClient::readResponse(int timeoutMs)
{
    if (!QTest::qWaitFor(
            [this] {
                collect();
                return completeResponseLength() >= 0;
            },
            timeoutMs))
        return QByteArray();
    const qint64 length = completeResponseLength();
    const QByteArray response = m_received.left(static_cast<int>(length));
    // Only the returned response is removed, so bytes of a following response wait for the next
    // call.
    m_received.remove(0, static_cast<int>(length));
    return response;
}

bool LoopbackClient::waitForClosed(int timeoutMs)
{
    return QTest::qWaitFor(
        [this] {
            collect();
            return m_socket.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
}

QByteArray LoopbackClient::pending()
{
    collect();
    return m_received;
}

QByteArray loopbackGetBody(quint16 port, const char* path)
{
    LoopbackClient client(port);
    if (!client.isConnected())
        return QByteArray();
    client.send(QByteArray("GET ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // A text is returned here instead of an empty body, so a test comparing bodies shows the
    // time-out in its failure.
    if (!client.waitForClosed())
        return "no answer within 5 s";
    return ResponseParts::parse(client.pending()).body;
}
