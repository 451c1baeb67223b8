/*
 * Drives the "/kovra" pay route end to end by writing raw HTTP/1.1 text to a loopback server over
 * a real socket, then splitting the reply into status line, headers and body. Each exchange opens
 * its own client connection, so the requests in a test never share a socket. The tests cover the
 * pre-flight answer, a POST answered without a library, and the cross-origin headers chosen by the
 * request policy. The last test swaps that policy on the server's manager between cases.
 */
#include "loopbackclient.h"
#include "loopbackserver.h"
#include "requestpolicy.h"
#include "responseparts.h"

#include <gtest/gtest.h>

#include <algorithm>

// The "/kovra" family as a client reaches it: through the server on
// 127.0.0.1, routed beside the "/kovra/v2" family. The test program has no
// transaction library beside it, so the process-wide service runs without one.

namespace
{

class KovraOverLoopback : public ::testing::Test
{
protected:
    // Asserting in SetUp stops the test before any exchange when the socket could not be opened,
    // so no exchange fails later on connect.
    void SetUp() override { ASSERT_TRUE(loopback.server.isListening()); }

    ResponseParts exchange(const QByteArray& request)
    {
        // Using a fresh client per call means nothing left unread from an earlier answer can be
        // taken for this one.
        LoopbackClient client(loopback.port());
        client.send(request);
        return ResponseParts::parse(client.readResponse());
    }

    // gtest builds a new fixture for every test, so a policy set on this server never carries into
    // the next test.
    LoopbackServer loopback { false };
};

TEST_F(KovraOverLoopback, PreflightIsAnsweredOkWithTheCrossOriginHeaders)
{
    const ResponseParts response = exchange("OPTIONS /kovra/pay/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");

    EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(response.body, "ok");
    // values() must hold exactly one "*" per header, so a header that is repeated fails just as a
    // header that is missing does.
    for (const char* header : { "Access-Control-Allow-Origin", "Access-Control-Allow-Methods",
             "Access-Control-Allow-Headers", "Access-Control-Request-Headers" })
        EXPECT_EQ(response.values(header), QList<QByteArray> { "*" }) << header;
}

TEST_F(KovraOverLoopback, TransactionWithoutLibraryIsAnsweredNotLoaded)
{
    const QByteArray body = R"({"amount":"1","misTraceNo":"000001"})";
    // Content-Length is counted from the body, so the server reads exactly the JSON: 36 bytes for
    // this object.
    const ResponseParts response = exchange("POST /kovra/pay/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body);

    EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(response.body, R"({"code":"02","msg":"动态库未加载"})");
}

// Every header line of an answer but its framing, sorted, "name: value" each.
QList<QByteArray> headerLines(const ResponseParts& response)
{
    QList<QByteArray> lines;
    for (const auto& header : response.headers) {
        // Content-Length and Connection depend on the body size and the connection, not on the
        // route, so they are left out of the comparison.
        if (header.first != "Content-Length" && header.first != "Connection")
            lines << header.first + ": " + header.second;
    }
    // Sorting makes the check independent of the order in which the server writes headers, so
    // every "Access-Control-" line comes before "Content-type".
    std::sort(lines.begin(), lines.end());
    return lines;
}

QByteArray payRequest(const QByteArray& method, const QByteArray& originLine)
{
    const QByteArray body = R"({"amount":"1","misTraceNo":"000001"})";
    // An empty originLine sends no Origin header at all. The Access-Control-Request-Headers line
    // is sent for both methods.
    return method + " /kovra/pay/ HTTP/1.1\r\nHost: 127.0.0.1\r\n" + originLine
        + "Access-Control-Request-Headers: content-type\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\n\r\n" + body;
}

TEST_F(KovraOverLoopback, WithoutAllowedOriginsEveryOriginGetsTheSameHeadersAsEver)
{
    const QList<QByteArray> expected { "Access-Control-Allow-Headers: *", "Access-Control-Allow-Methods: *",
        "Access-Control-Allow-Origin: *", "Access-Control-Request-Headers: *",
        "Content-type: application/json;charset=utf-8" };
    // One expected list for both OPTIONS and POST shows that, with no allowed origins, the method
    // does not change the headers.
    for (const QByteArray method : { "OPTIONS", "POST" }) {
        SCOPED_TRACE(method.toStdString());
        EXPECT_EQ(headerLines(exchange(payRequest(method, "Origin: https://any.example\r\n"))), expected);
    }
}

TEST_F(KovraOverLoopback, AllowedOriginsAreNamedAndOthersRefused)
{
    struct Case {
        const char* name;
        QStringList allowed;
        QByteArray method;
        QByteArray origin; // empty: no Origin header
        const char* allowOrigin; // null: refused
    };
    const QByteArray shop = "https://pos.shop.test";
    const Case cases[] = {
        { "pre-flight, listed", { QString::fromLatin1(shop) }, "OPTIONS", shop, shop },
        { "request, listed", { QString::fromLatin1(shop) }, "POST", shop, shop },
        { "pre-flight, unlisted", { QString::fromLatin1(shop) }, "OPTIONS", "https://evil.example", nullptr },
        { "request, unlisted", { QString::fromLatin1(shop) }, "POST", "https://evil.example", nullptr },
        { "request without origin", { QString::fromLatin1(shop) }, "POST", "", "*" },
        { "star", { "*" }, "POST", "https://any.example", "https://any.example" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case installs its own allowed list before its exchange, so the outcome does not
        // depend on the order of the cases.
        loopback.manager->setRequestPolicy(RequestPolicy({}, c.allowed));
        const ResponseParts response = exchange(
            payRequest(c.method, c.origin.isEmpty() ? QByteArray() : "Origin: " + c.origin + "\r\n"));
        // A refused origin gets 403, a body with code "01" and no "Access-Control-" header of any
        // kind.
        if (!c.allowOrigin) {
            EXPECT_EQ(response.statusLine, "HTTP/1.1 403 Forbidden");
            EXPECT_TRUE(response.body.contains(R"("code":"01")")) << response.body.toStdString();
            for (const auto& header : response.headers)
                EXPECT_FALSE(header.first.startsWith("Access-Control-")) << header.first.toStdString();
            continue;
        }
        EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK");
        EXPECT_EQ(response.values("Access-Control-Allow-Origin"), QList<QByteArray> { c.allowOrigin });
        // Allow-Origin follows the request's Origin once a list is set, so every allowed answer
        // must carry Vary: Origin.
        EXPECT_EQ(response.values("Vary"), QList<QByteArray> { "Origin" });
        EXPECT_EQ(response.values("Access-Control-Allow-Methods"), QList<QByteArray> { "*" });
        // An allowed pre-flight still answers with the body "ok", while the POST reaches the
        // service and gets the not-loaded answer.
        EXPECT_EQ(response.body, c.method == "OPTIONS" ? "ok" : R"({"code":"02","msg":"动态库未加载"})");
    }
}

} // namespace
