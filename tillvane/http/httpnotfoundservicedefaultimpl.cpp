/*
 * Answers any request that matched no route with the shared not-found JSON body and returns false;
 * it leaves the status untouched.
 */
#include "httpnotfoundservicedefaultimpl.h"

#include "httprequest.h"
#include "httpresponse.h"
#include "notfoundjson.h"
#include "pathpattern.h"
#include "programlog.h"

#include <QDebug>

bool HttpNotFoundServiceDefaultImpl::handle(HttpRequest* request, HttpResponse* response)
{
    qCDebug(programLog) << "handle not found default...." << decodedPath(request);
    response->setJson(notFoundJson());
    return false;
}
