// Cross-origin headers and pre-flight answers of the V2 service, through the
// program's HTTP server.
#include "logcapture.h"
#include "misserviceforkovrav2.h"
#include "programfolder.h"
#include "requestpolicy.h"
#include "v2testserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{

// The origin carries an explicit port, so an echoed value must match the whole string, port
// included.
const QByteArray webOrigin = "http://till.shop.test:8080";

class V2CrossOriginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // No library: the answers' headers do not depend on it.
        folder.writeCommunicationConfig({ { "DllNameV2", "./absent.so" } });
        service = std::make_unique<MisServiceForKovraV2>(folder.path());
        // server is declared after service, so it is destroyed first and never outlives the
        // service it holds a pointer to.
        server = std::make_unique<V2TestServer>(service.get());
        ASSERT_TRUE(server->isListening());
    }

    // Requiring exactly one value catches duplicated headers as well as missing ones. A missing
    // header yields an empty array through value(0).
    static QByteArray header(const ResponseParts& response, const QByteArray& name)
    {
        const QList<QByteArray> values = response.values(name);
        EXPECT_EQ(values.size(), 1) << name.toStdString();
        return values.value(0);
    }

    LogCapture log;
    ProgramFolder folder;
    std::unique_ptr<MisServiceForKovraV2> service;
    std::unique_ptr<V2TestServer> server;
};

TEST_F(V2CrossOriginTest, PreflightEchoesTheOriginWithAnEmptyBody)
{
    // The pre-flight echoes the Origin and mirrors the requested headers into both Allow-Headers
    // and Expose-Headers.
    const ResponseParts response = server->exchange("OPTIONS", "/kovra/v2/dotrans/", {},
        "Origin: " + webOrigin + "\r\nAccess-Control-Request-Headers: content-type\r\n");
    EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(response.body, "");
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), webOrigin);
    EXPECT_EQ(header(response, "Access-Control-Allow-Headers"), "content-type");
    EXPECT_EQ(header(response, "Access-Control-Expose-Headers"), "content-type");
    EXPECT_EQ(header(response, "Access-Control-Allow-Methods"), "*");
}

TEST_F(V2CrossOriginTest, JsonAnswersAllowEveryOrigin)
{
    const ResponseParts response = server->exchange(
        "POST", "/kovra/v2/dotrans/", R"({"CMD":"SALE"})", "Origin: " + webOrigin + "\r\n");
    EXPECT_EQ(response.body, R"({"code":"02","msg":"动态库未加载"})");
    // With the same Origin but no allowed list, a JSON answer still gets "*" rather than the echo.
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "*");
}

TEST_F(V2CrossOriginTest, WithoutRequestedHeadersAllowAndExposeAreEmpty)
{
    // Without Access-Control-Request-Headers, the mirrored headers are still sent but empty, while
    // Request-Headers stays "*".
    for (const QByteArray method : { "OPTIONS", "POST" }) {
        SCOPED_TRACE(method.toStdString());
        const ResponseParts response = server->exchange(method, "/kovra/v2/sign/", R"({"CMD":"X"})");
        EXPECT_EQ(header(response, "Access-Control-Allow-Headers"), "");
        EXPECT_EQ(header(response, "Access-Control-Expose-Headers"), "");
        EXPECT_EQ(header(response, "Access-Control-Request-Headers"), "*");
        EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "*");
    }
}

// Every header line of an answer but its framing, sorted, "name: value" each.
QList<QByteArray> headerLines(const ResponseParts& response)
{
    QList<QByteArray> lines;
    for (const auto& header : response.headers) {
        // Only the framing headers are dropped, so every cross-origin header the route adds takes
        // part in the comparison.
        if (header.first != "Content-Length" && header.first != "Connection")
            lines << header.first + ": " + header.second;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST_F(V2CrossOriginTest, WithoutAllowedOriginsEveryOriginGetsTheSameHeadersAsEver)
{
    const QByteArray headers
        = "Origin: " + webOrigin + "\r\nAccess-Control-Request-Headers: content-type\r\n";
    const QList<QByteArray> common { "Access-Control-Allow-Headers: content-type",
        "Access-Control-Allow-Methods: *", "Access-Control-Expose-Headers: content-type",
        "Access-Control-Request-Headers: *" };

    // The pre-flight and the answer differ only in Allow-Origin (echo versus "*") and in the
    // answer's Content-type.
    QList<QByteArray> preflight = common;
    preflight << "Access-Control-Allow-Origin: " + webOrigin;
    // headerLines returns a sorted list, so the expected list is sorted after the extra line is
    // added.
    std::sort(preflight.begin(), preflight.end());
    EXPECT_EQ(headerLines(server->exchange("OPTIONS", "/kovra/v2/dotrans/", {}, headers)), preflight);

    QList<QByteArray> answer = common;
    answer << "Access-Control-Allow-Origin: *"
           << "Content-type: application/json;charset=utf-8";
    std::sort(answer.begin(), answer.end());
    EXPECT_EQ(headerLines(server->exchange("POST", "/kovra/v2/dotrans/", "{}", headers)), answer);
}

TEST_F(V2CrossOriginTest, AllowedOriginsAreNamedAndOthersRefused)
{
    struct Case {
        const char* name;
        QStringList allowed;
        QByteArray method;
        QByteArray origin; // empty: no Origin header
        const char* allowOrigin; // null: refused
    };
    const QString listed = QString::fromLatin1(webOrigin);
    const Case cases[] = {
        { "pre-flight, listed", { listed }, "OPTIONS", webOrigin, webOrigin },
        { "request, listed", { listed }, "POST", webOrigin, webOrigin },
        { "pre-flight, unlisted", { listed }, "OPTIONS", "https://evil.example", nullptr },
        { "request, unlisted", { listed }, "POST", "https://evil.example", nullptr },
        { "request without origin", { listed }, "POST", "", "*" },
        { "star, request", { "*" }, "POST", "https://any.example", "https://any.example" },
        { "star, pre-flight", { "*" }, "OPTIONS", "https://any.example", "https://any.example" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The policy is replaced on the running server before each case, and it applies to the
        // exchanges that follow.
        server->setRequestPolicy(RequestPolicy({}, c.allowed));
        // Every case sends Access-Control-Request-Headers, so allowed answers can be checked for
        // the mirrored "content-type".
        const QByteArray headers = (c.origin.isEmpty() ? QByteArray() : "Origin: " + c.origin + "\r\n")
            + "Access-Control-Request-Headers: content-type\r\n";
        const ResponseParts response = server->exchange(c.method, "/kovra/v2/dotrans/", "{}", headers);
        if (!c.allowOrigin) {
            EXPECT_EQ(response.statusLine, "HTTP/1.1 403 Forbidden");
            EXPECT_TRUE(response.body.contains(R"("code":"01")")) << response.body.toStdString();
            for (const auto& header : response.headers)
                EXPECT_FALSE(header.first.startsWith("Access-Control-")) << header.first.toStdString();
            continue;
        }
        EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK");
        // With "*" in the list, the request's origin is echoed, not "*".
        EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), c.allowOrigin);
        EXPECT_EQ(header(response, "Vary"), "Origin");
        EXPECT_EQ(header(response, "Access-Control-Allow-Headers"), "content-type");
        EXPECT_EQ(header(response, "Access-Control-Allow-Methods"), "*");
        // The V2 pre-flight has an empty body, unlike the "ok" of the "/kovra" route.
        EXPECT_EQ(response.body, c.method == "OPTIONS" ? "" : R"({"code":"02","msg":"动态库未加载"})");
    }
}

} // namespace
