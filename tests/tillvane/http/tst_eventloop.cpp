// One connection on the wire: bodies framed however clients send them, the
// interim answer to "Expect: 100-continue", lines holding zero bytes, answers
// that say the connection closes, and answers too big for the socket buffers.
#include "loopbackclient.h"
#include "responseparts.h"
#include "serverfixture.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

const QByteArray notFoundBody = "{\"code\": 404, \"msg\": \"not found\"}";
// A request that, read as one, would get the not-found answer instead of "hello world.".
const QByteArray smuggled = "GET /smuggled HTTP/1.1\r\nConnection: keep-alive\r\n\r\n";
// How long a test waits to be sure that no further bytes arrive.
constexpr int quietPeriodMs = 150;

QByteArray chunked(const QByteArray& data)
{
    // Encodes data as one chunk and the closing zero chunk: "abc" becomes "3\r\nabc\r\n0\r\n\r\n".
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n0\r\n\r\n";
}

QList<QByteArray> piecesOf(const QByteArray& bytes, int pieceSize)
{
    // The last piece may be shorter: 20 bytes in pieces of 7 give 7, 7 and 6.
    QList<QByteArray> pieces;
    for (int at = 0; at < bytes.size(); at += pieceSize)
        pieces.append(bytes.mid(at, pieceSize));
    return pieces;
}

class EventLoopTest : public ServerFixture
{
protected:
    // The answer to a further keep-alive "/" on the same connection: "hello
    // world." unless bytes of the earlier request were left to be read as one.
    QByteArray nextAnswerOn(LoopbackClient& client)
    {
        // keepAliveHello and bodyOf come from ServerFixture; an answer other than "hello world."
        // here shows that the earlier body was not consumed exactly.
        client.send(keepAliveHello);
        return bodyOf(client.readResponse());
    }
};

// Each POST carries `smuggled` as its body. If the server misread the framing, the leftover bytes
// would run as GET /smuggled and change the answer to the next request.
TEST_F(EventLoopTest, BodiesAreTakenWholeHoweverTheirFramingIsWritten)
{
    struct Case {
        const char* name;
        QList<QByteArray> pieces; // sent one after the other
    };
    const QByteArray head = "POST / HTTP/1.1\r\nConnection: keep-alive\r\n";
    // The third case splits the body into a 16-byte chunk (size written "10" in hex) and a second
    // chunk. It then sends everything in 7-byte pieces 5 ms apart, so the decoder meets partial
    // lines and sizes.
    const Case cases[] = {
        { "lower-case content-length",
            { head + "content-length: " + QByteArray::number(smuggled.size()) + "\r\n\r\n" + smuggled } },
        { "chunked, whole", { head + "Transfer-Encoding: chunked\r\n\r\n" + chunked(smuggled) } },
        { "chunked, two chunks sent a few bytes at a time",
            piecesOf(head + "transfer-encoding: chunked\r\n\r\n" + QByteArray::number(16, 16) + "\r\n"
                    + smuggled.left(16) + "\r\n" + chunked(smuggled.mid(16)),
                7) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackClient client(port());
        ASSERT_TRUE(client.isConnected());
        for (const QByteArray& piece : c.pieces) {
            client.send(piece);
            QTest::qWait(5);
        }
        const ResponseParts answer = ResponseParts::parse(client.readResponse());
        EXPECT_EQ(answer.body, "hello world.");
        // A kept-alive answer carries no Connection header, and the connection must still serve
        // nextAnswerOn.
        EXPECT_TRUE(answer.values("Connection").isEmpty());
        EXPECT_EQ(nextAnswerOn(client), "hello world.");
        client.close();
        ASSERT_TRUE(waitForConnectionEnd());
    }
}

TEST_F(EventLoopTest, BodiesThatCannotBeFramedGet400AndTheConnectionCloses)
{
    struct Case {
        const char* name;
        QByteArray headers;
        QByteArray body;
    };
    // Each case frames the body ambiguously or wrongly; the server must refuse it rather than
    // choose one reading and then run the rest as a second request.
    const Case cases[] = {
        { "chunked and a length", "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", chunked(smuggled) },
        { "lower-case length and chunked", "content-length: 5\r\ntransfer-encoding: chunked\r\n",
            chunked(smuggled) },
        { "chunk size that is not hex", "Transfer-Encoding: chunked\r\n", "zz\r\n" + smuggled },
        { "chunk longer than its size", "Transfer-Encoding: chunked\r\n", "2\r\nab" + smuggled },
        { "unknown coding", "Transfer-Encoding: gzip\r\n", smuggled },
        { "two different lengths", "Content-Length: 0\r\ncontent-length: 3\r\n", "abc" + smuggled },
        { "one spelling twice", "Content-Length: 0\r\nContent-Length: 3\r\n", "abc" + smuggled },
        { "length that is no number", "Content-Length: 3;\r\n", "abc" + smuggled },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackClient client(port());
        ASSERT_TRUE(client.isConnected());
        client.send("POST / HTTP/1.1\r\nConnection: keep-alive\r\n" + c.headers + "\r\n" + c.body);
        const ResponseParts answer = ResponseParts::parse(client.readResponse());
        EXPECT_EQ(answer.statusLine, "HTTP/1.1 400 Bad Request");
        EXPECT_EQ(answer.values("Connection"), QList<QByteArray> { "close" });
        EXPECT_EQ(answer.values("Content-Length"), QList<QByteArray> { "0" });
        EXPECT_TRUE(client.waitForClosed());
        // Nothing after the 400 answer: the bytes of `smuggled` were never answered as a request.
        EXPECT_TRUE(client.pending().isEmpty());
        ASSERT_TRUE(waitForConnectionEnd());
    }
    // After all the refused connections, a fresh client is still served.
    EXPECT_TRUE(servesNextClient());
}

TEST_F(EventLoopTest, ExpectContinueGetsContinueBeforeTheBodyOr413OverTheLimit)
{
    {
        LoopbackClient client(port());
        // The header name is lower-case; the 100 Continue answer must still come before any body
        // byte is sent.
        client.send(
            "POST / HTTP/1.1\r\nConnection: keep-alive\r\nexpect: 100-continue\r\nContent-Length: 5\r\n\r\n");
        EXPECT_EQ(client.readResponse(), "HTTP/1.1 100 Continue\r\n\r\n");
        client.send("ab");
        // After part of the body, the server stays silent: the interim answer goes out only once
        // per request.
        QTest::qWait(quietPeriodMs);
        EXPECT_TRUE(client.pending().isEmpty()); // once per request
        client.send("cde");
        EXPECT_EQ(bodyOf(client.readResponse()), "hello world.");

        // The next request on the connection gets its own.
        client.send("POST / HTTP/1.1\r\nExpect: 100-continue\r\nTransfer-Encoding: chunked\r\n\r\n");
        EXPECT_EQ(client.readResponse(), "HTTP/1.1 100 Continue\r\n\r\n");
        client.send(chunked("abc"));
        EXPECT_EQ(bodyOf(client.readResponse()), "hello world.");
        // This request had no Connection header, so the server closes after answering it.
        EXPECT_TRUE(client.waitForClosed());
        ASSERT_TRUE(waitForConnectionEnd());
    }
    {
        LoopbackClient client(port());
        // 1048577 is 1 MiB plus one byte; the answer is 413 instead of 100 Continue, and the
        // connection closes without the body being sent.
        client.send("POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 1048577\r\n\r\n");
        const ResponseParts answer = ResponseParts::parse(client.readResponse());
        EXPECT_EQ(answer.statusLine, "HTTP/1.1 413 Request Entity Too Large");
        EXPECT_EQ(answer.values("Connection"), QList<QByteArray> { "close" });
        EXPECT_TRUE(client.waitForClosed());
        ASSERT_TRUE(waitForConnectionEnd());
    }
    EXPECT_TRUE(servesNextClient());
}

// A line is complete once its LF has come, whatever bytes it holds.
TEST_F(EventLoopTest, LinesWithZeroBytesAreDecidedAtOnce)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QByteArray answer; // empty: closed without a reply
    };
    // The lengths count the zero bytes: the first request is 16 bytes of request line, 7 of header
    // line and 2 of blank line, 25 in all.
    const Case cases[] = {
        { "header line starting with a zero byte", QByteArray("GET / HTTP/1.1\r\n\0X: y\r\n\r\n", 25),
            "hello world." },
        { "request line starting with a zero byte", QByteArray("\0GET / HTTP/1.1\r\n\r\n", 20), "" },
        { "a zero byte and no line end yet", QByteArray("\0", 1), "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackClient client(port());
        ASSERT_TRUE(client.isConnected());
        client.send(c.bytes);
        // An empty answer means only the close is expected; every case ends with the server
        // closing and nothing more to read.
        if (!c.answer.isEmpty()) {
            EXPECT_EQ(bodyOf(client.readResponse()), c.answer);
        }
        EXPECT_TRUE(client.waitForClosed());
        EXPECT_TRUE(client.pending().isEmpty());
        ASSERT_TRUE(waitForConnectionEnd());
    }
    EXPECT_TRUE(servesNextClient());
}

TEST_F(EventLoopTest, AnswerAfterWhichTheServerClosesSaysSo)
{
    struct Case {
        QByteArray header;
        QList<QByteArray> connection;
    };
    // Each request header is paired with the Connection values the answer must carry. An empty
    // list means the answer names none and leaves the connection open.
    const Case cases[] = {
        { "", { "close" } },
        { "Connection: close\r\n", { "close" } },
        { "connection: keep-alive\r\n", { "close" } },
        { "Connection: Keep-Alive\r\n", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        LoopbackClient client(port());
        client.send("GET / HTTP/1.1\r\n" + c.header + "\r\n");
        EXPECT_EQ(ResponseParts::parse(client.readResponse()).values("Connection"), c.connection);
        client.close();
        ASSERT_TRUE(waitForConnectionEnd());
    }
}

// Answers of several MiB, which the socket cannot take at once, to clients
// that leave without reading them: the program stays up and serves the next.
TEST_F(EventLoopTest, HugeAnswerToAClientThatLeavesCostsOnlyThatClient)
{
    struct Case {
        const char* name;
        QByteArray request;
    };
    // Both requests make the answer echo several MiB of their own bytes, more than the socket
    // buffers take at once.
    const Case cases[] = {
        { "4 MB version token echoed in the status line",
            "GET / HTTP/1.1" + QByteArray(4 * 1024 * 1024, 'v') + "\r\n\r\n" },
        { "2 MB of requested headers echoed twice by a pre-flight",
            "OPTIONS /kovra/v2/sign/ HTTP/1.1\r\nOrigin: http://shop\r\nAccess-Control-Request-Headers: "
                + QByteArray(2 * 1024 * 1024, 'h') + "\r\n\r\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Reads no more than its first bytes, so most of the answer stays queued in the server.
            QTcpSocket client;
            // With Qt's read buffer capped at 4096 bytes, the kernel receive buffer fills and the
            // server's writes back up.
            client.setReadBufferSize(4096);
            client.connectToHost(QHostAddress::LocalHost, port());
            ASSERT_TRUE(client.waitForConnected(5000));
            client.write(c.request);
            ASSERT_TRUE(QTest::qWaitFor([&client] { return client.bytesAvailable() > 0; }, 30000));
            // abort resets the connection while most of the answer is still queued in the server.
            client.abort();
        }
        // This wait is longer than the default, since the server must notice the reset with
        // megabytes still unsent.
        ASSERT_TRUE(waitForConnectionEnd(30000));
        EXPECT_TRUE(servesNextClient());
        ASSERT_TRUE(waitForConnectionEnd());
    }
}

} // namespace
