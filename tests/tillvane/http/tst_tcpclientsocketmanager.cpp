/*
 * Runs TcpClientSocketManager end to end over loopback sockets through ServerFixture. Each test
 * connects LoopbackClient instances to the fixture's port and sends raw request bytes. It then
 * checks the status lines, headers and bodies that come back, the lines the server logs, and the
 * idle and stopIdle signals. Many tests end with waitForConnectionEnd or servesNextClient, which
 * waits for the server side of a connection to finish and shows the manager accepting again. This
 * matters because a connection still held makes the next client wait behind it.
 */
#include "loopbackclient.h"
#include "responseparts.h"
#include "serverfixture.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// The body the server answers with for paths it has no handler for, as seen here for
// "/nothing/here/", "/nowhere" and "/first".
const QByteArray notFoundBody = "{\"code\": 404, \"msg\": \"not found\"}";
// Long enough for a queued event to be handled; only used to see that nothing more happens.
constexpr int quietPeriodMs = 150;

// Without keep-alive the server answers once and closes. Content-Length is 12 because "hello
// world." is 5 + 1 + 5 + 1 bytes. waitForConnectionEnd confirms the server's side has also ended.
TEST_F(ServerFixture, AnswersHelloWorldAndClosesWithoutKeepAlive)
{
    LoopbackClient client(port());
    ASSERT_TRUE(client.isConnected());
    client.send(helloRequest);
    const ResponseParts response = ResponseParts::parse(client.readResponse());
    EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(response.values("Content-Length"), QList<QByteArray> { "12" });
    EXPECT_EQ(response.body, "hello world.");
    EXPECT_TRUE(client.waitForClosed());
    EXPECT_TRUE(waitForConnectionEnd());
}

TEST_F(ServerFixture, KeepsTheConnectionOnlyForConnectionKeepAlive)
{
    struct Case {
        QByteArray header;
        bool kept;
    };
    // The header name must match "Connection" exactly, while the value is compared ignoring case:
    // "KEEP-Alive" keeps the connection, but "connection:" in lower case does not. A missing
    // header closes the connection.
    const Case cases[] = {
        { "Connection: keep-alive\r\n", true },
        { "Connection: KEEP-Alive\r\n", true },
        { "connection: keep-alive\r\n", false },
        { "Connection: close\r\n", false },
        { "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        LoopbackClient client(port());
        ASSERT_TRUE(client.isConnected());
        client.send("GET / HTTP/1.1\r\n" + c.header + "\r\n");
        EXPECT_EQ(bodyOf(client.readResponse()), "hello world.");
        // Only a kept connection can carry a second request, so the 404 answer proves reuse. For
        // the other cases the server has already closed after the first answer.
        if (c.kept) {
            client.send("GET /nothing/here/ HTTP/1.1\r\n" + c.header + "\r\n");
            EXPECT_EQ(bodyOf(client.readResponse()), notFoundBody);
            client.close();
        }
        EXPECT_TRUE(client.waitForClosed());
        // This is an assertion so that the loop stops rather than start the next case while this
        // connection still holds the manager.
        ASSERT_TRUE(waitForConnectionEnd());
    }
}

TEST_F(ServerFixture, SecondClientWaitsForTheKeptConnectionWhichGivesWayAtOnce)
{
    // stopIdle is emitted once per accepted connection, so two accepts give the count of 2 checked
    // below.
    QSignalSpy stopIdle(manager.get(), &TcpClientSocketManager::stopIdle);
    LoopbackClient first(port());
    first.send(keepAliveHello);
    const ResponseParts firstAnswer = ResponseParts::parse(first.readResponse());
    ASSERT_EQ(firstAnswer.body, "hello world.");
    // No Connection header means the answer given while nobody waited did not end the connection.
    // It is the second client's arrival that closes it.
    EXPECT_TRUE(firstAnswer.values("Connection").isEmpty());

    LoopbackClient second(port());
    second.send(keepAliveHello);
    EXPECT_EQ(bodyOf(second.readResponse()), "hello world.");
    EXPECT_TRUE(first.waitForClosed());
    EXPECT_TRUE(first.pending().isEmpty());
    EXPECT_EQ(stopIdle.count(), 2);
    // The absence of the refusal message shows the second client went into the waiting line rather
    // than being turned away.
    EXPECT_FALSE(log.contains("too many connections, "));

    // Nobody waits now: the second connection is kept.
    second.send(keepAliveHello);
    EXPECT_EQ(bodyOf(second.readResponse()), "hello world.");
    second.close();
    // There are two ends to wait for, one for each connection.
    ASSERT_TRUE(waitForConnectionEnd());
    ASSERT_TRUE(waitForConnectionEnd());
    EXPECT_TRUE(servesNextClient());
}

// A keep-alive request answered while others wait is the connection's last,
// and its answer says so.
TEST_F(ServerFixture, AnswerGivenWhileOthersWaitClosesTheKeptConnection)
{
    LoopbackClient first(port());
    // The Host value is split across two sends so the request is still incomplete when the second
    // client is accepted.
    first.send("GET / HTTP/1.1\r\nConnection: keep-alive\r\nHost: 127.0.0");
    ASSERT_TRUE(waitForAccept());
    LoopbackClient second(port());
    ASSERT_TRUE(waitForAccept());
    first.send(".1\r\n\r\n");
    const ResponseParts answer = ResponseParts::parse(first.readResponse());
    EXPECT_EQ(answer.body, "hello world.");
    // Because the second client was already waiting when the request completed, the answer carries
    // "Connection: close" despite the keep-alive request.
    EXPECT_EQ(answer.values("Connection"), QList<QByteArray> { "close" });
    EXPECT_TRUE(first.waitForClosed());
    second.send(helloRequest);
    EXPECT_EQ(bodyOf(second.readResponse()), "hello world.");
}

TEST_F(ServerFixture, WaitingLineIsServedInArrivalOrderAndRefusesPastItsBound)
{
    // Keeps its request going, a byte at a time, so it never stalls.
    LoopbackClient busy(port());
    // The header value is left open, so the busy connection holds the manager until the final
    // CRLFs arrive.
    busy.send("GET / HTTP/1.1\r\nX-Slow: ");
    ASSERT_TRUE(waitForAccept());
    QTimer trickle;
    QObject::connect(&trickle, &QTimer::timeout, [&busy] { busy.send("a"); });
    trickle.start(100);

    std::vector<std::unique_ptr<LoopbackClient>> line;
    for (int i = 0; i < TcpClientSocketManager::maxWaitingClients; ++i) {
        line.push_back(std::make_unique<LoopbackClient>(port()));
        line.back()->send(helloRequest);
        // Waiting for each accept before the next connect makes the order at the server match the
        // order in the vector.
        ASSERT_TRUE(waitForAccept());
    }
    // This is one client past maxWaitingClients, so it is closed without any data, and its local
    // port appears in the log line.
    LoopbackClient refused(port());
    EXPECT_TRUE(refused.waitForClosed());
    EXPECT_TRUE(refused.pending().isEmpty());
    EXPECT_TRUE(log.contains(
        QStringLiteral("too many connections,  \"127.0.0.1:%1\" will be refused.").arg(refused.localPort())));

    trickle.stop();
    busy.send("\r\n\r\n");
    EXPECT_EQ(bodyOf(busy.readResponse()), "hello world.");
    for (const auto& waiting : line)
        EXPECT_EQ(bodyOf(waiting->readResponse()), "hello world.");

    QStringList served;
    for (const QString& line : log.lines()) {
        if (line.startsWith("new connection "))
            served.append(line);
    }
    // There is one "new connection" line for the busy client plus one per waiting client, and none
    // for the refused one. With a bound of 3 that would be 4 lines.
    ASSERT_EQ(served.size(), TcpClientSocketManager::maxWaitingClients + 1);
    for (int i = 0; i < TcpClientSocketManager::maxWaitingClients; ++i)
        EXPECT_TRUE(served.at(i + 1).contains(QString::number(line.at(i)->localPort()))) << i;
}

// Clients that read their answer by its Content-Length, close and connect
// again at once, arriving before the server has torn the last connection down.
TEST_F(ServerFixture, SequentialClientsReadingByContentLengthAreAllAnswered)
{
    constexpr int clients = 600;
    // Both a plain and a keep-alive request run 600 times, each on a fresh socket.
    for (const QByteArray& request : { helloRequest, keepAliveHello }) {
        SCOPED_TRACE(request.toStdString());
        std::atomic<int> served { 0 };
        // The server runs on this thread's event loop while the client thread uses blocking waits.
        // The 120-second single shot caps the run if the clients hang.
        QEventLoop serverLoop;
        QTimer::singleShot(120000, &serverLoop, &QEventLoop::quit);
        std::thread clientThread([&] {
            for (int i = 0; i < clients; ++i) {
                QTcpSocket client;
                client.connectToHost(QHostAddress::LocalHost, port());
                if (!client.waitForConnected(5000))
                    break;
                client.write(request);
                QByteArray received;
                // Reading stops at the end of the body rather than at the close, so the next
                // connect can come before the server has torn the old connection down.
                while (!received.endsWith("hello world.") && client.waitForReadyRead(5000))
                    received += client.readAll();
                served += received.endsWith("hello world.");
                // Abort drops the socket at once instead of waiting for a graceful close.
                client.abort();
            }
            // The quit call is queued so that it runs on the server loop's thread, not the client
            // thread.
            QMetaObject::invokeMethod(&serverLoop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        serverLoop.exec();
        clientThread.join();
        EXPECT_EQ(served, clients);
    }
    EXPECT_FALSE(log.contains("too many connections, "));
}

// The server closes the socket before its thread has ended; a client that
// reconnects at once waits for that end and is served. The clients run on
// their own thread and reconnect the moment they see the close.
TEST_F(ServerFixture, ClientsConnectingRightAfterTheirAnswerAreServed)
{
    constexpr int clients = 300;
    std::atomic<int> served { 0 };
    // A plain event loop, as the program runs: it wakes for whatever comes first.
    QEventLoop serverLoop;
    QTimer::singleShot(60000, &serverLoop, &QEventLoop::quit);
    std::thread clientThread([&] {
        for (int i = 0; i < clients; ++i) {
            QTcpSocket client;
            client.connectToHost(QHostAddress::LocalHost, port());
            if (!client.waitForConnected(5000))
                break;
            client.write(helloRequest);
            QByteArray received;
            // Reading continues until waitForReadyRead fails, which happens on close or after 5
            // seconds of silence. The readAll that follows picks up bytes that arrived together
            // with the close.
            while (client.waitForReadyRead(5000))
                received += client.readAll();
            received += client.readAll();
            served += received.endsWith("hello world.");
        }
        QMetaObject::invokeMethod(&serverLoop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    serverLoop.exec();
    clientThread.join();
    EXPECT_EQ(served, clients);
    EXPECT_FALSE(log.contains("too many connections, "));
}

TEST_F(ServerFixture, AnswersOnlyWhenTheBodyArrivedInALaterSegment)
{
    LoopbackClient client(port());
    client.send("POST /nowhere HTTP/1.1\r\nContent-Length: 5\r\n\r\n");
    // Waiting for the log line ensures the server has parsed the headers before the quiet period
    // checks that it sent nothing.
    ASSERT_TRUE(log.waitFor("\"Content-Length: 5\""));
    QTest::qWait(quietPeriodMs);
    EXPECT_TRUE(client.pending().isEmpty());
    // Only once the 5 bytes promised by Content-Length arrive is the 404 answer sent.
    client.send("12345");
    EXPECT_EQ(bodyOf(client.readResponse()), notFoundBody);
    EXPECT_TRUE(client.waitForClosed());
}

TEST_F(ServerFixture, SecondPipelinedRequestWaitsForMoreData)
{
    LoopbackClient client(port());
    // One segment carries two complete requests, yet only the first (a 404 for /first) is answered
    // until more bytes come in.
    client.send("GET /first HTTP/1.1\r\nConnection: keep-alive\r\n\r\n" + keepAliveHello);
    EXPECT_EQ(bodyOf(client.readResponse()), notFoundBody);
    QTest::qWait(quietPeriodMs);
    EXPECT_TRUE(client.pending().isEmpty());

    // New data releases exactly one hello-world answer, and the quiet period shows nothing else
    // follows.
    client.send(helloRequest);
    EXPECT_EQ(bodyOf(client.readResponse()), "hello world.");
    QTest::qWait(quietPeriodMs);
    EXPECT_TRUE(client.pending().isEmpty());
}

TEST_F(ServerFixture, PeerCloseFreesTheManagerForTheNextClient)
{
    {
        LoopbackClient client(port());
        client.send(keepAliveHello);
        ASSERT_EQ(bodyOf(client.readResponse()), "hello world.");
        client.close();
        ASSERT_TRUE(waitForConnectionEnd());
    }
    // These three log lines show the loop stopping and both the event loop and the connection
    // being destroyed after the peer's close.
    EXPECT_TRUE(log.contains("loo_stop:"));
    EXPECT_TRUE(log.contains("~EventLoop()"));
    EXPECT_TRUE(log.contains("~HttpConnection()"));
    EXPECT_TRUE(servesNextClient());
}

TEST_F(ServerFixture, DataThatIsNotHttpIsDroppedWithoutReply)
{
    LoopbackClient client(port());
    // The bytes do not begin an HTTP request line, so the server closes without replying and logs
    // the reason.
    client.send("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03");
    EXPECT_TRUE(client.waitForClosed());
    EXPECT_TRUE(client.pending().isEmpty());
    EXPECT_TRUE(log.contains("received data is not http package."));
}

TEST_F(ServerFixture, OverflowingTheReceiveStorageDropsOnlyThatClient)
{
    {
        LoopbackClient client(port());
        // 10 * 1024 * 1024 + 4096 = 10489856 bytes of header value with no end. The 30-second wait
        // allows for pushing that much data through.
        client.send("GET / HTTP/1.1\r\nX-Long: " + QByteArray(10 * 1024 * 1024 + 4096, 'a'));
        EXPECT_TRUE(client.waitForClosed(30000));
        EXPECT_TRUE(client.pending().isEmpty());
        ASSERT_TRUE(waitForConnectionEnd());
    }
    EXPECT_TRUE(log.contains("receive buffer overflow, connection stopped."));
    // Only the offending connection is stopped; the manager still serves the next client.
    EXPECT_TRUE(servesNextClient());
}

TEST_F(ServerFixture, AnnouncesIdleAfterEveryConnectionAndStopIdleAtEveryAccept)
{
    QSignalSpy idle(manager.get(), &TcpClientSocketManager::idle);
    QSignalSpy stopIdle(manager.get(), &TcpClientSocketManager::stopIdle);

    // setIdle(true, ...) emits idle(120, address) at once. setIdle(false, ...) emits only
    // stopIdle, and its address does not replace the one announced later.
    manager->setIdle(true, "192.168.1.20");
    ASSERT_EQ(idle.count(), 1);
    EXPECT_EQ(idle.takeFirst(), (QList<QVariant> { 120, QString("192.168.1.20") }));
    manager->setIdle(false, "10.0.0.1");
    EXPECT_EQ(stopIdle.count(), 1);
    EXPECT_EQ(idle.count(), 0);

    LoopbackClient client(port());
    client.send(helloRequest);
    ASSERT_EQ(bodyOf(client.readResponse()), "hello world.");
    // The connection's end, announced as idle.
    ASSERT_TRUE(QTest::qWaitFor([&idle] { return !idle.isEmpty(); }, 5000));
    // The accept adds a second stopIdle, and the connection's end emits idle again with the
    // address given to setIdle(true, ...).
    EXPECT_EQ(stopIdle.count(), 2);
    ASSERT_EQ(idle.count(), 1);
    // Announced whatever the flag says, with the last address given.
    EXPECT_EQ(idle.takeFirst(), (QList<QVariant> { 120, QString("192.168.1.20") }));
}

TEST_F(ServerFixture, DestroyingTheManagerStopsALiveConnection)
{
    LoopbackClient client(port());
    client.send(keepAliveHello);
    ASSERT_EQ(bodyOf(client.readResponse()), "hello world.");
    // The connection is destroyed within reset itself, since the log is checked straight
    // afterwards without any wait.
    manager.reset();
    EXPECT_TRUE(log.contains("~HttpConnection()"));
    EXPECT_TRUE(client.waitForClosed());
}

} // namespace
