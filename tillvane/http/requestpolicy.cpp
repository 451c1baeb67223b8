/*
 * Decides from a request's Host and Origin headers whether it may reach the services, and shapes
 * the answers. The constructor normalizes the allowed lists once. check runs per request and
 * returns the first refusal, which refuse turns into the 403 answer, while narrowCrossOrigin
 * adjusts an admitted request's answer. Host text goes through splitHost both when the list is
 * built and when a request is judged, so both sides compare in the same lower-case, port-free
 * form.
 */
#include "requestpolicy.h"

#include "headerlookup.h"
#include "httprequest.h"
#include "httpresponse.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace
{

const QString hostHeader = QStringLiteral("Host");
const QString originHeader = QStringLiteral("Origin");
const QString allowOriginHeader = QStringLiteral("Access-Control-Allow-Origin");
const QString anyOrigin = QStringLiteral("*");
// Always allowed besides m_hosts; "[::1]" keeps its brackets because splitHost keeps them in the
// host part.
const QStringList loopbackHosts { QStringLiteral("127.0.0.1"), QStringLiteral("localhost"),
    QStringLiteral("[::1]") };

constexpr int forbiddenStatus = 403;

// The host part of "name", "name:port", "[v6]" or "[v6]:port" in small
// letters, and the port text (null without one); ok is false when the text
// has another form.
struct HostAndPort {
    QString host;
    QString port;
    bool ok = false;
};

// Example: " LocalHost:8080" gives host "localhost" and port "8080"; "[::1]:80" gives "[::1]" and
// "80"; "a:b:c" gives "a" with port "b:c", which isDecimal later rejects; "[::1" and ":80" are not
// ok.
HostAndPort splitHost(const QString& text)
{
    const QString value = text.trimmed().toLower();
    int hostEnd = 0;
    if (value.startsWith(QLatin1Char('['))) {
        // indexOf gives -1 for a missing "]", so hostEnd 0 marks a malformed bracket form.
        hostEnd = value.indexOf(QLatin1Char(']')) + 1;
        if (hostEnd == 0)
            return {};
    } else {
        hostEnd = value.indexOf(QLatin1Char(':'));
        if (hostEnd < 0)
            hostEnd = value.size();
    }
    const QString host = value.left(hostEnd);
    const QString rest = value.mid(hostEnd);
    if (host.isEmpty() || (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':'))))
        return {};
    return { host, rest.isEmpty() ? QString() : rest.mid(1), true };
}

bool isDecimal(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString normalOrigin(const QString& origin)
{
    QString value = origin.trimmed().toLower();
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

// Every non-empty value of the header under its name in any case, each once.
QStringList headerValues(HttpRequest* request, const QString& name)
{
    QStringList values;
    for (const QString& value : headerValuesAnyCase(request->headers(), name)) {
        if (!value.trimmed().isEmpty() && !values.contains(value.trimmed()))
            values << value.trimmed();
    }
    return values;
}

QString refusalMessage(RequestPolicy::Refusal::Kind kind)
{
    return kind == RequestPolicy::Refusal::Host ? QStringLiteral("请求的主机名不被允许")
                                                : QStringLiteral("请求的来源不被允许");
}

} // namespace

RequestPolicy::RequestPolicy(const QStringList& allowedHosts, const QStringList& allowedOrigins)
{
    for (const QString& entry : allowedHosts) {
        const HostAndPort parts = splitHost(entry);
        // Entries splitHost cannot read are dropped silently; a repeated host is kept once.
        if (parts.ok && !m_hosts.contains(parts.host))
            m_hosts << parts.host;
    }
    for (const QString& entry : allowedOrigins) {
        const QString origin = normalOrigin(entry);
        if (!origin.isEmpty() && !m_origins.contains(origin))
            m_origins << origin;
    }
}

RequestPolicy::Refusal RequestPolicy::check(HttpRequest* request, quint16 localPort) const
{
    // Every distinct Host value must pass, not just the first; the first failing one becomes the
    // refusal value.
    for (const QString& host : headerValues(request, hostHeader)) {
        if (!hostAllowed(host, localPort))
            return { Refusal::Host, host };
    }
    if (m_origins.isEmpty())
        return {};
    // A browser sends one Origin; two different ones are refused as a whole.
    const QStringList origins = headerValues(request, originHeader);
    if (origins.size() > 1 || (origins.size() == 1 && !originListed(origins.first())))
        return { Refusal::Origin, origins.join(QLatin1String(", ")) };
    return {};
}

void RequestPolicy::refuse(const Refusal& refusal, HttpResponse* response)
{
    const QJsonObject answer { { QStringLiteral("code"), QStringLiteral("01") },
        { QStringLiteral("msg"), refusalMessage(refusal.kind) } };
    response->setStatus(forbiddenStatus, QString());
    response->setJson(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
    QHash<QString, QString>& headers = response->headers();
    // Erasing through the returned iterator keeps the walk valid; names match without case, so any
    // Access-Control header already on the response goes.
    for (auto it = headers.begin(); it != headers.end();) {
        if (it.key().startsWith(QLatin1String("Access-Control-"), Qt::CaseInsensitive))
            it = headers.erase(it);
        else
            ++it;
    }
}

void RequestPolicy::narrowCrossOrigin(HttpRequest* request, HttpResponse* response) const
{
    // The lookup uses the exact key "Access-Control-Allow-Origin"; an answer without it is left
    // alone.
    if (m_origins.isEmpty() || !response->headers().contains(allowOriginHeader))
        return;
    const QStringList origins = headerValues(request, originHeader);
    // The request's own first Origin text, not its normalized form, is echoed; without an Origin
    // only Vary is added.
    if (!origins.isEmpty())
        response->setHeader(allowOriginHeader, origins.first());
    response->setHeader(QStringLiteral("Vary"), originHeader);
}

bool RequestPolicy::hostAllowed(const QString& host, quint16 localPort) const
{
    const HostAndPort parts = splitHost(host);
    if (!parts.ok || !(loopbackHosts.contains(parts.host) || m_hosts.contains(parts.host)))
        return false;
    // A Host without a port passes; with one it must be all digits and equal the local port, so
    // "localhost:8081" fails on port 8080.
    return parts.port.isNull() || (isDecimal(parts.port) && parts.port.toUInt() == localPort);
}

bool RequestPolicy::originListed(const QString& origin) const
{
    return m_origins.contains(anyOrigin) || m_origins.contains(normalOrigin(origin));
}
