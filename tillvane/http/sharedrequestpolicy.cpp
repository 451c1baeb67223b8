/*
 * A mutex guards the one policy, so a set and a get never overlap.
 */
#include "sharedrequestpolicy.h"

#include <QMutexLocker>

void SharedRequestPolicy::set(const RequestPolicy& policy)
{
    QMutexLocker lock(&m_mutex);
    m_policy = policy;
}

RequestPolicy SharedRequestPolicy::get() const
{
    QMutexLocker lock(&m_mutex);
    return m_policy;
}
