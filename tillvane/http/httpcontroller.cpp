/*
 * Routes a request to the first registered service whose pattern matches the whole decoded path,
 * tried in order of registration, and falls back to the not-found service.
 */
#include "httpcontroller.h"

#include "httpresponse.h"
#include "pathpattern.h"
#include "programlog.h"

#include <QDebug>

bool HttpController::dispatch(HttpRequest* request, HttpResponse* response)
{
    try {
        const QString path = decodedPath(request);
        qCDebug(programLog) << "dispatch path:" << path;
        for (const auto& route : qAsConst(m_routes)) {
            qCDebug(programLog) << "dispatch compare: " << route.first;
            if (matchesWholePath(route.first, path))
                return route.second->handle(request, response);
        }
        return m_notFoundService.handle(request, response);
    } catch (...) {
        qCDebug(programLog) << "dispatch occur exception.";
        response->setStatus(500, QString());
        return false;
    }
}

HttpController& HttpController::addRoute(const QString& pattern, AbstractHttpService* service)
{
    m_routes.append(qMakePair(pattern, service));
    return *this;
}
