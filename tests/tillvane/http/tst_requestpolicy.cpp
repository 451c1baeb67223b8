// The rules by which the server admits a request, judged on decoded requests.
#include "httprequest.h"
#include "httpresponse.h"
#include "requestpolicy.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace
{

// The port passed to check, against which a port in a Host value is compared.
constexpr quint16 listeningPort = 8888;

// Builds a POST request and sets the headers in the given order.
HttpRequest requestWith(const QList<QPair<QString, QString>>& headers)
{
    HttpRequest request;
    request.setMethod(QStringLiteral("POST"));
    for (const auto& header : headers)
        request.setHeader(header.first, header.second);
    return request;
}

// Returns only the kind of refusal, None when the request is admitted.
RequestPolicy::Refusal::Kind refusalOf(
    const RequestPolicy& policy, const QList<QPair<QString, QString>>& headers)
{
    HttpRequest request = requestWith(headers);
    return policy.check(&request, listeningPort).kind;
}

TEST(RequestPolicyHost, AdmitsTheLoopbackNamesAndTheAllowedHostsOnly)
{
    struct Case {
        const char* host;
        bool admitted;
    };
    // Loopback and listed names match whatever their letter case, and spaces around the value are
    // trimmed. A port must be exactly the listening port's digits, so an empty port, a sign,
    // trailing characters or a trailing dot are refused. IPv6 is accepted only in brackets.
    const Case cases[] = {
        { "127.0.0.1", true },
        { "127.0.0.1:8888", true },
        { "localhost", true },
        { "LocalHost:8888", true },
        { "[::1]", true },
        { "[::1]:8888", true },
        { " localhost:8888 ", true },
        { "till.shop.test", true }, // allowed in the settings
        { "TILL.shop.test:8888", true },
        { "127.0.0.1:9999", false }, // another port
        { "localhost:", false },
        { "localhost:+8888", false },
        { "localhost:8888x", false },
        { "localhost.", false },
        { "127.0.0.2", false },
        { "evil.example", false }, // a name that resolves to 127.0.0.1
        { "localhost.evil.example", false },
        { "till.shop.test.evil.example", false },
        { "::1", false }, // an IPv6 literal without brackets
        { "[::1", false },
        { "[::2]:8888", false },
        { "[::1]8888", false },
        { "127.0.0.1:8888@evil.example", false },
    };
    const RequestPolicy policy({ QStringLiteral("till.shop.test") }, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(refusalOf(policy, { { QStringLiteral("Host"), QString::fromLatin1(c.host) } }),
            c.admitted ? RequestPolicy::Refusal::None : RequestPolicy::Refusal::Host);
    }
}

TEST(RequestPolicyHost, LooksAtEveryHostHeaderWhateverItsCase)
{
    const RequestPolicy policy;
    // A request with no Host, or an empty one, is admitted.
    EXPECT_EQ(refusalOf(policy, {}), RequestPolicy::Refusal::None);
    EXPECT_EQ(refusalOf(policy, { { "Host", "" } }), RequestPolicy::Refusal::None);
    EXPECT_EQ(refusalOf(policy, { { "host", "evil.example" } }), RequestPolicy::Refusal::Host);
    EXPECT_EQ(refusalOf(policy, { { "HOST", "evil.example" } }), RequestPolicy::Refusal::Host);
    // A loopback Host beside a second one in other letters does not hide it.
    EXPECT_EQ(refusalOf(policy, { { "Host", "127.0.0.1" }, { "host", "evil.example" } }),
        RequestPolicy::Refusal::Host);

    HttpRequest request = requestWith({ { "hOsT", "evil.example:8888" } });
    // Refusal.value carries the Host value as sent, port included.
    const RequestPolicy::Refusal refusal = policy.check(&request, listeningPort);
    EXPECT_EQ(refusal.value, "evil.example:8888");
}

TEST(RequestPolicyHost, AllowedHostEntriesAreNamesWithoutTheirPort)
{
    // Entries are trimmed, matched without regard to case and stripped of their port, and empty or
    // blank entries add nothing.
    const RequestPolicy policy({ " Till.Shop.Test:1234 ", "", "  " }, {});
    EXPECT_EQ(refusalOf(policy, { { "Host", "till.shop.test:8888" } }), RequestPolicy::Refusal::None);
    // The entry's own port 1234 is not honoured; only the listening port is.
    EXPECT_EQ(refusalOf(policy, { { "Host", "till.shop.test:1234" } }), RequestPolicy::Refusal::Host);
    EXPECT_EQ(refusalOf(policy, { { "Host", "" } }), RequestPolicy::Refusal::None);
}

TEST(RequestPolicyOrigin, ChecksOriginsOnlyOnceSomeAreAllowed)
{
    const QString shop = QStringLiteral("https://pos.shop.test");
    struct Case {
        const char* name;
        QStringList allowed;
        QList<QPair<QString, QString>> headers;
        bool admitted;
    };
    // An empty list turns the origin check off. Matching ignores letter case and a final slash on
    // the entry, and "*" as a whole entry allows any origin. A missing or empty Origin is
    // admitted. Another scheme, another port, a longer name or "null" is refused, and every Origin
    // header is checked whatever the case of its name.
    const Case cases[] = {
        { "no list, any origin", {}, { { "Origin", "https://evil.example" } }, true },
        { "no list, null origin", {}, { { "Origin", "null" } }, true },
        { "listed", { shop }, { { "Origin", shop } }, true },
        { "listed, other letters", { "HTTPS://POS.shop.test" }, { { "Origin", shop } }, true },
        { "listed with a final slash", { shop + "/" }, { { "Origin", shop } }, true },
        { "one of several", { "http://a.test", shop }, { { "Origin", shop } }, true },
        { "lower-case header name", { shop }, { { "origin", shop } }, true },
        { "no origin", { shop }, {}, true },
        { "empty origin", { shop }, { { "Origin", "" } }, true },
        { "star lists all", { "*" }, { { "Origin", "https://evil.example" } }, true },
        { "unlisted", { shop }, { { "Origin", "https://evil.example" } }, false },
        { "unlisted, lower-case header", { shop }, { { "origin", "https://evil.example" } }, false },
        { "other scheme", { shop }, { { "Origin", "http://pos.shop.test" } }, false },
        { "other port", { shop }, { { "Origin", shop + ":8443" } }, false },
        { "longer name", { shop }, { { "Origin", shop + ".evil.example" } }, false },
        { "null origin", { shop }, { { "Origin", "null" } }, false },
        { "star is a whole entry only", { "https://*.shop.test" }, { { "Origin", shop } }, false },
        { "second origin unlisted", { shop }, { { "Origin", shop }, { "origin", "https://evil.example" } },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RequestPolicy policy({}, c.allowed);
        EXPECT_EQ(refusalOf(policy, c.headers),
            c.admitted ? RequestPolicy::Refusal::None : RequestPolicy::Refusal::Origin);
    }
}

TEST(RequestPolicyOrigin, HostIsCheckedBeforeOrigin)
{
    const RequestPolicy policy({}, { "https://pos.shop.test" });
    // The Host is foreign while the origin is listed, and the refusal reports the Host.
    EXPECT_EQ(refusalOf(policy, { { "Host", "evil.example" }, { "Origin", "https://pos.shop.test" } }),
        RequestPolicy::Refusal::Host);
}

TEST(RequestPolicyAnswers, ARefusalIsForbiddenJsonWithoutCrossOriginHeaders)
{
    for (const auto kind : { RequestPolicy::Refusal::Host, RequestPolicy::Refusal::Origin }) {
        HttpResponse response;
        // This header is set beforehand to show that refuse removes cross-origin headers already
        // on the response.
        response.setHeader("Access-Control-Allow-Methods", "*");
        RequestPolicy::refuse({ kind, "evil.example" }, &response);

        EXPECT_EQ(response.statusCode(), 403);
        EXPECT_EQ(response.reasonPhrase(), "Forbidden");
        const QJsonObject body = QJsonDocument::fromJson(response.body().toUtf8()).object();
        EXPECT_EQ(body.value("code").toString(), "01");
        EXPECT_FALSE(body.value("msg").toString().isEmpty());
        // The body holds exactly the two keys code and msg.
        EXPECT_EQ(body.size(), 2);
        EXPECT_TRUE(response.header("Content-type").startsWith("application/json"));
        for (auto it = response.headers().cbegin(); it != response.headers().cend(); ++it)
            EXPECT_FALSE(it.key().startsWith("Access-Control-", Qt::CaseInsensitive))
                << it.key().toStdString();
    }
}

TEST(RequestPolicyAnswers, AListedOriginIsNamedInsteadOfStar)
{
    struct Case {
        const char* name;
        QStringList allowed;
        QList<QPair<QString, QString>> headers;
        bool setsAllowOrigin; // whether the service's answer allows cross-origin reading
        const char* allowOrigin; // afterwards; null: absent
        const char* vary;
    };
    // With no list, the "*" stays and no Vary is added. With a list, a matching origin, or any
    // origin under "*", is named in place of the star along with "Vary: Origin". With a list but
    // no Origin, the star stays yet Vary is still added. If the answer had no Allow-Origin header,
    // nothing is added.
    const Case cases[] = {
        { "no list", {}, { { "Origin", "https://pos.shop.test" } }, true, "*", nullptr },
        { "listed", { "https://pos.shop.test" }, { { "Origin", "https://pos.shop.test" } }, true,
            "https://pos.shop.test", "Origin" },
        { "star", { "*" }, { { "origin", "https://any.test" } }, true, "https://any.test", "Origin" },
        { "no origin", { "https://pos.shop.test" }, {}, true, "*", "Origin" },
        { "answer without cross-origin headers", { "*" }, { { "Origin", "https://any.test" } }, false,
            nullptr, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request = requestWith(c.headers);
        HttpResponse response;
        // setJson puts "Access-Control-Allow-Origin: *" on the response for narrowCrossOrigin to
        // narrow.
        if (c.setsAllowOrigin)
            response.setJson("{}");
        RequestPolicy({}, c.allowed).narrowCrossOrigin(&request, &response);

        EXPECT_EQ(response.headers().contains("Access-Control-Allow-Origin"), c.allowOrigin != nullptr);
        if (c.allowOrigin) {
            EXPECT_EQ(response.header("Access-Control-Allow-Origin"), c.allowOrigin);
        }
        EXPECT_EQ(response.headers().contains("Vary"), c.vary != nullptr);
        if (c.vary) {
            EXPECT_EQ(response.header("Vary"), c.vary);
        }
    }
}

} // namespace
