// The server's admission of requests by their Host and Origin, seen from a
// client on 127.0.0.1: a refused request reaches neither the home service nor
// the terminal library.
#include "logcapture.h"
#include "loopbackclient.h"
#include "misserviceforkovrav2.h"
#include "programfolder.h"
#include "requestpolicy.h"
#include "responseparts.h"
#include "v2testserver.h"
#include "zelkamisrecorderhandle.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Used as the only allowed origin when a test installs a stricter policy.
const QByteArray shopOrigin = "https://pos.shop.test";

class RequestGateTest : public ::testing::Test
{
protected:
    // The config naming the recorder library and the library itself go into the folder before the
    // service is built from its path. The recorder's call log is cleared once the server listens,
    // so counts start at zero.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        folder.writeCommunicationConfig({ { "DllNameV2", "./librecorder.so" }, { "CommunityType", "3" } });
        recorder = std::make_unique<ZelkamisRecorderHandle>(
            folder.installLibrary(RECORDER_LIBRARY, QStringLiteral("librecorder.so")));
        ASSERT_TRUE(recorder->isLoaded());
        service = std::make_unique<MisServiceForKovraV2>(folder.path());
        server = std::make_unique<V2TestServer>(service.get());
        ASSERT_TRUE(server->isListening());
        recorder->clear();
    }

    // The listening port as text, for Host values that carry a port.
    QByteArray port() const { return QByteArray::number(server->serverPort()); }

    // A POST of a sign-on with these header lines after the request line.
    static QByteArray request(
        const QByteArray& path, const QByteArray& headerLines, const QByteArray& version = "HTTP/1.1")
    {
        // Content-Length is computed from this body, so the server reads exactly the JSON.
        const QByteArray body = R"({"CMD":"LOGON"})";
        return "POST " + path + ' ' + version + "\r\n" + headerLines
            + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    ResponseParts exchange(const QByteArray& bytes)
    {
        // Each call opens a fresh connection, so each exchange counts as a connection of its own.
        LoopbackClient client(server->serverPort());
        client.send(bytes);
        return ResponseParts::parse(client.readResponse());
    }

    // Each admitted sign request adds one recorded doTransaction call.
    int transactions() const { return recorder->calls().filter(QStringLiteral("doTransaction(")).size(); }

    // A refusal is 403 with JSON code "01" and carries no header whose name starts with
    // "Access-Control-".
    static void expectRefused(const ResponseParts& response)
    {
        EXPECT_EQ(response.statusLine, "HTTP/1.1 403 Forbidden");
        EXPECT_EQ(QJsonDocument::fromJson(response.body).object().value("code").toString(), "01")
            << response.body.toStdString();
        for (const auto& header : response.headers)
            EXPECT_FALSE(header.first.startsWith("Access-Control-")) << header.first.toStdString();
    }

    LogCapture log;
    ProgramFolder folder;
    std::unique_ptr<ZelkamisRecorderHandle> recorder;
    std::unique_ptr<MisServiceForKovraV2> service;
    // Members are destroyed in reverse order, so the server goes before the service whose pointer
    // it holds.
    std::unique_ptr<V2TestServer> server;
};

TEST_F(RequestGateTest, OnlyLoopbackHostsReachTheHomeServiceAndTheTerminal)
{
    // XOR 1 flips the lowest bit, for example 8888 becomes 8889, giving a port other than the
    // listening one.
    const QByteArray otherPort = QByteArray::number(server->serverPort() ^ 1);
    struct Case {
        QByteArray headerLines;
        bool admitted;
        QByteArray version = "HTTP/1.1";
    };
    // Loopback names are admitted with or without the listening port and whatever the case of the
    // header name, and an HTTP/1.0 request with no Host is admitted too. Other names, names that
    // merely begin with a loopback address, another port, another IPv6 address and an unbracketed
    // ::1 are refused.
    const Case cases[] = {
        { "Host: 127.0.0.1\r\n", true },
        { "Host: 127.0.0.1:" + port() + "\r\n", true },
        { "Host: localhost\r\n", true },
        { "Host: localhost:" + port() + "\r\n", true },
        { "Host: [::1]\r\n", true },
        { "Host: [::1]:" + port() + "\r\n", true },
        { "host: localhost:" + port() + "\r\n", true },
        { "", true, "HTTP/1.0" },
        { "Host: rebound.evil.example:" + port() + "\r\n", false },
        { "Host: rebound.evil.example\r\n", false },
        { "host: rebound.evil.example\r\n", false },
        { "HOST: 127.0.0.1.evil.example\r\n", false },
        { "Host: localhost:" + otherPort + "\r\n", false },
        { "Host: [::2]:" + port() + "\r\n", false },
        { "Host: ::1\r\n", false },
    };
    // "/" answers "hello world." and the sign path runs a terminal transaction, so each case is
    // checked on both.
    for (const QByteArray path : { "/", "/kovra/v2/sign/" }) {
        for (const Case& c : cases) {
            SCOPED_TRACE((path + ' ' + c.version + ' ' + c.headerLines).toStdString());
            const int before = transactions();
            const ResponseParts response = exchange(request(path, c.headerLines, c.version));
            if (!c.admitted) {
                expectRefused(response);
                // A refused request leaves the transaction count unchanged.
                EXPECT_EQ(transactions(), before);
            } else if (path == "/") {
                EXPECT_EQ(response.body, "hello world.");
            } else {
                EXPECT_EQ(QJsonDocument::fromJson(response.body).object().value("code").toString(), "00");
                // An admitted sign request adds exactly one transaction.
                EXPECT_EQ(transactions(), before + 1);
            }
        }
    }
}

TEST_F(RequestGateTest, ARefusalIsLoggedWithItsHostOncePerConnection)
{
    // Both refused requests share one keep-alive connection, and only the first refusal is logged,
    // naming the first host.
    LoopbackClient client(server->serverPort());
    for (const QByteArray host : { "first.evil.example", "second.evil.example" }) {
        client.send(request("/", "Host: " + host + "\r\nConnection: keep-alive\r\n"));
        expectRefused(ResponseParts::parse(client.readResponse()));
    }
    QStringList refusals = log.lines().filter(QStringLiteral("request refused"));
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals.first().contains(QStringLiteral("first.evil.example")))
        << refusals.first().toStdString();

    // This exchange opens a new connection, so its Origin refusal is logged again, naming the
    // origin.
    server->setRequestPolicy(RequestPolicy({}, { QString::fromLatin1(shopOrigin) }));
    expectRefused(
        exchange(request("/kovra/v2/sign/", "Host: 127.0.0.1\r\nOrigin: https://evil.example\r\n")));
    refusals = log.lines().filter(QStringLiteral("request refused"));
    ASSERT_EQ(refusals.size(), 2);
    EXPECT_TRUE(refusals.last().contains(QStringLiteral("https://evil.example")))
        << refusals.last().toStdString();
    // The only sign request was refused on its origin, so no transaction ran.
    EXPECT_EQ(transactions(), 0);
}

TEST_F(RequestGateTest, ANewPolicyAppliesToTheNextRequestOfAnOpenConnection)
{
    // The Host is loopback but the Origin is foreign, which the default policy admits since it
    // lists no origins.
    const QByteArray headers
        = "Host: 127.0.0.1\r\nOrigin: https://evil.example\r\nConnection: keep-alive\r\n";
    LoopbackClient client(server->serverPort());
    client.send(request("/kovra/v2/sign/", headers));
    EXPECT_EQ(ResponseParts::parse(client.readResponse()).statusLine, "HTTP/1.1 200 OK");

    // A policy set on the server applies to the next request on the already open connection.
    server->setRequestPolicy(RequestPolicy({}, { QString::fromLatin1(shopOrigin) }));
    client.send(request("/kovra/v2/sign/", headers));
    expectRefused(ResponseParts::parse(client.readResponse()));
    // The refused second request adds no transaction to the one from the first.
    EXPECT_EQ(transactions(), 1);

    // A listed host name is admitted when it carries the listening port.
    server->setRequestPolicy(RequestPolicy({ QStringLiteral("till.shop.test") }, {}));
    client.send(request("/", "Host: till.shop.test:" + port() + "\r\n"));
    EXPECT_EQ(ResponseParts::parse(client.readResponse()).body, "hello world.");
}

} // namespace
