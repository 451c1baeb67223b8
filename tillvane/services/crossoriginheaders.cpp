#include "crossoriginheaders.h"

#include "httprequest.h"
#include "httpresponse.h"

void setCrossOriginHeaders(HttpRequest* request, HttpResponse* response)
{
    const QHash<QString, QString>& headers = request->headers();
    const QString origin = headers.value(QStringLiteral("Origin"));
    response->setHeader(
        QStringLiteral("Access-Control-Allow-Origin"), origin.isEmpty() ? QStringLiteral("*") : origin);
    const QString requestedHeaders = headers.value(QStringLiteral("Access-Control-Request-Headers"));
    response->setHeader(QStringLiteral("Access-Control-Allow-Headers"), requestedHeaders);
    response->setHeader(QStringLiteral("Access-Control-Expose-Headers"), requestedHeaders);
    response->setHeader(QStringLiteral("Access-Control-Allow-Methods"), QStringLiteral("*"));
    response->setHeader(QStringLiteral("Access-Control-Request-Headers"), QStringLiteral("*"));
}
