/*
 * Waits on the accepting path by counting signals: SetUp attaches one spy to the manager's
 * stopIdle and one to its idle signal. waitForAccept and waitForConnectionEnd each raise their own
 * counter and wait until their spy holds that many signals, so each call waits for one event more
 * than the call before. servesNextClient checks the answer on a fresh loopback connection.
 */
#include "serverfixture.h"

#include "loopbackclient.h"
#include "responseparts.h"

#include <QTest>

const QByteArray ServerFixture::helloRequest = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
const QByteArray ServerFixture::keepAliveHello
    = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n";

namespace
{

// Waits (running the event loop) until spy has recorded `count` signals.
bool waitForSignals(const QSignalSpy& spy, int count, int timeoutMs)
{
    return QTest::qWaitFor([&spy, count] { return spy.count() >= count; }, timeoutMs);
}

} // namespace

void ServerFixture::SetUp()
{
    // The spies must exist before any client connects, or signals sent earlier are never counted.
    takenClients = std::make_unique<QSignalSpy>(manager.get(), &TcpClientSocketManager::stopIdle);
    endedConnections = std::make_unique<QSignalSpy>(manager.get(), &TcpClientSocketManager::idle);
    ASSERT_TRUE(server.isListening());
}

bool ServerFixture::waitForAccept(int timeoutMs)
{
    // The counter rises even when the wait times out, so the next call still waits for one signal
    // beyond this one.
    return waitForSignals(*takenClients, ++acceptedConnections, timeoutMs);
}

bool ServerFixture::waitForConnectionEnd(int timeoutMs)
{
    return waitForSignals(*endedConnections, ++finishedConnections, timeoutMs);
}

bool ServerFixture::servesNextClient()
{
    LoopbackClient next(port());
    next.send(helloRequest);
    return bodyOf(next.readResponse()) == "hello world.";
}

QByteArray ServerFixture::bodyOf(const QByteArray& response)
{
    return ResponseParts::parse(response).body;
}
