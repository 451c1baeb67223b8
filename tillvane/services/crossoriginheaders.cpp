/*
 * Writes one answer's Access-Control headers in the style a service family chose: fixed "*" values
 * for Open, values echoed from the request for EchoRequest.
 */
#include "crossoriginheaders.h"

#include "httprequest.h"
#include "httpresponse.h"

namespace
{

const QString allowOrigin = QStringLiteral("Access-Control-Allow-Origin");
const QString allowMethods = QStringLiteral("Access-Control-Allow-Methods");
const QString allowHeaders = QStringLiteral("Access-Control-Allow-Headers");
const QString exposeHeaders = QStringLiteral("Access-Control-Expose-Headers");
const QString requestHeaders = QStringLiteral("Access-Control-Request-Headers");
const QString any = QStringLiteral("*");

} // namespace

void setCrossOriginHeaders(HttpRequest* request, HttpResponse* response, CrossOriginStyle style)
{
    if (style == CrossOriginStyle::Open) {
        for (const QString& header : { allowOrigin, allowMethods, allowHeaders, requestHeaders })
            response->setHeader(header, any);
        return;
    }
    const QHash<QString, QString>& headers = request->headers();
    // Headers are looked up by exact key, so names must arrive in this case; without
    // Access-Control-Request-Headers, the allow and expose headers are set to an empty string.
    const QString origin = headers.value(QStringLiteral("Origin"));
    response->setHeader(allowOrigin, origin.isEmpty() ? any : origin);
    const QString requested = headers.value(requestHeaders);
    response->setHeader(allowHeaders, requested);
    response->setHeader(exposeHeaders, requested);
    response->setHeader(allowMethods, any);
    response->setHeader(requestHeaders, any);
}
