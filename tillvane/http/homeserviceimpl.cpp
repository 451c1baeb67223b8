/*
 * Answers every request routed here with a fixed HTML greeting; the false it returns is what the
 * controller's dispatch hands back.
 */
#include "homeserviceimpl.h"

#include "httprequest.h"
#include "httpresponse.h"
#include "pathpattern.h"
#include "programlog.h"

#include <QDebug>

bool HomeServiceImpl::handle(HttpRequest* request, HttpResponse* response)
{
    qCDebug(programLog) << "handle...." << decodedPath(request);
    response->setHtml(QStringLiteral("hello world."));
    return false;
}
