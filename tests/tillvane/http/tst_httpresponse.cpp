/*
 * Checks how encodeResponse turns an HttpResponse into bytes, and how the response's setters and
 * header lookup behave. ResponseParts::parse splits the encoded bytes back into status line,
 * headers and body so each part can be compared. The response takes its version from the request
 * it was built with and its reason phrase from statusReasonTable. Encoding also writes the
 * computed Content-Length back into the response.
 */
#include "httprequest.h"
#include "httpresponse.h"
#include "responseencoder.h"
#include "responseparts.h"
#include "statusreasontable.h"

#include <gtest/gtest.h>

namespace
{

TEST(HttpResponse, UntouchedResponseIsStatusLineZeroLengthAndNoBody)
{
    HttpResponse response;
    // With nothing set, the status is 200 OK, the version is HTTP/1.1 and a zero Content-Length is
    // still written.
    EXPECT_EQ(encodeResponse(&response), QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
}

TEST(HttpResponse, ContentLengthCountsUtf8BytesOfTheBody)
{
    HttpResponse response;
    // The body is 10 ASCII bytes plus four characters of three UTF-8 bytes each, so 10 + 12 = 22
    // bytes, not its 14 characters.
    response.setJson(QString::fromUtf8("{\"msg\":\"签到成功\"}"));
    const ResponseParts parts = ResponseParts::parse(encodeResponse(&response));
    EXPECT_EQ(parts.values("Content-Length"), QList<QByteArray> { "22" });
    EXPECT_EQ(parts.body, QString::fromUtf8("{\"msg\":\"签到成功\"}").toUtf8());
    // setJson also sets the header spelled "Content-type" and allows any origin with "*".
    EXPECT_EQ(parts.values("Content-type"), QList<QByteArray> { "application/json;charset=utf-8" });
    EXPECT_EQ(parts.values("Access-Control-Allow-Origin"), QList<QByteArray> { "*" });
    // After encoding, the response's own header map holds the computed length.
    EXPECT_EQ(response.header("Content-Length"), "22");
}

TEST(HttpResponse, ComputedContentLengthReplacesTheServicesValueButNotOtherSpellings)
{
    HttpResponse response;
    response.setHtml("hello world.");
    // Header names are matched exactly, so the encoder overwrites only the "Content-Length" key
    // with the 12 bytes of "hello world.". The lower-case key stays as a second header with its
    // own value.
    response.setHeader("Content-Length", "999");
    response.setHeader("content-length", "7");
    const ResponseParts parts = ResponseParts::parse(encodeResponse(&response));
    EXPECT_EQ(parts.values("Content-Length"), QList<QByteArray> { "12" });
    EXPECT_EQ(parts.values("content-length"), QList<QByteArray> { "7" });
    EXPECT_EQ(parts.values("Content-type"), QList<QByteArray> { "text/html;charset=utf-8" });
    EXPECT_EQ(parts.body, "hello world.");
}

TEST(HttpResponse, RepeatsTheRequestVersionTrimmed)
{
    HttpRequest request;
    request.setVersion("HTTP/1.0");
    HttpResponse response(&request);
    // The request's HTTP/1.0 is repeated in the status line.
    EXPECT_TRUE(encodeResponse(&response).startsWith("HTTP/1.0 200 OK\r\n"));
    // version() gives a writable reference, and the encoder trims the spaces around it.
    response.version() = " HTTP/1.1 ";
    EXPECT_TRUE(encodeResponse(&response).startsWith("HTTP/1.1 200 OK\r\n"));
}

TEST(HttpResponse, SetStatusPrefersTheTablePhrase)
{
    struct Case {
        int code;
        QString reason;
        QByteArray statusLine;
    };
    // 404 shows the table phrase winning over the given reason. 500, 418 and 509 show an empty
    // reason being filled from the table. For 451 no phrase comes from either source, so the line
    // ends with the code and one space.
    const Case cases[] = {
        { 404, "Nothing here", "HTTP/1.1 404 Not Found" },
        { 500, "", "HTTP/1.1 500 Internal Server Error" },
        { 418, "", "HTTP/1.1 418 I\"m a teapot" },
        { 509, "", "HTTP/1.1 509 Bandwidth Limit Exceeded" },
        { 308, "Permanent Redirect", "HTTP/1.1 308 Permanent Redirect" },
        { 451, "", "HTTP/1.1 451 " },
    };
    for (const Case& c : cases) {
        HttpResponse response;
        response.setStatus(c.code, c.reason);
        EXPECT_EQ(ResponseParts::parse(encodeResponse(&response)).statusLine, c.statusLine) << c.code;
    }
    // The table holds exactly 52 entries.
    EXPECT_EQ(statusReasonTable().size(), 52);
}

TEST(HttpResponse, SettersReplaceAndHeaderLookupInsertsEmpty)
{
    HttpResponse response;
    // Setters return the response so calls chain. setBody's second argument becomes the content
    // type, and a repeated setHeader keeps the last value.
    response.setBody("a,b", "text/csv").setHeader("X-A", "1").setHeader("X-A", "2");
    EXPECT_EQ(response.header("Content-type"), "text/csv");
    EXPECT_EQ(response.header("X-A"), "2");
    // Looking up a missing name inserts it with an empty value, as the next check shows.
    EXPECT_EQ(response.header("X-Missing"), "");
    EXPECT_TRUE(response.headers().contains("X-Missing"));
    // setHeaders replaces the whole map. The body "a,b" stays, so encoding still writes a
    // Content-Length of 3.
    response.setHeaders({ { "Only", "one" } });
    EXPECT_EQ(response.headers().size(), 1);
    EXPECT_EQ(
        ResponseParts::parse(encodeResponse(&response)).values("Content-Length"), QList<QByteArray> { "3" });
}

} // namespace
