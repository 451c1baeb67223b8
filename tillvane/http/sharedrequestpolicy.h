#pragma once

#include "requestpolicy.h"

#include <QMutex>

// The policy every connection of a server applies, replaced from the settings
// window's thread while connection threads read it.
class SharedRequestPolicy
{
public:
    void set(const RequestPolicy& policy);
    // A copy, so that one request is judged by one set of rules.
    RequestPolicy get() const;

private:
    mutable QMutex m_mutex;
    RequestPolicy m_policy;
};
