/*
 * Judges each request by a copy of the shared policy, taken per request so a replaced policy
 * applies from the next request on. A refused request gets the policy's 403 answer and never
 * reaches the controller. An admitted request's answer may afterwards be narrowed to its origin.
 */
#include "requestgate.h"

#include "httpcontroller.h"
#include "programlog.h"
#include "requestpolicy.h"
#include "sharedrequestpolicy.h"

#include <QDebug>

RequestGate::RequestGate(const QString& connectionName, quint16 localPort)
    : m_name(connectionName)
    , m_localPort(localPort)
{
}

void RequestGate::setPolicy(const SharedRequestPolicy* policy)
{
    m_policy = policy;
}

bool RequestGate::dispatch(HttpController* controller, HttpRequest* request, HttpResponse* response)
{
    const RequestPolicy policy = m_policy ? m_policy->get() : RequestPolicy();
    const RequestPolicy::Refusal refusal = policy.check(request, m_localPort);
    if (refusal) {
        // m_refusalLogged is never reset, so only the first refusal seen by this gate is logged.
        if (!m_refusalLogged) {
            qCDebug(programLog) << m_name << "request refused,"
                                << (refusal.kind == RequestPolicy::Refusal::Host ? "host:" : "origin:")
                                << refusal.value;
            m_refusalLogged = true;
        }
        RequestPolicy::refuse(refusal, response);
        return false;
    }
    const bool written = controller->dispatch(request, response);
    if (!written)
        policy.narrowCrossOrigin(request, response);
    return written;
}
