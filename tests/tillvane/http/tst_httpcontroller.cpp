/*
 * Tests that HttpController sends each request to the service registered for its path, that
 * DefaultHttpServer subclasses pick a handler from their routes() table by path pattern and method
 * flag, and that methodFlag maps method names to bits. Each test builds a request with
 * makeRequest, pairs it with an HttpResponse, and calls dispatch or handle. It then checks the
 * body, status, headers and log lines that result.
 */
#include "abstracthttpservice.h"
#include "defaulthttpserver.h"
#include "homeserviceimpl.h"
#include "httpcontroller.h"
#include "httpmethodflag.h"
#include "httprequest.h"
#include "httpresponse.h"
#include "logcapture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

const QString notFound = "{\"code\": 404, \"msg\": \"not found\"}";

// Answers with its own name as body.
class NamedService : public AbstractHttpService
{
public:
    explicit NamedService(const QString& name)
        : m_name(name)
    {
    }
    // Returns false; bodyFor expects dispatch to pass that back for every route it reaches.
    bool handle(HttpRequest*, HttpResponse* response) override
    {
        response->setHtml(m_name);
        return false;
    }

private:
    QString m_name;
};

class ThrowingService : public AbstractHttpService
{
public:
    // Sets a body and a header before throwing, so the test can check that a 500 keeps what was
    // set before the exception.
    bool handle(HttpRequest*, HttpResponse* response) override
    {
        response->setJson("{\"code\":\"02\"}");
        response->setHeader("X-Partial", "yes");
        throw std::runtime_error("service failed");
    }
};

// A service with its own route table, as the payment services have.
class ItemService : public DefaultHttpServer
{
public:
    const QList<RouteEntry>& routes() override
    {
        // Per the cases below, patterns must match the whole path: /item/42/ reaches only the
        // second entry and /item/x/ reaches neither.
        static const QList<RouteEntry> table {
            { "/item/", HTTP_POST | HTTP_OPTIONS,
                static_cast<RouteEntry::Handler>(&ItemService::trans_item) },
            { "/item/[0-9]+/", HTTP_ALL, static_cast<RouteEntry::Handler>(&ItemService::trans_numbered) },
        };
        return table;
    }
    virtual bool trans_item(HttpRequest*, HttpResponse* response)
    {
        response->setHtml("item");
        return false;
    }
    // Sets no body and returns true; the table expects handle to return this true and the body to
    // stay empty rather than become not-found.
    virtual bool trans_numbered(HttpRequest*, HttpResponse*) { return true; }
};

// TolerantMode lets targets with stray bytes or broken percent escapes still become a QUrl; the
// request has no headers and no body.
HttpRequest makeRequest(const QString& method, const QString& target)
{
    HttpRequest request;
    request.setMethod(method);
    request.setUrl(QUrl(target, QUrl::TolerantMode));
    request.setVersion("HTTP/1.1");
    return request;
}

class HttpControllerRouting : public ::testing::Test
{
protected:
    HttpControllerRouting()
    {
        // v2 is added before v1, and the cases are written against that order: a path matching
        // both kovra patterns must reach v2.
        controller.addRoute("/", &home).addRoute("/kovra/v2/.*", &v2).addRoute("/kovra/.*", &v1);
    }

    // Every target here, not-found ones included, must give status 200 and a false dispatch
    // result; not-found is a 200 with a JSON body.
    QString bodyFor(const QString& target)
    {
        HttpRequest request = makeRequest("GET", target);
        HttpResponse response(&request);
        EXPECT_FALSE(controller.dispatch(&request, &response));
        EXPECT_EQ(response.statusCode(), 200);
        return response.body();
    }

    LogCapture log;
    HomeServiceImpl home;
    NamedService v2 { "v2" };
    NamedService v1 { "v1" };
    HttpController controller;
};

TEST_F(HttpControllerRouting, PathsReachTheirServices)
{
    // Per these cases, matching ignores case, decodes percent escapes first (%6B as k, %2F as /)
    // and leaves out the query. /kovra without a trailing slash misses "/kovra/.*".
    const QList<QPair<QString, QString>> cases {
        { "/", "hello world." },
        { "/kovra/v2/dotrans/", "v2" },
        { "/kovra/v2/", "v2" },
        { "/KOVRA/V2/DoTrans/", "v2" },
        { "/kovra/v2", "v1" },
        { "/kovra/sign/", "v1" },
        { "/Kovra/", "v1" },
        { "/%6Bovra/v2/dotrans/", "v2" },
        { "/kovra%2Fv2%2Fx", "v2" },
        { "/kovra", notFound },
        { "/index.html", notFound },
        { "/?a=1", "hello world." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(bodyFor(c.first), c.second) << c.first.toStdString();
    EXPECT_TRUE(log.contains("dispatch compare: "));
    EXPECT_TRUE(log.contains("handle not found default...."));
}

TEST_F(HttpControllerRouting, ThrowingServiceGives500WithWhatItHadSet)
{
    ThrowingService failing;
    HttpController throwing;
    throwing.addRoute("/fail/", &failing);
    HttpRequest request = makeRequest("POST", "/fail/");
    HttpResponse response(&request);
    // dispatch catches the exception itself and still returns false, leaving status 500 on the
    // response.
    EXPECT_FALSE(throwing.dispatch(&request, &response));
    EXPECT_EQ(response.statusCode(), 500);
    EXPECT_EQ(response.reasonPhrase(), "Internal Server Error");
    EXPECT_EQ(response.body(), "{\"code\":\"02\"}");
    EXPECT_EQ(response.header("X-Partial"), "yes");
    EXPECT_TRUE(log.contains("dispatch occur exception."));
}

TEST(DefaultHttpServer, RoutesByPatternAndMethod)
{
    struct Case {
        QString method;
        QString target;
        bool answered;
        QString body;
    };
    // Method names match in any case ("options"). An unknown method, or a known one absent from
    // the entry's flags (GET against POST | OPTIONS), falls through to not-found.
    const Case cases[] = {
        { "POST", "/item/", false, "item" },
        { "options", "/ITEM/", false, "item" },
        { "GET", "/item/", false, notFound },
        { "BREW", "/item/", false, notFound },
        { "GET", "/item/42/", true, "" },
        { "POST", "/item/x/", false, notFound },
        { "POST", "/other/", false, notFound },
    };
    ItemService service;
    for (const Case& c : cases) {
        HttpRequest request = makeRequest(c.method, c.target);
        HttpResponse response(&request);
        EXPECT_EQ(service.handle(&request, &response), c.answered)
            << c.method.toStdString() << c.target.toStdString();
        EXPECT_EQ(response.body(), c.body) << c.method.toStdString() << c.target.toStdString();
    }
}

TEST(DefaultHttpServer, PlainServiceAnswersEverythingNotFound)
{
    DefaultHttpServer service;
    HttpRequest request = makeRequest("GET", "/anything/");
    HttpResponse response(&request);
    EXPECT_FALSE(service.handle(&request, &response));
    EXPECT_EQ(response.body(), notFound);
    EXPECT_EQ(response.header("Content-type"), "application/json;charset=utf-8");
    EXPECT_EQ(response.statusCode(), 200);
}

TEST(HttpMethodFlag, NamesInAnyCase)
{
    // The nine methods map to the bits 1 through 256 in this order, so "all" is 511, every bit
    // set; unknown or empty names map to 0.
    const QList<QPair<QString, int>> cases {
        { "GET", 1 },
        { "post", 2 },
        { "Head", 4 },
        { "OPTIONS", 8 },
        { "put", 16 },
        { "PATCH", 32 },
        { "delete", 64 },
        { "TRACE", 128 },
        { "connect", 256 },
        { "all", 511 },
        { "BREW", 0 },
        { "", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(methodFlag(c.first), c.second) << c.first.toStdString();
}

} // namespace
