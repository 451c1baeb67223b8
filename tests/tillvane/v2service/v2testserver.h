#pragma once

#include "homeserviceimpl.h"
#include "httpcontroller.h"
#include "httprequestdecoder.h"
#include "responseparts.h"
#include "sharedrequestpolicy.h"

#include <QByteArray>
#include <QList>
#include <QTcpServer>

class AbstractHttpService;
class HttpConnection;

// The program's HTTP server on 127.0.0.1 (ephemeral port), routing "/" to the
// home service and "/kovra/v2/.*" to the given service (when there is one),
// one connection thread per client, every request judged by the server's
// policy first.
class V2TestServer
{
public:
    explicit V2TestServer(AbstractHttpService* service = nullptr);
    ~V2TestServer();
    V2TestServer(const V2TestServer&) = delete;
    V2TestServer& operator=(const V2TestServer&) = delete;

    // Routes pattern to service as well, after the routes before it.
    void addRoute(const QString& pattern, AbstractHttpService* service);
    bool isListening() const;
    quint16 serverPort() const;
    void setRequestPolicy(const RequestPolicy& policy);
    // One request on a new connection; the answer, split (empty when none came).
    ResponseParts exchange(const QByteArray& method, const QByteArray& path, const QByteArray& body = {},
        const QByteArray& extraHeaders = {});

private:
    HttpRequestDecoder m_decoder;
    HttpController m_controller;
    HomeServiceImpl m_home;
    SharedRequestPolicy m_policy;
    QTcpServer m_server;
    QList<HttpConnection*> m_connections;
};
