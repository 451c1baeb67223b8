#pragma once

#include <QString>
#include <QStringList>

class HttpRequest;
class HttpResponse;

// Which requests the server lets through to its services, judged by their
// "Host" and "Origin" headers (names in any case):
// - Host: one of the loopback names 127.0.0.1, localhost and [::1] or an
//   allowed host, with or without the port the client connected to. A request
//   without Host passes. This keeps out pages whose own name resolves to the
//   loopback address.
// - Origin: only checked once allowed origins are set; then a request whose
//   Origin is not listed is refused ("*" lists every origin), and answers to a
//   listed one name that origin instead of "*". A request without Origin
//   passes.
// A default policy allows the loopback names and every origin.
class RequestPolicy
{
public:
    struct Refusal {
        enum Kind { None, Host, Origin };
        Kind kind = None;
        // The header value that was refused.
        QString value;

        explicit operator bool() const { return kind != None; }
    };

    RequestPolicy() = default;
    // Host names (a port given with one is ignored) and origins; blanks around
    // entries and empty entries are dropped, a final "/" of an origin too.
    RequestPolicy(const QStringList& allowedHosts, const QStringList& allowedOrigins);

    // What refuses a request that reached the server on localPort.
    Refusal check(HttpRequest* request, quint16 localPort) const;

    // The answer to a refused request: status 403 with {"code":"01","msg":...}
    // and no Access-Control header.
    static void refuse(const Refusal& refusal, HttpResponse* response);

    // With allowed origins set, an answer that allows cross-origin reading
    // names the request's own origin and says that it varies by origin.
    void narrowCrossOrigin(HttpRequest* request, HttpResponse* response) const;

private:
    bool hostAllowed(const QString& host, quint16 localPort) const;
    bool originListed(const QString& origin) const;

    QStringList m_hosts;
    QStringList m_origins;
};
