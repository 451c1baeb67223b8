#pragma once

#include <QString>

class HttpController;
class HttpRequest;
class HttpResponse;
class SharedRequestPolicy;

// One connection's way to its services: each request is judged by the
// server's policy before the controller sees it. A refused request is
// answered here, and logged with what was refused the first time only, so a
// client that keeps asking on one connection fills no log.
class RequestGate
{
public:
    RequestGate(const QString& connectionName, quint16 localPort);

    // Until a policy is set, or with null, the default policy applies.
    void setPolicy(const SharedRequestPolicy* policy);

    // What HttpController::dispatch returns for an admitted request: true when
    // nothing is to be written; false for a refused one.
    bool dispatch(HttpController* controller, HttpRequest* request, HttpResponse* response);

private:
    QString m_name;
    quint16 m_localPort;
    const SharedRequestPolicy* m_policy = nullptr;
    bool m_refusalLogged = false;
};
